#!/usr/bin/env python3
"""End-to-end checks of the real binary under Xvfb: real windows, real input (xdotool), real
screenshots (ImageMagick `import`), the real audio path (SDL's disk audio driver).

    e2e.py CASE --dravilo BIN --fixture DIR [--pack DIR]

Exit 0: pass, 1: fail, 77: skipped (a needed pack, program or app behaviour is not there yet).
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
FIXTURE_BG = (0xfd, 0xf6, 0xe3)
STAGE_W, STAGE_H = 750, 1334


# The mixer's device format, as SDL's disk audio driver writes it.
RATE, CHANNELS, SAMPLE_BYTES = 22050, 1, 2
BYTES_PER_S = RATE * CHANNELS * SAMPLE_BYTES


class Skip(Exception):
    pass


class Fail(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Fail(what)
    print("ok:", what)


# ------------------------------------------------------------------ pictures
class Picture:
    def __init__(self, w, h, rgb):
        self.w, self.h, self.rgb = w, h, rgb

    @staticmethod
    def read(path_or_bytes):
        data = path_or_bytes
        if isinstance(path_or_bytes, str):
            data = subprocess.run(["convert", path_or_bytes, "-depth", "8", "ppm:-"], check=True,
                                  capture_output=True).stdout
        # P6 header: magic, width, height, maxval, separated by whitespace.
        fields, i = [], 0
        while len(fields) < 4:
            while data[i:i + 1].isspace():
                i += 1
            j = i
            while not data[j:j + 1].isspace():
                j += 1
            fields.append(data[i:j])
            i = j
        i += 1
        w, h = int(fields[1]), int(fields[2])
        return Picture(w, h, data[i:i + w * h * 3])

    def px(self, x, y):
        x = min(max(int(x), 0), self.w - 1)
        y = min(max(int(y), 0), self.h - 1)
        o = (y * self.w + x) * 3
        return tuple(self.rgb[o:o + 3])

    def save(self, path):
        """Writes the picture to a file whose suffix names the format (PNG for .png)."""
        subprocess.run(["convert", "ppm:-", path], input=b"P6\n%d %d\n255\n" % (self.w, self.h) + self.rgb,
                       check=True)

    def ink(self, x0, y0, x1, y1, bg, tol=90):
        """Pixels in the rectangle far from the background colour."""
        n = 0
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                p = self.px(x, y)
                if sum(abs(p[k] - bg[k]) for k in range(3)) > tol:
                    n += 1
        return n

    def ink_rows(self, x0, y0, x1, y1, bg, tol=90):
        """Runs of rows that carry ink (lines of text)."""
        runs, inside = 0, False
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            has = self.ink(x0, y, x1, y + 1, bg, tol) > 0
            if has and not inside:
                runs += 1
            inside = has
        return runs


def close(a, b, tol=40):
    return sum(abs(a[k] - b[k]) for k in range(3)) <= tol


def diff(a, b, step=3):
    """Mean absolute difference per channel between two pictures of the same size."""
    if a.w != b.w or a.h != b.h:
        raise Fail("pictures of different sizes: %dx%d and %dx%d" % (a.w, a.h, b.w, b.h))
    tot, n = 0, 0
    for y in range(0, a.h, step):
        for x in range(0, a.w, step):
            p, q = a.px(x, y), b.px(x, y)
            tot += abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2])
            n += 3
    return tot / n


# ------------------------------------------------------------------ show-all
class View:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.scale = min(w / STAGE_W, h / STAGE_H)
        self.ox = (w - STAGE_W * self.scale) / 2
        self.oy = (h - STAGE_H * self.scale) / 2

    def to_window(self, x, y):
        return self.ox + x * self.scale, self.oy + y * self.scale

    def rect(self, x, y, w, h):
        a = self.to_window(x, y)
        b = self.to_window(x + w, y + h)
        return a[0], a[1], b[0], b[1]


# ------------------------------------------------------------------ X server and app
class Display:
    def __init__(self):
        if not shutil.which("Xvfb") or not shutil.which("xdotool") or not shutil.which("import"):
            raise Skip("Xvfb, xdotool or ImageMagick missing")
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten",
                                      "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        num = b""
        while not num.endswith(b"\n"):
            c = os.read(r, 1)
            if not c:
                raise Skip("Xvfb did not start")
            num += c
        os.close(r)
        self.name = ":" + num.decode().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class App:
    def __init__(self, ctx, args, audio_file=None, extra_env=None):
        self.ctx = ctx
        env = dict(os.environ)
        env["DISPLAY"] = ctx.display.name
        env["DRAVILO_TRACE_INPUT"] = "1"
        env.pop("WAYLAND_DISPLAY", None)
        if audio_file:
            env["SDL_AUDIODRIVER"] = "disk"
            env["SDL_DISKAUDIOFILE"] = audio_file
        else:
            env["SDL_AUDIODRIVER"] = "dummy"
        env.update(extra_env or {})
        self.log = tempfile.NamedTemporaryFile(prefix="dravilo-e2e-", suffix=".log", delete=False)
        self.proc = subprocess.Popen([ctx.dravilo] + args, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.env = env
        self.wid = None
        # SDL may make its X window twice (a renderer that needs other window flags recreates it),
        # so a window found too early can be gone by the time it is moved: look again until the
        # move lands on a window that stays.
        deadline = time.time() + 15
        moved = False
        while time.time() < deadline and not moved:
            if self.proc.poll() is not None:
                raise Fail("the app ended at once:\n" + self.output())
            r = self.xdo("search", "--name", "^Dravilo$", check=False)
            if r.strip():
                self.wid = r.split()[0]
                moved = self.xdo_ok("windowmove", self.wid, "0", "0")
            if not moved:
                time.sleep(0.1)
        if not self.wid:
            raise Fail("no window appeared")
        if not moved:
            self.xdo("windowmove", self.wid, "0", "0")
        self.settle()
        if not self.xdo_ok("getwindowname", self.wid):
            r = self.xdo("search", "--name", "^Dravilo$", check=False)
            if not r.strip():
                raise Fail("the window went away")
            self.wid = r.split()[0]
            self.xdo("windowmove", self.wid, "0", "0")
            self.settle()

    def xdo_ok(self, *a):
        return subprocess.run(["xdotool"] + list(a), env=self.env, capture_output=True).returncode == 0

    def xdo(self, *a, check=True):
        r = subprocess.run(["xdotool"] + list(a), env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise Fail("xdotool %s: %s" % (" ".join(a), r.stderr))
        return r.stdout

    def geometry(self):
        out = self.xdo("getwindowgeometry", "--shell", self.wid)
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(g["WIDTH"]), int(g["HEIGHT"])

    def view(self):
        return View(*self.geometry())

    def settle(self, t=0.6):
        """Waits until the window shows the same picture twice in a row."""
        time.sleep(t)
        last = None
        for _ in range(20):
            p = self.shot()
            if last is not None and p.rgb == last.rgb:
                return p
            last = p
            time.sleep(0.25)
        return last

    def shot(self, path=None):
        data = subprocess.run(["import", "-window", self.wid, "-depth", "8", "ppm:-"], env=self.env, check=True,
                              capture_output=True).stdout
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return Picture.read(data)

    def click(self, x, y, stage=True):
        if stage:
            x, y = self.view().to_window(x, y)
        self.xdo("mousemove", "--window", self.wid, str(int(round(x))), str(int(round(y))), "click", "1")
        time.sleep(0.1)

    def drag(self, x1, y1, x2, y2, steps=10, stage=True):
        """Left button down at the first point, moved in steps to the second, released there."""
        if stage:
            (x1, y1), (x2, y2) = self.view().to_window(x1, y1), self.view().to_window(x2, y2)
        self.xdo("mousemove", "--window", self.wid, str(int(round(x1))), str(int(round(y1))), "mousedown", "1")
        for k in range(1, steps + 1):
            time.sleep(0.03)
            x, y = x1 + (x2 - x1) * k / steps, y1 + (y2 - y1) * k / steps
            self.xdo("mousemove", "--window", self.wid, str(int(round(x))), str(int(round(y))))
        self.xdo("mouseup", "1")
        time.sleep(0.1)

    def key(self, name):
        self.xdo("key", "--window", self.wid, name)
        time.sleep(0.1)

    def resize(self, w, h):
        self.xdo("windowsize", self.wid, str(w), str(h))
        deadline = time.time() + 5
        while self.geometry() != (w, h) and time.time() < deadline:
            time.sleep(0.05)
        return self.settle()

    def output(self):
        self.log.flush()
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        os.unlink(self.log.name)


def pointer_events(text):
    ev = []
    for line in text.splitlines():
        if line.startswith("input: "):
            w = line.split()
            ev.append((w[1], float(w[2]), float(w[3])) if len(w) >= 4 else (w[1], w[2]))
    return ev


def disk_size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def disk_peak(path, start=0, end=None):
    """Largest sample magnitude the audio device received (16-bit signed), from byte `start`."""
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as f:
        f.seek(start - start % 4)
        data = f.read() if end is None else f.read(max(0, end - start))
    n = len(data) // 2
    if n == 0:
        return 0
    return max(abs(v) for v in struct.unpack("<%dh" % n, data[:n * 2]))


class Ctx:
    def __init__(self, a):
        self.dravilo = a.dravilo
        self.fixture_src = a.fixture
        self.pack = a.pack
        self.tmp = tempfile.mkdtemp(prefix="dravilo-e2e-")
        self.display = None

    def x(self):
        if not self.display:
            self.display = Display()
        return self.display

    def fixture(self):
        d = os.path.join(self.tmp, "fixture")
        if not os.path.exists(d):
            if not shutil.which("sox"):
                raise Skip("sox missing: no tone for the fixture")
            subprocess.run([os.path.join(self.fixture_src, "make_fixture.sh"), d], check=True)
        return d

    def real_pack(self):
        p = os.environ.get("DRAVILO_PACK") or self.pack
        if not p or not os.path.exists(os.path.join(p, "scene.json")):
            raise Skip("no content pack at %s (built by tools/build_pack.py)" % p)
        return p

    def data(self, name):
        d = os.path.join(self.tmp, "data-" + name)
        os.makedirs(d, exist_ok=True)
        return d

    def driver(self, pack, script, data="driver"):
        """Runs a driver script on its own data folder (kept between runs of the same name)."""
        r = subprocess.run([self.dravilo, "--headless", "--script", "-", "--pack", pack, "--data-dir",
                            self.data(data)], input=script, capture_output=True, text=True, timeout=120,
                           env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
        return [json.loads(line) for line in r.stdout.splitlines() if line.strip()]

    def close(self):
        if self.display:
            self.display.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


# ------------------------------------------------------------------ the backend, on the fixture pack
def case_window_start(ctx):
    """The window opens portrait, shows the whole stage, and draws each script where it belongs."""
    ctx.x()
    pack = ctx.fixture()
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("start"), "--mute"])
    try:
        pic = app.settle()
        w, h = app.geometry()
        check(h > w, "the window is portrait (%dx%d)" % (w, h))
        v = app.view()
        check(v.scale > 0.3, "the stage fills the window (scale %.3f)" % v.scale)
        for sx, sy in [(4, 4), (746, 4), (4, 1330), (746, 1330)]:
            check(close(pic.px(*v.to_window(sx, sy)), FIXTURE_BG), "stage colour at stage corner %d,%d" % (sx, sy))
        ar = v.rect(50, 150, 650, 200)
        hi = v.rect(50, 380, 650, 180)
        check(pic.ink(*ar, FIXTURE_BG) > 200, "Arabic ink where txtArabic stands")
        check(pic.ink(*hi, FIXTURE_BG) > 200, "Devanagari ink where txtHindi stands")
        check(pic.ink_rows(*hi, FIXTURE_BG) >= 2, "the long Hindi line wraps inside its box")
        check(pic.ink(*v.rect(0, 950, 750, 350), FIXTURE_BG) == 0, "nothing drawn where the stage is empty")
        # The window shows what the offscreen renderer draws: one drawing code for both.
        crop, ref = stage_and_driver(ctx, v, pic, pack, "wait 500\n", "driver-start.png")
        d = diff(crop, ref)
        check(d < 6, "the window matches the offscreen picture of the same stage (mean difference %.2f)" % d)
    finally:
        app.stop()


def case_window_landscape(ctx):
    """A landscape window shows the whole stage between bands; clicks map back to stage units and
    a click in a band reaches nothing; the device keys arrive as Back, Menu and Search."""
    ctx.x()
    pack = ctx.fixture()
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("land"), "--mute"])
    try:
        pic = app.resize(1200, 600)
        v = app.view()
        check(v.ox > 100 and abs(v.oy) < 1, "landscape: bands left and right (stage from x=%.0f)" % v.ox)
        check(close(pic.px(v.ox / 2, 300), (0, 0, 0)), "left band is black")
        check(close(pic.px(1200 - v.ox / 2, 300), (0, 0, 0)), "right band is black")
        check(close(pic.px(*v.to_window(4, 4)), FIXTURE_BG) and close(pic.px(*v.to_window(746, 1330)), FIXTURE_BG),
              "the whole stage is visible, corner to corner")
        check(pic.ink(*v.rect(50, 150, 650, 200), FIXTURE_BG) > 100, "the Arabic heading is drawn, scaled down")
        before = len(pointer_events(app.output()))
        app.click(v.ox / 2, 300, stage=False)
        app.click(1200 - v.ox / 3, 500, stage=False)
        time.sleep(0.3)
        check(len(pointer_events(app.output())) == before, "clicks in the bands reach nothing")
        for sx, sy in [(375, 660), (20, 30), (730, 1310)]:
            app.click(sx, sy)
            time.sleep(0.2)
            ev = [e for e in pointer_events(app.output()) if e[0] == "down"]
            check(ev and abs(ev[-1][1] - sx) < 3 and abs(ev[-1][2] - sy) < 3,
                  "a click at stage %d,%d lands there (%s)" % (sx, sy, ev[-1:] if ev else "none"))
        # Search last: the app may answer it with a modal dialog.
        for key in ["F10", "Menu", "F3"]:
            app.key(key)
        time.sleep(0.3)
        keys = [e[1] for e in pointer_events(app.output()) if e[0] == "key"]
        check(keys == ["menu", "menu", "search"], "F10, Menu and F3 arrive as Menu, Menu, Search (%s)" % keys)
    finally:
        app.stop()


def case_sound_device(ctx):
    """A clip's sound reaches the audio device; muted, nothing does; an undecodable sound is
    one log line and the app runs on."""
    ctx.x()
    pack = ctx.fixture()
    disk = os.path.join(ctx.tmp, "device.raw")
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("sound"), "--page", "1"], audio_file=disk)
    try:
        time.sleep(2.0)
        check(disk_peak(disk) > 1000, "the tone reaches the device (peak %d)" % disk_peak(disk))
    finally:
        app.stop()
    muted = os.path.join(ctx.tmp, "muted.raw")
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("mute"), "--page", "1", "--mute"], audio_file=muted)
    try:
        time.sleep(1.5)
        check(disk_peak(muted) == 0, "--mute: the device gets nothing")
    finally:
        app.stop()
    broken = os.path.join(ctx.tmp, "broken")
    shutil.copytree(pack, broken)
    with open(os.path.join(broken, "audio", "tone.ogg"), "wb") as f:
        f.write(b"OggS but not really" * 10)
    bad = os.path.join(ctx.tmp, "broken.raw")
    app = App(ctx, ["--pack", broken, "--data-dir", ctx.data("broken"), "--page", "1"], audio_file=bad)
    try:
        time.sleep(2.0)
        check(app.proc.poll() is None, "an undecodable sound does not stop the app")
        lines = [l for l in app.output().splitlines() if "cannot play the sound tone" in l]
        check(len(lines) == 1, "one log line for the undecodable sound (%d)" % len(lines))
        check(disk_peak(bad) == 0, "and silence")
    finally:
        app.stop()


def case_command_line(ctx):
    """Bad arguments exit 2; the tour and the driver's shot need no display."""
    bad = [["--bogus"], ["--page"], ["--page", "x"], ["--page", "0"], ["--headless"], ["--script", "f"],
           ["--pack"], ["--tour", "a", "--screenshot", "b"]]
    for args in bad:
        r = subprocess.run([ctx.dravilo] + args, capture_output=True, text=True)
        check(r.returncode == 2 and "usage:" in r.stderr, "%s: usage and exit 2" % " ".join(args))
    r = subprocess.run([ctx.dravilo, "--version"], capture_output=True, text=True)
    check(r.returncode == 0 and r.stdout.startswith("dravilo "), "--version")
    pack = ctx.fixture()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    tour = os.path.join(ctx.tmp, "tour")
    r = subprocess.run([ctx.dravilo, "--pack", pack, "--tour", tour], capture_output=True, text=True, env=env)
    check(r.returncode == 0 and tour in r.stdout, "the tour runs without a display and says where it went")
    for n in (1, 2, 3):
        p = Picture.read(os.path.join(tour, "page-%02d.png" % n))
        check((p.w, p.h) == (STAGE_W, STAGE_H), "page-%02d.png is 750x1334" % n)
    sheet = Picture.read(os.path.join(tour, "contact.png"))
    check(sheet.w > 3 * 140 and sheet.h > 260, "contact.png holds the pages (%dx%d)" % (sheet.w, sheet.h))
    p1 = Picture.read(os.path.join(tour, "page-01.png"))
    p2 = Picture.read(os.path.join(tour, "page-02.png"))
    check(diff(p1, p2) > 1, "pages differ from one another")
    shot = os.path.join(ctx.tmp, "shot.png")
    out = ctx.driver(pack, "shot %s\n" % shot)
    check(out and out[0].get("width") == STAGE_W and os.path.exists(shot), "the driver's shot works headless")
    # --setting acts in every mode, for the run only: the driver's state has it at each boot, the
    # store does not keep it.
    data = ctx.data("setting")
    r = subprocess.run([ctx.dravilo, "--headless", "--script", "-", "--pack", pack, "--data-dir", data, "--setting",
                        "speed=0.5", "--setting", "repeatGap=item"], input="state\nrestart\nstate\n",
                       capture_output=True, text=True, env=env, timeout=120)
    states = [json.loads(line) for line in r.stdout.splitlines() if line.strip()]
    check(len(states) == 2 and all(s.get("speed") == 0.5 and s.get("repeatGap") == "item" for s in states),
          "--setting holds in the headless driver, after a restart too")
    out = ctx.driver(pack, "state\n", data="setting")
    check(out and out[0].get("speed") == 1, "a run without --setting has the stored speed (%s)" % out[0].get("speed"))
    r = subprocess.run([ctx.dravilo, "--pack", pack, "--tour", tour, "--setting", "speed=2"], capture_output=True,
                       text=True, env=env)
    check(r.returncode == 2 and "speed" in r.stderr, "a setting value not offered is a usage error")


# ------------------------------------------------------------------ the app, on the real pack
def need_book(ctx, pack):
    out = ctx.driver(pack, "get mcPlay\ntap mcPlay\nwait 1600\nstate\n")
    if not out or "error" in out[0]:
        raise Skip("the pack has no play control mcPlay")
    if out[-1].get("screen") != "book":
        raise Skip("a tap on mcPlay does not open the book yet")
    return out[0]


def stage_and_driver(ctx, v, pic, pack, script, name):
    """The stage cut out of the window picture `pic`, and the driver's picture after `script`
    scaled to the same size."""
    shot = os.path.join(ctx.tmp, name)
    ctx.driver(pack, script + "shot %s\n" % shot)
    x0, y0, x1, y1 = [int(round(c)) for c in v.rect(0, 0, STAGE_W, STAGE_H)]
    ref = Picture.read(subprocess.run(["convert", shot, "-resize", "%dx%d!" % (x1 - x0, y1 - y0), "-depth", "8",
                                       "ppm:-"], check=True, capture_output=True).stdout)
    crop = Picture.read(subprocess.run(["convert", "ppm:-", "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0),
                                        "+repage", "-depth", "8", "ppm:-"],
                                       input=b"P6\n%d %d\n255\n" % (pic.w, pic.h) + pic.rgb, check=True,
                                       capture_output=True).stdout)
    return crop, ref


def window_matches_driver(ctx, app, pic, pack, script, what, limit=8, differs=False):
    crop, ref = stage_and_driver(ctx, app.view(), pic, pack, script, "ref.png")
    d = diff(crop, ref)
    if differs:
        check(d >= limit, "%s (mean difference %.2f)" % (what, d))
    else:
        check(d < limit, "%s (mean difference %.2f)" % (what, d))


def case_app_start_and_book(ctx):
    """The start screen shows; a click on the play control shows the book; Arabic text is drawn
    where the chapter index puts it."""
    pack = ctx.real_pack()
    play = need_book(ctx, pack)
    ctx.x()
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("app"), "--mute"])
    try:
        pic = app.settle(1.0)
        window_matches_driver(ctx, app, pic, pack, "wait 1500\n", "the start screen shows")
        app.click(play["x"] + play["width"] / 2, play["y"] + play["height"] / 2)
        pic = app.settle(1.8)
        window_matches_driver(ctx, app, pic, pack, "tap mcPlay\nwait 2500\n", "a click on the play control shows the book")
        idx = ctx.driver(pack, "tap mcPlay\nwait 1600\nget **/mcChaptersBtn\n")[-1]
        if "error" in idx:
            raise Skip("the book has no chapter index mcChaptersBtn yet")
        v = app.view()
        r = v.rect(idx["x"], idx["y"], idx["width"], min(idx["height"], STAGE_H - idx["y"]))
        bg = pic.px(*v.to_window(idx["x"] + 2, idx["y"] + 2))
        check(pic.ink(*r, bg) > 300, "ink of the chapter index's Arabic text where the index draws it")
    finally:
        app.stop()


def case_app_landscape(ctx):
    """In a landscape window the whole stage shows with bands and a click still lands on the play
    control; a click in a band does nothing."""
    pack = ctx.real_pack()
    play = need_book(ctx, pack)
    ctx.x()
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("appland"), "--mute"])
    try:
        pic = app.resize(1200, 600)
        v = app.view()
        check(close(pic.px(v.ox / 2, 300), (0, 0, 0)), "bands beside the stage")
        window_matches_driver(ctx, app, pic, pack, "wait 1500\n", "the whole start screen shows in landscape")
        app.click(v.ox / 2, 300, stage=False)
        pic = app.settle(1.0)
        window_matches_driver(ctx, app, pic, pack, "wait 1500\n", "a click in a band changes nothing")
        # The play control covers the stage: a band click that leaked would have opened the book.
        app.click(play["x"] + play["width"] / 2, play["y"] + play["height"] / 2)
        pic = app.settle(1.8)
        window_matches_driver(ctx, app, pic, pack, "tap mcPlay\nwait 2500\n", "the click lands on the play control")
        nxt = ctx.driver(pack, "tap mcPlay\nwait 1600\nget btnNext\n")[-1]
        if "error" in nxt or not nxt.get("visible"):
            raise Skip("the book has no next button btnNext")
        app.click(nxt["x"] + nxt["width"] / 2, nxt["y"] + nxt["height"] / 2)
        pic = app.settle(1.0)
        book2 = "tap mcPlay\nwait 1600\ntap btnNext\nwait 1500\n"
        window_matches_driver(ctx, app, pic, pack, book2, "a click on btnNext turns to page 2")
        window_matches_driver(ctx, app, pic, pack, "tap mcPlay\nwait 2500\n", "page 2 is not page 1", differs=True)
    finally:
        app.stop()


def case_app_tap_sound(ctx):
    """A tapped sound reaches the audio device."""
    pack = ctx.real_pack()
    need_book(ctx, pack)
    # The first segment button of the book's first page with one.
    target = None
    for page in range(1, 10):
        r = ctx.driver(pack, "tap mcPlay\nwait 1600\ngoto %d\nwait 500\nget **/btn1\ntap **/btn1\nwait 300\nstate\n" % page)
        if len(r) >= 2 and "error" not in r[0] and (r[-1].get("sounds") or r[-1].get("streams")):
            target = (page, r[0])
            break
    if not target:
        raise Skip("no page with a button btn1 that sounds yet")
    ctx.x()
    disk = os.path.join(ctx.tmp, "tap.raw")
    page, btn = target
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("tap"), "--page", str(page)], audio_file=disk)
    try:
        app.settle(2.5)
        # Whatever the page says on entry ends first, so that what follows is the tap's.
        deadline = time.time() + 20
        while time.time() < deadline:
            size = disk_size(disk)
            time.sleep(0.5)
            # Half a second written, all of it silent (a device that wrote nothing proves nothing).
            if disk_size(disk) - size >= BYTES_PER_S // 2 and disk_peak(disk, size) == 0:
                break
        mark = disk_size(disk)
        check(disk_peak(disk, mark - BYTES_PER_S // 4, mark) == 0, "the device is silent before the tap")
        app.click(btn["x"] + btn["width"] / 2, btn["y"] + btn["height"] / 2)
        time.sleep(1.5)
        peak = disk_peak(disk, mark)
        check(peak > 500, "the tapped sound reaches the device (peak %d)" % peak)
    finally:
        app.stop()


def script_ctx(argv):
    """The context of a case run as `python3 - HERE DRAVILO PACK` from a shell script."""
    a = argparse.Namespace(dravilo=argv[2], pack=argv[3], fixture=os.path.join(argv[1], "fixture"))
    return Ctx(a)


WINDOW_TOOLS = ("Xvfb", "xdotool", "import", "sox")


def window_ctx(dravilo, pack, fixture, tools=WINDOW_TOOLS):
    """The context of cases that run the real window; None (said on standard output, the case
    is skipped) when the binary or one of the tools it needs is missing."""
    if not os.access(dravilo, os.X_OK):
        print("skipped: no binary at", dravilo)
        return None
    for tool in tools:
        if not shutil.which(tool):
            print("skipped: %s missing" % tool)
            return None
    return Ctx(argparse.Namespace(dravilo=dravilo, pack=pack, fixture=fixture))


def run_case(ctx, case):
    """Runs one case; returns the exit status ctest reads (0 passed, 1 failed, SKIP skipped)."""
    try:
        case(ctx)
        return 0
    except Skip as e:
        print("skipped:", e)
        return SKIP
    except Fail as e:
        print("FAILED:", e)
        return 1
    finally:
        ctx.close()


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=sorted(CASES))
    ap.add_argument("--dravilo", required=True)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--pack")
    a = ap.parse_args()
    return run_case(Ctx(a), CASES[a.case])


if __name__ == "__main__":
    sys.exit(main())
