#!/usr/bin/env python3
"""The web edition's figures, in one run of headless Chromium on a phone's viewport, against a
bare canvas page (bench/web/bare.html) served the same way.

  bench/web/web_bench.py [SITE_DIR]      (default build-web/site; make web builds it)

Prints one line a figure, then the table rows for docs/PERFORMANCE.md.
"""
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, "/usr/lib/python3/dist-packages")
import browser_e2e as e2e  # noqa: E402

RUNS = 7


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def p(values, q):
    v = sorted(values)
    return v[min(len(v) - 1, int(q * len(v)))]


def browser(profile):
    return e2e.phone(profile, ("--enable-precise-memory-info", "--js-flags=--expose-gc"), script_timeout=120)


def first_frame(url, key):
    """Navigation to first frame, ms, in a fresh profile (nothing cached), and the bytes fetched
    before it."""
    profile = tempfile.mkdtemp(prefix="dravilo-bench-")
    d = browser(profile)
    try:
        d.get(url)
        end = time.time() + 30
        while time.time() < end:
            t = d.execute_script("return %s;" % key)
            if t:
                break
            time.sleep(0.02)
        if key.startswith("window.draviloPage"):
            # The app's own first frame, behind the replayed one.
            while time.time() < end and not d.execute_script("return window.draviloPage.appFrameAt;"):
                time.sleep(0.02)
        phases = d.execute_script("var p = window.draviloPage; if (!p) return null; var t = Object.assign({}, p.timing);"
                                  " t.replayed = p.replayedAt; t.started = p.startedAt; t.app = p.appFrameAt;"
                                  " t.first = p.firstFrameAt; t.matches = p.frameMatches ? 1 : 0;"
                                  " delete t.navigationStart; return t;")
        fetched = ("return performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))"
                   ".filter(function (r) { return r.responseEnd <= (%s); })"
                   ".reduce(function (n, r) { return n + (r.encodedBodySize || 0); }, 0);")
        got = d.execute_script(fetched % key)
        if phases is not None:
            phases["bytesApp"] = d.execute_script(fetched % "window.draviloPage.appFrameAt")
        return t, got, phases
    finally:
        d.quit()
        shutil.rmtree(profile, ignore_errors=True)


def warm_starts(base, runs=5):
    """Navigation to first frame, ms, of a page opened again once its service worker keeps the
    site (as a learner opens the installed app every day)."""
    profile = tempfile.mkdtemp(prefix="dravilo-bench-")
    d = browser(profile)
    page = e2e.Page(d)
    out = []
    try:
        d.get(base)
        page.wait_started()
        end = time.time() + 20
        while time.time() < end and not d.execute_script("return !!(navigator.serviceWorker && navigator.serviceWorker.controller);"):
            d.get(base)
            page.wait_started()
        time.sleep(3)
        for _ in range(runs):
            d.get("about:blank")
            d.get(base)
            page.wait_started()
            out.append(d.execute_script("var p = window.draviloPage; return [p.firstFrameAt, p.appFrameAt];"))
    finally:
        d.quit()
        shutil.rmtree(profile, ignore_errors=True)
    return out


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site")
    if not os.path.exists(os.path.join(site, "index.html")):
        sys.exit("web_bench: no site at %s (make web builds it)" % site)
    # The bare page is served from the same server, beside the site.
    shutil.copyfile(os.path.join(HERE, "bare.html"), os.path.join(site, "bare.html"))
    port = e2e.free_port()
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "serve_site.py"), "-q", "--port", str(port),
                               site], stdout=subprocess.PIPE)
    server.stdout.readline()
    base = "http://127.0.0.1:%d/" % port
    rows = []
    try:
        # The page's own scripts are in index.html.
        code = [os.path.join(site, f) for f in ("dravilo.wasm", "dravilo.js", "index.html")]
        size = sum(gz(f) for f in code)
        raw = sum(os.path.getsize(f) for f in code)
        print("wasm+js gzip: %d bytes (%d raw)" % (size, raw))
        rows.append(("WASM + JS, gzip -9 (dravilo.wasm, dravilo.js, index.html with the page's scripts)", "%.2f MB (%.2f MB raw)" %
                     (size / 1e6, raw / 1e6), "", "≤ 1 MB", "met" if size <= 1e6 else "**missed**"))

        app, bare, fetched, phases = [], [], [], []
        for _ in range(RUNS):
            t, n, ph = first_frame(base, "window.draviloPage && window.draviloPage.firstFrameAt")
            app.append(t)
            fetched.append(n)
            phases.append(ph or {})
            bare.append(first_frame(base + "bare.html", "window.firstFrameAt")[0])
        # Where the start-up goes (median ms from navigation at the end of each step): the list
        # of first files read, the start screen replayed, those files in (unpacked, compiled),
        # the pack's fonts ready, module made, pack files written, the app started (scene
        # read, boot), the app's own first frame.
        steps = ["loadJson", "replayed", "fetched", "fonts", "module", "fs", "started", "app"]
        print("start-up steps (median ms): " + ", ".join(
            "%s %.0f" % (k, statistics.median(p[k] for p in phases if k in p)) for k in steps
            if any(k in p for p in phases)))
        load = json.load(open(os.path.join(site, "load.json")))
        first_gz = sum(gz(os.path.join(site, f["path"])) for f in load["first"]) + sum(
            gz(os.path.join(site, f)) for f in ("index.html", "dravilo.js"))
        own = [ph.get("app", 0) for ph in phases]
        print("first frame: page %s, bare %s; the app's own %s; the same calls as the recording %s" %
              ([round(x) for x in app], [round(x) for x in bare], [round(x) for x in own],
               [ph.get("matches") for ph in phases]))
        print("bytes before the first frame: %s; before the app's own: %s (gzip-served: %d)" %
              (fetched, [ph.get("bytesApp") for ph in phases], first_gz))
        ma, mb = statistics.median(app), statistics.median(bare)
        rows.append(("Navigation to first frame, cold (median of %d): the start screen, painted by the page "
                     "from the site's recording" % RUNS, "%.0f ms" % ma,
                     "bare canvas page %.0f ms; ratio %.2f" % (mb, ma / mb), "≤ 2 × bare and < 1 s",
                     "met" if ma <= 2 * mb and ma < 1000 else "**missed**"))
        rows.append(("Navigation to the app's own first frame, cold (median of %d): the app running, input "
                     "taken" % RUNS, "%.0f ms" % statistics.median(own), "", "", ""))
        warm = warm_starts(base)
        print("first frame, warm (from the offline copy), page / app's own: %s" % [[round(x) for x in w] for w in warm])
        rows.append(("Navigation to first frame, warm: opened again from the offline copy (median of %d), "
                     "the page's / the app's own" % len(warm), "%.0f ms / %.0f ms" % (
                         statistics.median(w[0] for w in warm), statistics.median(w[1] for w in warm)), "", "", ""))
        page_size = os.path.getsize(os.path.join(site, "index.html"))
        rows.append(("Bytes fetched before the first frame", "%.2f MB as served here; what it needs is the page "
                     "alone, %.2f MB (%.2f MB gzip-served)" % (statistics.median(fetched) / 1e6, page_size / 1e6,
                                                               gz(os.path.join(site, "index.html")) / 1e6),
                     "", "≤ 2 MB", "met" if statistics.median(fetched) <= 2e6 else "**missed**"))
        rows.append(("Bytes fetched before the app's own first frame", "%.2f MB as served here (no compression); "
                     "%.2f MB gzip-served" % (statistics.median(ph.get("bytesApp", 0) for ph in phases) / 1e6, first_gz / 1e6),
                     "", "≤ 2 MB", "met (gzip-served)" if first_gz <= 2e6 else "**missed**"))

        profile = tempfile.mkdtemp(prefix="dravilo-bench-")
        d = browser(profile)
        page = e2e.Page(d)
        try:
            d.get(base)
            page.wait_started()
            time.sleep(0.5)
            page.tap("mcPlay")
            time.sleep(2.0)
            page.script("goto 12\nwait 1500\n")
            item = "**/btnCon1/btn2"
            lat = []
            for i in range(26):
                n = len(d.execute_script("return window.draviloPage.audioStarts;"))
                page.tap(item)
                time.sleep(0.6)
                r = d.execute_script("var p = window.draviloPage; return [p.lastRelease, p.audioStarts.slice(%d)];" % n)
                starts = [s for s in r[1] if s["at"] >= r[0]]
                if starts and i > 0:  # the first tap may still wait for its sound
                    # When the source is to sound, on the page's clock (a start is scheduled on
                    # the audio clock, a little ahead).
                    lat.append(starts[0].get("when", starts[0]["at"]) - r[0])
            print("release to source start: %s" % [round(x, 2) for x in lat])
            rows.append(("Touch release to WebAudio source start (its scheduled time), unlocked (median of %d; max)" % len(lat),
                         "%.1f ms; max %.1f ms" % (statistics.median(lat), max(lat)), "", "≤ 16 ms",
                         "met" if statistics.median(lat) <= 16 else "**missed**"))

            page.script("goto 17\nwait 1000\n")
            d.execute_script("window.draviloPage.frameTimes = [];")
            for b in ("**/btnCon1/btn1", "**/btnCon1/btn2"):
                try:
                    page.tap(b)
                    break
                except e2e.Fail:
                    continue
            time.sleep(6.0)
            ft = d.execute_script("var f = window.draviloPage.frameTimes; window.draviloPage.frameTimes = null; return f;")
            print("frame times on page 17: n=%d median %.2f p99 %.2f" % (len(ft), statistics.median(ft), p(ft, 0.99)))
            rows.append(("Frame (one step: tick, draw list, canvas calls), page 17, a segment playing (%d frames)" % len(ft),
                         "median %.2f ms, p99 %.2f ms" % (statistics.median(ft), p(ft, 0.99)), "", "p99 < 16.7 ms",
                         "met" if p(ft, 0.99) < 16.7 else "**missed**"))

            def memory():
                d.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
                return d.execute_script("var p = window.draviloPage;"
                                        "return [performance.memory.usedJSHeapSize, p.module.HEAPU8.length,"
                                        " p.module._dravilo_decoded_bytes()];")
            pages = len(page.script("pages\n"))
            marks = [memory()]
            for visit in range(2):
                for n in range(1, pages + 1):
                    page.script("goto %d\nwait 150\n" % n)
                marks.append(memory())
            mb_ = lambda b: b / 1048576  # noqa: E731
            print("memory (JS heap, WASM, decoded audio) start / visit 1 / visit 2: %s" % marks)
            rows.append(("Memory after %d pages: JS heap / WASM memory / decoded audio, start · visit 1 · visit 2" % pages,
                         " · ".join("%.1f / %.1f / %.1f MB" % (mb_(a), mb_(b), mb_(c)) for a, b, c in marks), "",
                         "no growth between visits",
                         "met" if marks[2][0] <= marks[1][0] * 1.05 and marks[2][1] <= marks[1][1] else "**missed**"))
        finally:
            d.quit()
            shutil.rmtree(profile, ignore_errors=True)
    finally:
        server.terminate()
        os.remove(os.path.join(site, "bare.html"))
    print()
    for r in rows:
        print("| %s | %s | %s | %s | %s | `bench/web/web_bench.py` |" % r)


if __name__ == "__main__":
    main()
