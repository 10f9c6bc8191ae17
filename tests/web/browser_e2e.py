#!/usr/bin/env python3
"""The web edition in a real browser: headless Chromium on a phone's viewport (412 x 915 CSS
pixels at a device scale of 2.625, touch input through the DevTools protocol).

  browser_e2e.py SITE_DIR ARTEFACT_DIR [DRAVILO PACK]      exit 0 pass, 1 fail, 77 skipped

With DRAVILO (the desktop binary) and its PACK, the page's driver is held to the answers of
`dravilo --headless --script` first.

start -> chapter index -> a chapter -> a tapped syllable starts a WebAudio source for its
segment, and it starts again (looping); at 0.75x from a slowed copy -> the microphone held: a recording from
the fake device, played after the model, in its panel -> the browser's Back -> a bookmark -> reload: the
bookmark is kept -> the server gone, a reload still starts (the service worker's copy). Then the
store: two tabs through interleaved changes, a stored reminder of the wrong types, an unusable
value with no room to keep it aside.
Screenshots stay in ARTEFACT_DIR, each checked for drawn Arabic and Hindi.
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, "/usr/lib/python3/dist-packages")
from e2e import Picture  # noqa: E402

W, H, DPR = 412, 915, 2.625
# The microphone: Chromium's fake device plays this file, and its permission prompt says yes.
VOICE = os.path.join(ROOT, "tests", "fixtures", "voice.wav")
MIC = (315, 1274)  # the microphone control's centre on the stage
ARABIC, HINDI = 1, 2  # the font roles the page reports


class Fail(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Fail(what)
    print("ok:", what, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def chromium_options(profile):
    from selenium import webdriver
    o = webdriver.ChromeOptions()
    o.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for a in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync",
              "--user-data-dir=" + profile, "--window-size=%d,%d" % (W, H),
              "--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream",
              "--use-file-for-fake-audio-capture=" + VOICE]:
        o.add_argument(a)
    # Chromium refuses to run as root inside its sandbox.
    if os.geteuid() == 0:
        o.add_argument("--no-sandbox")
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return o


class Page:
    def __init__(self, driver):
        self.d = driver

    def js(self, code, *args):
        return self.d.execute_script(code, *args)

    def script(self, text):
        """The driver language in the page: the answers, one object a line."""
        out = self.d.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "window.dravilo.script(arguments[0]).then(done, function (e) { done('ERROR ' + e); });", text)
        if out.startswith("ERROR"):
            raise Fail("script failed: " + out)
        return [json.loads(l) for l in out.splitlines() if l]

    def get(self, path):
        o = self.script("get %s\n" % path)[0]
        if "error" in o:
            raise Fail("%s: %s" % (path, o["error"]))
        return o

    def state(self):
        return self.script("state\n")[0]

    def wait_started(self, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            r = self.js("var p = window.draviloPage; return p ? [!!p.appFrameAt, "
                        "document.getElementById('failed').textContent] : [false, ''];")
            if r[1]:
                raise Fail("the page says: " + r[1])
            if r[0]:
                return
            time.sleep(0.1)
        raise Fail("no first frame within %d s" % timeout)

    def touch(self, stage_x, stage_y):
        """A finger's tap at a stage point, through the DevTools protocol."""
        v = self.js("return window.draviloPage.view;")
        x, y = v["ox"] + stage_x * v["scale"], v["oy"] + stage_y * v["scale"]
        p = [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": p})
        time.sleep(0.05)
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def hold(self, stage_x, stage_y, seconds):
        """A finger held down at a stage point for a while, then lifted."""
        v = self.js("return window.draviloPage.view;")
        x, y = v["ox"] + stage_x * v["scale"], v["oy"] + stage_y * v["scale"]
        p = [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": p})
        time.sleep(seconds)
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def tap(self, path):
        o = self.get(path)
        self.touch(o["x"] + o["width"] / 2, o["y"] + o["height"] / 2)

    def shot(self, folder, name):
        """The screen as PNG, checked for Arabic and Hindi drawn where the frame put them."""
        time.sleep(0.3)
        path = os.path.join(folder, name + ".png")
        self.d.save_screenshot(path)
        pic = Picture.read(path)
        check(abs(pic.w - W * DPR) <= 2 and abs(pic.h - H * DPR) <= 2,
              "%s is a phone's screen at its pixel ratio (%dx%d)" % (name, pic.w, pic.h))
        texts = self.js("return window.draviloPage.texts;")
        for role, what in ((ARABIC, "Arabic"), (HINDI, "Hindi")):
            boxes = [t for t in texts if t["font"] == role and t["w"] > 8 and t["h"] > 8
                     and t["x"] >= 0 and t["y"] >= 0 and t["x"] + t["w"] <= W and t["y"] + t["h"] <= H]
            check(boxes, "%s: the frame has %s text on screen" % (name, what))
            best = 0
            for t in sorted(boxes, key=lambda t: -t["w"] * t["h"])[:4]:
                x0, y0 = int(t["x"] * DPR), int(t["y"] * DPR)
                x1, y1 = int((t["x"] + t["w"]) * DPR), int((t["y"] + t["h"]) * DPR)
                bg = pic.px(x0 + 1, y0 + 1)
                best = max(best, pic.ink(x0, y0, x1, y1, bg, tol=120))
            check(best > 150, "%s: %s glyphs are drawn (%d ink pixels)" % (name, what, best))
        return pic


def first_frame(page):
    """The start screen painted from the site's recording before the app ran: the same calls as
    the app's own first frame, and its cut-down fonts draw it pixel for pixel as the full ones."""
    r = page.js("var p = window.draviloPage; return [p.replayedAt || 0, p.appFrameAt || 0, p.frameMatches,"
                " p.firstFrameAt];")
    check(0 < r[0] < r[1] and r[3] == r[0], "the start screen is painted from the recording before the app's own "
          "first frame (%.0f ms, then %.0f ms)" % (r[0], r[1]))
    check(r[2] is True, "and the app's first frame makes the same canvas calls as the recording")
    diff = page.js("""
        var P = window.draviloPaint, calls = JSON.parse(document.getElementById('frame').textContent).calls;
        var w = 750, h = 1334, pics = [];
        ['dravilo-first-', 'dravilo-'].forEach(function (face) {
          P.useFaces(face);
          P.replay(calls, w, h);
          pics.push(P.offscreen.getContext('2d').getImageData(0, 0, w, h).data);
        });
        P.useFaces('dravilo-');
        var n = 0, ink = 0;
        for (var i = 0; i < pics[0].length; i += 4) {
          if (pics[0][i] !== pics[1][i] || pics[0][i + 1] !== pics[1][i + 1] || pics[0][i + 2] !== pics[1][i + 2]) n++;
          if (pics[0][i] < 80 && pics[0][i + 1] < 80) ink++;
        }
        return [n, ink];""")
    check(diff[1] > 2000 and diff[0] == 0, "the cut-down fonts draw the start screen exactly as the pack's fonts do "
          "(%d of %d dark pixels differ)" % (diff[0], diff[1]))


def starts_of(page, name):
    return page.js("var n = arguments[0];"
                   "return window.draviloPage.audioStarts.filter(function (s) { return s.name === n; });", name)


def failed(d, art, name, e):
    """A failed run: said, its screen kept as NAME.png and the console's last lines shown; 1."""
    print("FAIL:", e, flush=True)
    try:
        d.save_screenshot(os.path.join(art, name + ".png"))
        for line in d.get_log("browser")[-30:]:
            print("console:", line.get("message"))
    except Exception:
        pass
    return 1


def phone(profile, extra=(), script_timeout=60):
    """Chromium on the phone's viewport, touch emulated, with a profile of its own (and the
    further command-line switches `extra`)."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    o = chromium_options(profile)
    for a in extra:
        o.add_argument(a)
    d = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=o)
    d.set_script_timeout(script_timeout)
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": W, "height": H, "deviceScaleFactor": DPR, "mobile": True})
    d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    return d


def serve(site):
    """The site served on 127.0.0.1, on a free port: the server and its port."""
    port = free_port()
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "serve_site.py"), "-q", "--port",
                               str(port), site], stdout=subprocess.PIPE)
    server.stdout.readline()
    return server, port


def browser(site):
    """The site served and a phone's Chromium of a profile of its own: (server, port, profile,
    driver, page)."""
    server, port = serve(site)
    profile = tempfile.mkdtemp(prefix="dravilo-chromium-")
    d = phone(profile)
    return server, port, profile, d, Page(d)


def slow_start(site, art):
    """On a slow line the start screen shows long before the app has come, and a tap on it
    then is not lost: the app gets it as soon as it runs."""
    server, port, profile, d, page = browser(site)
    try:
        d.execute_cdp_cmd("Network.enable", {})
        # About 2 Mbit/s: the first files take some seconds.
        d.execute_cdp_cmd("Network.emulateNetworkConditions", {"offline": False, "latency": 60,
                                                               "downloadThroughput": 256 * 1024,
                                                               "uploadThroughput": 64 * 1024})
        d.get("http://127.0.0.1:%d/" % port)
        end = time.time() + 20
        while time.time() < end and not page.js("var p = window.draviloPage; return !!(p && p.replayedAt);"):
            time.sleep(0.05)
        r = page.js("var p = window.draviloPage; return [p.replayedAt || 0, p.appFrameAt || 0];")
        check(r[0] > 0 and not r[1], "on a slow line the start screen shows before the app has come (%.0f ms)" % r[0])
        page.shot(art, "00-replayed")
        calls = json.loads(page.js("return document.getElementById('frame').textContent;"))["calls"]
        go = [c for c in calls if c[0] == "s" and c[1] == 2][-1]  # the round start button
        check(not page.js("return !!window.draviloPage.appFrameAt;"), "the app is still on its way")
        page.touch(go[2] + go[4] / 2, go[3] + go[5] / 2)
        time.sleep(0.2)
        bar = page.js("var b = document.getElementById('loading'); return [b.className, getComputedStyle(b).display];")
        check(bar == ["waiting", "block"] and not page.js("return !!window.draviloPage.appFrameAt;"),
              "the tap shows that the app is on its way (%s)" % bar)
        # As it is at that moment (the app may come during the picture: its texts are not checked).
        d.save_screenshot(os.path.join(art, "00b-tapped-early.png"))
        page.wait_started(60)
        time.sleep(1.0)
        s = page.state()
        check(s["screen"] != "start", "the tap on the start button before the app ran was not lost (now %s)" % s["screen"])
        return 0
    except Fail as e:
        print("FAIL:", e, flush=True)
        return 1
    finally:
        d.quit()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)


def run(site, art, headless=None):
    server, port, profile, d, page = browser(site)
    try:
        url = "http://127.0.0.1:%d/" % port
        d.get(url)
        page.wait_started()
        time.sleep(0.5)
        check(page.state()["screen"] == "start", "the start screen shows")
        page.shot(art, "01-start")
        first_frame(page)
        if headless:
            probe = "pages\nget mcPlay\nget **/mcLoop\nnosuch\ngoto 1.5\n"
            here = page.script(probe)
            there = headless(probe)
            check(here == there, "the page's driver answers as --headless --script does (%d answers)" % len(here))

        # The exit confirmation is the page's own dialog: Escape is Back.
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        ActionChains(d).send_keys(Keys.ESCAPE).perform()
        time.sleep(0.3)
        dlg = page.js("var b = document.getElementById('dialog'); return [b.style.display,"
                      " b.querySelector('h2').textContent, b.querySelector('p').textContent,"
                      " Array.from(b.querySelectorAll('button')).map(function (x) { return x.textContent; })];")
        check(dlg == ["flex", "Confirmation", "Do you really want to exit?", ["YES!", "NO!"]],
              "Escape asks for the exit confirmation in the page: %s" % dlg)
        page.js("Array.from(document.querySelectorAll('#dialog button')).filter(function (x) {"
                " return x.textContent === 'NO!'; })[0].click();")
        time.sleep(0.3)
        s = page.state()
        check(s["dialog"] is None and not s["exited"], "NO! closes it and the app goes on")

        page.tap("mcPlay")
        time.sleep(2.0)
        s = page.state()
        check(s["screen"] == "book" and s["page"] == 1, "a tap on play opens the chapter index (page %s)" % s["page"])
        check(page.js("return window.draviloPage.ctx.state;") == "running",
              "the first release unlocked the sound")
        page.shot(art, "02-index")

        page.tap("**/mcChaptersBtn/btn2")
        time.sleep(1.0)
        chapter = page.state()["page"]
        check(chapter > 1, "the second chapter's button turns to its page (%d)" % chapter)
        track = page.get("mcCon/mcSound1")["symbol"]
        page.shot(art, "03-chapter")

        before = len(starts_of(page, track))
        page.tap("**/btnCon1/btn2")
        time.sleep(0.3)
        first = starts_of(page, track)[before:]
        check(len(first) == 1, "the tap starts one WebAudio source for the track %s" % track)
        s = page.state()
        check(s["streams"] and s["streams"][0]["symbol"] == track, "its stream sounds")
        segment = s["streams"][0]["label"]
        offset = first[0]["offset"]
        check(first[0]["state"] == "running", "the source starts in a running audio context")
        time.sleep(5.0)
        again = starts_of(page, track)[before:]
        check(len(again) >= 2, "looping on: the segment started again (%d starts in 5 s)" % len(again))
        check(all(abs(a["offset"] - offset) < 0.1 for a in again),
              "every start is at the segment %s (offsets %s)" % (segment, [round(a["offset"], 3) for a in again]))
        # Gapless: each pass is handed to WebAudio ahead of its time, starting on the context's
        # clock exactly where the pass before it is stopped.
        stops = dict((x["chan"], x) for x in page.js("return window.draviloPage.audioStops;"))
        joins = [round((b["context"] - stops[a["chan"]]["context"]) * 1000, 3) if a["chan"] in stops else None
                 for a, b in zip(again, again[1:])]
        check(joins and all(j is not None and abs(j) < 0.05 for j in joins),
              "each repeat starts on the sample where the pass before it stops (gaps in ms: %s)" % joins)
        check(all(b["asked"] >= b["context"] - 1e-6 for b in again[1:]),
              "and each repeat was scheduled before it was due (%s)"
              % [round((b["context"] - b["asked"]) * 1000, 2) for b in again[1:]])

        # The learner's speed: at 0.75x the same segment plays from a slowed copy of the
        # track, 4/3 as long and started 4/3 as far in.
        page.script("setting speed 0.75\n")
        before = len(starts_of(page, track))
        page.tap("**/btnCon1/btn2")
        time.sleep(0.3)
        slow = starts_of(page, track)[before:]
        check(len(slow) == 1 and abs(slow[0]["offset"] - offset / 0.75) < 0.1
              and abs(slow[0]["duration"] * 0.75 - first[0]["duration"]) < 0.05,
              "at 0.75x the segment's source is the slowed track (%s s at %s s, from %s s at %s s)"
              % (slow and round(slow[0]["duration"], 2), slow and round(slow[0]["offset"], 2),
                 round(first[0]["duration"], 2), round(offset, 2)))
        page.script("setting speed 1\n")
        # Record and compare: the microphone held for a second records from the fake device;
        # the release plays the syllable (the model) and then the recording.
        page.hold(MIC[0], MIC[1], 1.2)
        time.sleep(0.3)
        s = page.state()
        check(s["recording"] is not None and 600 <= s["recording"] <= 1600,
              "holding the microphone records about as long as it was held (%s ms)" % s["recording"])
        check(page.get("**/mcRecordPanel")["visible"], "the panel with the two waveforms opens")
        # The shade over the page dims its glyphs, so the picture is kept without the ink check.
        time.sleep(0.3)
        d.save_screenshot(os.path.join(art, "03b-recorded.png"))
        time.sleep(4.5)
        check(len(starts_of(page, "learnerRecording")) == 1, "the recording is played after the model")
        page.js("history.back();")  # Back closes the panel first
        time.sleep(0.5)
        s = page.state()
        check(s["page"] == chapter, "Back closed the panel and the chapter page stays (%s)" % s["page"])

        page.js("history.back();")
        time.sleep(1.0)
        check(page.state()["page"] == 1, "the browser's Back returns to the chapter index")

        page.tap("mcCon/mcBookMe/mcBookMark")
        time.sleep(0.8)
        check(page.state()["bookmarks"] == [1], "a tap on the mark bookmarks the page")
        page.shot(art, "04-bookmarked")

        # The rate button asks in the page's own dialog with the texts the app set up; "Maybe
        # another time" puts it off, so a second tap asks nothing.
        page.tap("**/mcHelp/btnHelp")
        time.sleep(1.2)
        page.tap("**/btnRateUs")
        time.sleep(0.3)
        dlg = page.js("var b = document.getElementById('dialog'); return [b.style.display,"
                      " b.querySelector('h2').textContent, b.querySelector('p').textContent,"
                      " Array.from(b.querySelectorAll('button')).map(function (x) { return x.textContent; })];")
        check(dlg[0] == "flex" and dlg[1] == page.state()["dialog"]["title"] and dlg[1]
              and dlg[2:] == ["If you like this app, please rate it.", ["OK", "Maybe another time", "Don't ask again"]],
              "the rate button asks in the page: %s" % dlg)
        page.js("Array.from(document.querySelectorAll('#dialog button')).filter(function (x) {"
                " return x.textContent === 'Maybe another time'; })[0].click();")
        time.sleep(0.3)
        page.tap("**/btnRateUs")
        time.sleep(0.3)
        s = page.state()
        check(s["dialog"] is None and s["opened"] == [], "put off, a second tap asks nothing and opens nothing")
        page.tap("**/mcHead")
        time.sleep(1.0)
        check(not page.state()["credits"], "a tap on the heading closes the credits")

        # The go-to-page entry takes a phone's keyboard: a tap on it puts the page's own input
        # (numeric) over it and focuses it; what is typed there is the entry's; Enter goes.
        page.tap("btnPage")
        time.sleep(0.4)
        page.tap("**/mcPageDialog/txtPage")
        time.sleep(0.3)
        focused = page.js("var e = document.activeElement; return [e.id, e.inputMode, e.style.display];")
        check(focused == ["entry", "numeric", "block"],
              "a tap on the page entry focuses a numeric input over it: %s" % focused)
        from selenium.webdriver.common.keys import Keys as K
        d.switch_to.active_element.send_keys("1x7")
        time.sleep(0.2)
        typed = page.get("**/mcPageDialog/txtPage")
        check(typed.get("text") == "17" and page.js("return document.getElementById('entry').value;") == "17",
              "what is typed reaches the entry, digits only (%r)" % typed.get("text"))
        d.switch_to.active_element.send_keys(K.ENTER)
        time.sleep(0.6)
        s = page.state()
        gone = page.js("return [document.getElementById('entry').style.display, document.activeElement.id];")
        check(s["page"] == 17 and gone[0] == "none" and gone[1] != "entry",
              "Enter goes to page 17 and the input goes away (page %s, input %s)" % (s["page"], gone))
        page.shot(art, "04b-typed-page")

        d.refresh()
        page.wait_started()
        r = page.js("var p = window.draviloPage; return [!!p.replayedAt, p.frameMatches];")
        check(r == [True, True], "with the learner's marks stored, the start screen is still painted before the app "
              "runs, as the last start showed it (%s)" % r)
        time.sleep(0.5)
        page.tap("mcPlay")
        time.sleep(2.0)
        check(page.state()["bookmarks"] == [1], "after a reload the bookmark is still there")

        # The learner's record after the reload: continue at the last page opened (the typed
        # 17), the chapter's progress, the settings sheet (a pause chosen and kept), and
        # continue opening the page.
        last = 17
        s = page.state()
        check(s["lastPage"] == last and s["progress"]["2"]["heard"] == 1,
              "the reload kept page %s to continue at and one item heard (%s, %s)"
              % (last, s["lastPage"], s["progress"].get("2")))
        check(page.get("**/btnContinue")["visible"], "the index offers to continue")
        page.tap("btnSettings")
        time.sleep(0.5)
        check(page.get("mcSettings")["visible"], "the top bar's button opens the settings sheet")
        page.tap("mcSettings/mcGap/btnGap1")
        time.sleep(0.3)
        page.shot(art, "04a-settings")
        page.tap("mcSettings/btnClose")
        time.sleep(0.3)
        kept = json.loads(page.js("return localStorage.getItem('Dravilo:Dravilo_free');") or "{}")
        check(page.state()["repeatGap"] == 1000 and kept.get("settings", {}).get("repeatGap") == 1000,
              "a pause of 1 s is chosen and kept (%s)" % kept.get("settings"))
        check(not page.get("mcSettings")["visible"], "the close button closes the sheet")
        page.tap("**/btnContinue")
        time.sleep(1.0)
        check(page.state()["page"] == last, "continue opens page %s" % last)
        page.js("history.back();")
        time.sleep(1.0)
        check(page.state()["page"] == 1, "and Back returns to the index")

        # Offline: the service worker has the site; the server goes away.
        ready = False
        end = time.time() + 30
        while time.time() < end and not ready:
            ready = d.execute_async_script(
                "var done = arguments[arguments.length - 1];"
                "navigator.serviceWorker.ready.then(function () { return caches.keys(); }).then(function (keys) {"
                "  return Promise.all(keys.map(function (k) { return caches.open(k).then(function (c) {"
                "    return c.match('dravilo.wasm.gz').then(function (h) { return h || c.match('dravilo.wasm'); }); }); })); }).then(function (hits) {"
                "  done(!!navigator.serviceWorker.controller && hits.some(function (h) { return !!h; })); },"
                "  function () { done(false); });")
            if not ready:
                time.sleep(0.5)
        check(ready, "the service worker controls the page and keeps the app")
        server.terminate()
        server.wait(5)
        d.refresh()
        page.wait_started()
        time.sleep(0.5)
        check(page.state()["screen"] == "start", "with the server gone the page starts from its copy")
        page.tap("mcPlay")
        time.sleep(2.0)
        s = page.state()
        check(s["screen"] == "book" and s["bookmarks"] == [1], "and the book opens offline, its bookmark kept")
        page.shot(art, "05-offline")

        # A store value that cannot be read is kept aside and the app starts with no marks.
        page.js("localStorage.setItem('Dravilo:Dravilo_free', '{not json');")
        d.refresh()
        page.wait_started()
        time.sleep(0.5)
        page.tap("mcPlay")
        time.sleep(2.0)
        aside = page.js("return localStorage.getItem('Dravilo:Dravilo_free.corrupt-1');")
        check(page.state()["bookmarks"] == [] and aside == "{not json",
              "an unreadable store is kept aside (%r) and the book starts with no marks" % aside)
        return 0
    except Fail as e:
        return failed(d, art, "failed", e)
    finally:
        d.quit()
        if server.poll() is None:
            server.terminate()
        shutil.rmtree(profile, ignore_errors=True)


MARK = "tap mcCon/mcBookMe/mcBookMark"
# Interleaved changes in two tabs: (tab, script, marks, speed, repeatGap, items heard) after it.
TWO_TABS = [
    ("A", "goto 3\nwait 700\n%s\nwait 700\n" % MARK, [3], 1, 0, 0),
    ("A", "setting speed 0.5\n", [3], 0.5, 0, 0),
    ("B", "goto 5\nwait 700\n%s\nwait 700\n" % MARK, [3, 5], 0.5, 0, 0),
    ("B", "setting repeatGap 1000\n", [3, 5], 0.5, 1000, 0),
    ("A", "goto 11\nwait 200\ntap **/mcBtnCon/btn1\nwait 200\n", [3, 5], 0.5, 1000, 1),
    ("B", "goto 11\nwait 200\ntap **/mcBtnCon/btn2\nwait 200\n", [3, 5], 0.5, 1000, 2),
    ("B", "goto 3\nwait 700\n%s\nwait 700\n" % MARK, [5], 0.5, 1000, 2),
    ("A", "setting speed 0.75\n", [5], 0.75, 1000, 2),
]


def stores(site, art):
    """The learner's store in localStorage: two tabs of the site through interleaved changes
    keep every change and each shows the other's on its next screen; a stored reminder of the
    wrong types starts the app every time; an unusable value too large to keep aside, with no
    room left, is never written over."""
    server, port, profile, d, page = browser(site)
    try:
        url = "http://127.0.0.1:%d/" % port
        tabs = {}
        for name in "AB":
            if tabs:
                d.switch_to.new_window("tab")
            d.get(url)
            page.wait_started()
            page.script("tap mcPlay\nwait 1500\n")
            tabs[name] = d.current_window_handle

        def seen(name):
            d.switch_to.window(tabs[name])
            st = page.script("goto 1\ngoto 2\nwait 200\nstate\n")[-1]
            return [st["bookmarks"], st["speed"], st["repeatGap"], st["progress"]["3"]["heard"]]

        for i, (who, text, marks, speed, gap, heard) in enumerate(TWO_TABS):
            d.switch_to.window(tabs[who])
            page.script(text)
            for name in "AB":
                got = seen(name)
                check(got == [marks, speed, gap, heard],
                      "step %d (%s: %s): tab %s's next screen shows every change so far: %s"
                      % (i + 1, who, text.split("\n")[-3 if "tap" in text else 0], name, got))
        d.switch_to.window(tabs["A"])
        d.refresh()
        page.wait_started()
        page.script("tap mcPlay\nwait 1500\n")
        check(seen("A") == [[5], 0.75, 1000, 2], "and after a reload every change is there")
        d.switch_to.window(tabs["B"])
        d.close()
        d.switch_to.window(tabs["A"])

        # A pending reminder whose fields are of the wrong type: every start works.
        page.js("localStorage.setItem('Dravilo:Dravilo_notifications', JSON.stringify({pending: ["
                "{id: 6543, due: 'soon', title: 5}, {id: 'x', due: 5, title: 5, message: []}]}));")
        for n in range(3):
            d.refresh()
            page.wait_started()
        check(page.state()["screen"] == "start", "a reminder stored with wrong types starts the app, 3 reloads of 3")

        # An unusable value of 4 MB and no room to keep a copy aside: it stays as it is, the
        # learner is told, and the marks of the run stay in memory.
        filled = page.js("""
            localStorage.clear();
            var bad = '{' + 'x'.repeat(4 * 1024 * 1024);
            localStorage.setItem('Dravilo:Dravilo_free', bad);
            var chunk = 'y'.repeat(256 * 1024), n = 0;
            try { for (; n < 64; n++) localStorage.setItem('filler-' + n, chunk); } catch (e) {}
            for (var k = 16; k >= 1; k /= 2) {
              var small = 'z'.repeat(k * 1024);
              try { for (;; n++) localStorage.setItem('filler-' + n, small); } catch (e) {}
            }
            return [bad.length, n];""")
        d.refresh()
        page.wait_started()
        page.script("tap mcPlay\nwait 1500\ngoto 4\nwait 700\n%s\nwait 700\n" % MARK)
        st = page.state()
        told = page.script("get mcReadNotice/txtNotice\n")[0]
        kept = page.js("var v = localStorage.getItem('Dravilo:Dravilo_free'); return [v.length, v.substring(0, 3),"
                       " localStorage.getItem('Dravilo:Dravilo_free.corrupt-1') === null];")
        check(kept == [filled[0], "{xx", True], "the 4 MB value is kept as it was, not overwritten (%s)" % kept[:2])
        check(told.get("text") == "आपके बुकमार्क और प्रगति पढ़े नहीं जा सके", "the learner is told: %s" % told)
        check(st["bookmarks"] == [4], "and the mark made stays for the run (%s)" % st["bookmarks"])
        page.js("localStorage.clear();")
        return 0
    except Fail as e:
        return failed(d, art, "failed-stores", e)
    finally:
        d.quit()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__)
    site, art = sys.argv[1], sys.argv[2]
    for tool in ("chromium", "chromedriver", "convert"):
        if not shutil.which(tool):
            print("skipped: %s is missing" % tool)
            return 77
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("skipped: python3-selenium is missing")
        return 77
    if not os.path.exists(os.path.join(site, "index.html")):
        print("skipped: no site at %s (make web builds it)" % site)
        return 77
    os.makedirs(art, exist_ok=True)
    headless = None
    if len(sys.argv) == 5:
        binary, pack = sys.argv[3], sys.argv[4]

        def headless(text):
            with tempfile.TemporaryDirectory() as data:
                r = subprocess.run([binary, "--headless", "--script", "-", "--pack", pack, "--data-dir", data],
                                   input=text, capture_output=True, text=True, timeout=60)
            return [json.loads(l) for l in r.stdout.splitlines() if l]
    return run(site, art, headless) or slow_start(site, art) or stores(site, art)


if __name__ == "__main__":
    sys.exit(main())
