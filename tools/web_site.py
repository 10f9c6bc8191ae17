#!/usr/bin/env python3
"""Assembles the static site of the web edition.

  web_site.py --app DIR --src DIR --pack DIR [--first-frame JSON] --out DIR

DIR of --app holds dravilo.js and dravilo.wasm (the em++ build), --src the page, its glue and
the service worker template, --pack the built content pack, --first-frame the recording of the
app's first frame (tools/first_frame.js), which the page paints while the app loads. The site
gets the page, the app, the pack under pack/, a web manifest, icons drawn here, load.json (what the page fetches before
the first frame, with sizes for its progress bar) and sw.js with the lists it keeps offline.
"""
import argparse
import base64
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

APP_NAME = "Dravilo"
THEME = "#0d2b29"
ACCENT = (233, 196, 106)


def png(width, height, pixel):
    """A PNG of width x height whose pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def draw_icon(size, maskable):
    """The app's icon: an open book (two pages) under a dot, on the theme colour; a maskable
    icon keeps its drawing inside the middle 80 %."""
    bg = tuple(int(THEME[i:i + 2], 16) for i in (1, 3, 5))
    inset = 0.2 if maskable else 0.1
    r_corner = 0 if maskable else size * 0.18

    def inside_rounded(x, y):
        if r_corner == 0:
            return True
        cx = min(max(x, r_corner), size - r_corner)
        cy = min(max(y, r_corner), size - r_corner)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r_corner ** 2

    lo, hi = size * inset, size * (1 - inset)
    span = hi - lo

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if not inside_rounded(px, py):
            return (0, 0, 0, 0)
        u, v = (px - lo) / span, (py - lo) / span
        # The pages: two slanted quadrilaterals meeting at the spine.
        if 0.08 <= u <= 0.92 and 0.42 <= v <= 0.86:
            d = abs(u - 0.5)
            top = 0.42 + 0.08 * (0.5 - d) / 0.5
            bottom = 0.86 - 0.02 * (0.5 - d) / 0.5
            if top <= v <= bottom and d >= 0.015:
                return ACCENT + (255,)
        # A dot above the book.
        if (u - 0.5) ** 2 + (v - 0.25) ** 2 <= 0.085 ** 2:
            return (255, 255, 255, 255)
        return bg + (255,)

    return png(size, size, pixel)


# Besides the frame's own letters, each cut-down font keeps the letters by which the browser's
# font hinter (FreeType's automatic one) finds a script's heights: without them it sets the tops
# of letters a pixel apart from where the full font has them.
HINTER_LETTERS = {
    "latin": "".join(chr(c) for c in range(0x20, 0x7F)),
    "hindi": "कमअआथधभशईऐओऔिीोौुृठ",
    "arabic": "اإلكطظتثـ",
}


def first_fonts(pack, fonts, calls):
    """The pack's fonts cut down to the letters of the recorded first frame (every font gets
    them all: the Latin font is the others' fallback), as base64: the page holds them, so that
    it can draw that frame before any font file is in."""
    letters = {ch for c in calls if c[0] == "t" for ch in c[1] if ch != "\n"}
    tool = shutil.which("hb-subset")
    if not tool:
        sys.exit("web_site: hb-subset is missing (Debian: libharfbuzz-bin)")
    out = {}
    for role, name in sorted(fonts.items()):
        keep = ",".join("%X" % ord(ch) for ch in sorted(letters | set(HINTER_LETTERS.get(role, ""))))
        # Hinting and layout tables are kept: the letters must come out as the full font draws them.
        cut = subprocess.run([tool, os.path.join(pack, name), "--unicodes=" + keep, "--output-file=/dev/stdout"],
                             capture_output=True, check=False)
        if cut.returncode != 0 or not cut.stdout:
            sys.exit(f"web_site: hb-subset could not cut down {name}: {cut.stderr.decode(errors='replace')}")
        out[role] = base64.b64encode(cut.stdout).decode("ascii")
    return out


def copy(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", required=True)
    ap.add_argument("--src", required=True)
    ap.add_argument("--pack", required=True)
    ap.add_argument("--first-frame")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    scene_file = os.path.join(a.pack, "scene.json")
    if not os.path.exists(scene_file):
        sys.exit(f"web_site: no content pack at {a.pack} (make pack builds it)")
    out = a.out
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)

    for name in ("dravilo.js", "dravilo.wasm"):
        copy(os.path.join(a.app, name), os.path.join(out, name))
    # The page's own scripts go into the page (below); they run as soon as it is read.
    scripts = ["paint.js", "app.js"]
    for name in os.listdir(a.src):
        if name not in ["sw.js"] + scripts:
            copy(os.path.join(a.src, name), os.path.join(out, name))
    for root, _, files in os.walk(a.pack):
        for f in files:
            src = os.path.join(root, f)
            copy(src, os.path.join(out, "pack", os.path.relpath(src, a.pack)))

    os.makedirs(os.path.join(out, "icons"))
    icons = []
    for size, maskable in ((192, False), (512, False), (512, True)):
        name = f"icon-{size}{'-maskable' if maskable else ''}.png"
        with open(os.path.join(out, "icons", name), "wb") as fh:
            fh.write(draw_icon(size, maskable))
        icons.append({"src": f"icons/{name}", "sizes": f"{size}x{size}", "type": "image/png",
                      "purpose": "maskable" if maskable else "any"})
    manifest = {
        "name": APP_NAME, "short_name": APP_NAME, "lang": "hi", "dir": "ltr",
        "start_url": "./", "scope": "./", "display": "standalone", "orientation": "portrait",
        "background_color": "#000000", "theme_color": THEME, "icons": icons,
    }
    with open(os.path.join(out, "manifest.webmanifest"), "w", encoding="utf-8") as fh:
        json.dump(manifest, fh, ensure_ascii=False, indent=1)

    scene = json.load(open(scene_file, encoding="utf-8"))
    fonts = {role: "pack/" + f for role, f in scene.get("fonts", {}).items()}
    # Before the first frame: the app, the scene and the fonts (the page loads the app's glue,
    # dravilo.js, as a script of its own, compiled while the rest arrives). The other-apps list
    # and its logos (shown on the last page) come right behind the first frame.
    first = ["dravilo.wasm", "pack/scene.json"] + sorted(set(fonts.values()))
    later = []
    for root, _, files in os.walk(os.path.join(out, "pack", "self_advert")):
        for f in sorted(files):
            later.append(os.path.relpath(os.path.join(root, f), out))

    # The large first-load files also as gzip beside them: the page fetches those where the
    # browser can unpack them (DecompressionStream), so the bytes before the first frame stay
    # few on any static host, compressing or not.
    def entry(p):
        e = {"path": p, "size": os.path.getsize(os.path.join(out, p))}
        if e["size"] >= 16384 and not p.endswith(".png"):
            with open(os.path.join(out, p), "rb") as fh:
                packed = gzip.compress(fh.read(), compresslevel=9, mtime=0)
            if len(packed) < e["size"] * 0.9:
                with open(os.path.join(out, p + ".gz"), "wb") as fh:
                    fh.write(packed)
                e["gz"] = p + ".gz"
                e["gzSize"] = len(packed)
        return e

    first_entries = [entry(p) for p in first]
    later_entries = [entry(p) for p in later]
    entries = first_entries + later_entries
    load = {"first": first_entries, "later": later_entries, "fonts": fonts}
    with open(os.path.join(out, "load.json"), "w", encoding="utf-8") as fh:
        json.dump(load, fh, indent=1)
    # The page holds the same list. It asks for the files once it is read, not before (no
    # preload): on a slow line they would share it with the rest of the page, and hold up the
    # start screen it paints by itself.
    page = open(os.path.join(a.src, "index.html"), encoding="utf-8").read()
    def data(name, value):
        text = json.dumps(value, ensure_ascii=False, separators=(",", ":")).replace("<", "\\u003c")
        return f'<script id="{name}" type="application/json">{text}</script>\n'

    head = data("load", load)
    # The start screen's first frame, painted from the recording as soon as the page is read;
    # its id tells the page which recording a learner's earlier visits compared with the app.
    if a.first_frame:
        frame = json.load(open(a.first_frame, encoding="utf-8"))
        if frame.get("calls"):
            text = json.dumps(frame["calls"], ensure_ascii=False, separators=(",", ":"))
            frame = {"id": hashlib.sha256(text.encode()).hexdigest()[:16], "calls": frame["calls"],
                     "fonts": first_fonts(a.pack, scene.get("fonts", {}), frame["calls"])}
            head += data("frame", frame)
        else:
            print(f"web_site: the first frame is not replayed: {frame.get('none', 'no recording')}")
    # The page's scripts, in the page: a script of a file of its own would wait for that file
    # and for the whole page to be read, tens of ms on a phone, before it could ask for anything.
    body = ""
    for name in scripts:
        text = open(os.path.join(a.src, name), encoding="utf-8").read()
        if "</script" in text.lower() or "<!--" in text:
            sys.exit(f"web_site: {name} cannot go into the page as it is (it holds </script or <!--)")
        body += f"<script>/* {name} */\n{text}</script>\n"
    for mark in ("<!--@FIRST@-->", "<!--@PAGE@-->"):
        if mark not in page:
            sys.exit(f"web_site: index.html has no {mark}")
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as fh:
        fh.write(page.replace("<!--@FIRST@-->\n", head).replace("<!--@PAGE@-->\n", body))

    # Offline, the page asks for what it asked for online: the packed copies where there are
    # any (a browser that cannot unpack has the plain ones kept as it fetches them).
    core = ["./", "index.html", "dravilo.js", "load.json", "manifest.webmanifest"] + [i["src"] for i in icons] + [
        e.get("gz", e["path"]) for e in entries]
    rest = sorted(os.path.relpath(os.path.join(r, f), out)
                  for r, _, fs in os.walk(os.path.join(out, "pack")) for f in fs
                  if os.path.relpath(os.path.join(r, f), out) not in first + later + core)
    digest = hashlib.sha256()
    for p in sorted(set(core[1:] + rest)):
        with open(os.path.join(out, p), "rb") as fh:
            digest.update(p.encode() + b"\0" + fh.read())
    sw = open(os.path.join(a.src, "sw.js"), encoding="utf-8").read()
    sw = sw.replace("@VERSION@", digest.hexdigest()[:16]).replace("@CORE@", json.dumps(core)).replace(
        "@REST@", json.dumps(rest))
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as fh:
        fh.write(sw)
    print(f"web_site: {out}: {len(core)} files first, {len(rest)} behind them")


if __name__ == "__main__":
    main()
