#!/usr/bin/env python3
"""The real binary on a hostile machine: what a careless user or a broken disk leaves in the data
folder or the pack, no display at all, and a dialog that must not outlive the app. Each case
shows the fault with a small fixture and checks that the app neither hangs, crashes, draws
nothing, nor costs more than seconds and tens of MB.

    hostile.py CASE DRAVILO PACK       exit 0 pass, 1 fail, 77 skipped
"""
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402
from e2e import App, Fail, Skip, check  # noqa: E402


def run(ctx, args, env=None, timeout=60, display=True):
    """Runs the binary to its end; (exit status, output, seconds)."""
    e = dict(os.environ)
    e["SDL_AUDIODRIVER"] = "dummy"
    e.pop("WAYLAND_DISPLAY", None)
    if display:
        e["DISPLAY"] = ctx.x().name
    else:
        e.pop("DISPLAY", None)
    e.update(env or {})
    t0 = time.time()
    p = subprocess.Popen([ctx.dravilo] + args, env=e, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        out, _ = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        raise Fail("%s: still running after %d s" % (" ".join(args), timeout))
    return p.returncode, out.decode(errors="replace"), time.time() - t0


def peak_mb(ctx, args, timeout=60):
    """Runs the binary under /usr/bin/time; (exit status, output, peak resident MB)."""
    if not os.path.exists("/usr/bin/time"):
        raise Skip("/usr/bin/time missing")
    e = dict(os.environ, SDL_AUDIODRIVER="dummy", DISPLAY=ctx.x().name)
    p = subprocess.run(["/usr/bin/time", "-f", "peak-kb %M", ctx.dravilo] + args, env=e, capture_output=True,
                       text=True, timeout=timeout, errors="replace")
    kb = [int(l.split()[1]) for l in p.stderr.splitlines() if l.startswith("peak-kb ")]
    return p.returncode, p.stdout + p.stderr, (kb[-1] / 1024 if kb else 0)


def pack_copy(ctx, pack, name):
    """A copy of the pack whose top entries are links to the real one, self_advert a real folder."""
    d = os.path.join(ctx.tmp, "pack-" + name)
    os.makedirs(d)
    for entry in os.listdir(pack):
        if entry not in ("self_advert", "scene.json", "fonts"):
            os.symlink(os.path.join(pack, entry), os.path.join(d, entry))
    shutil.copytree(os.path.join(pack, "self_advert"), os.path.join(d, "self_advert"))
    shutil.copytree(os.path.join(pack, "fonts"), os.path.join(d, "fonts"))
    shutil.copy(os.path.join(pack, "scene.json"), d)
    return d


def nested(depth):
    return '{"x":' + "[" * depth + "]" * depth + "}"


def shot(ctx, pack, data, page=None, name="shot.png", timeout=60):
    args = ["--pack", pack, "--data-dir", data, "--mute", "--screenshot", os.path.join(ctx.tmp, name)]
    if page:
        args += ["--page", str(page)]
    return run(ctx, args, timeout=timeout)


# ------------------------------------------------------------------ the data folder
def store_case(make):
    def case(ctx):
        pack = ctx.real_pack()
        data = ctx.data("store")
        for name in ("Dravilo_free.json", "rate_prompt.json"):
            make(os.path.join(data, name))
        rc, out, secs = shot(ctx, pack, data, page=5, timeout=30)  # the book reads the marks
        check(rc == 0, "the app runs and saves its stores (exit %d after %.1f s):\n%s" % (rc, secs, out[-600:]))
        check(secs < 15, "without a hang (%.1f s)" % secs)
        for name in ("Dravilo_free.json", "rate_prompt.json"):
            check(os.path.lexists(os.path.join(data, name + ".corrupt-1")), name + " is kept aside")
            check(os.path.isfile(os.path.join(data, name)), name + " is written again as a file")
        check("kept as" in out, "the log says where it went")
    return case


def make_nested(path):
    with open(path, "w") as f:
        f.write(nested(100000))


def make_fifo(path):
    os.mkfifo(path)


def make_dev_zero(path):
    os.symlink("/dev/zero", path)


def make_folder(path):
    os.makedirs(os.path.join(path, "inner"))


case_store_nested = store_case(make_nested)
case_store_fifo = store_case(make_fifo)
case_store_dev_zero = store_case(make_dev_zero)
case_store_folder = store_case(make_folder)


# ------------------------------------------------------------------ no display
def case_no_display(ctx):
    pack = ctx.real_pack()
    rc, out, secs = run(ctx, ["--pack", pack, "--data-dir", ctx.data("nd"), "--mute"], display=False, timeout=20)
    check(rc != 0, "the window mode without a display ends with a failure (exit %d, %.1f s)" % (rc, secs))
    lines = [l for l in out.splitlines() if l.startswith("dravilo:")]
    check(len(lines) == 1 and "no display" in lines[0] and "--tour" in lines[0],
          "with one clear message that names the tour: %r" % lines)
    rc, out, _ = run(ctx, ["--pack", pack, "--data-dir", ctx.data("nd"), "--mute", "--screenshot",
                           os.path.join(ctx.tmp, "nd.png")], display=False, timeout=30)
    check(rc == 0 and os.path.getsize(os.path.join(ctx.tmp, "nd.png")) > 1000, "a screenshot still works: %s" % out)
    r = subprocess.run([ctx.dravilo, "--headless", "--script", "-", "--pack", pack, "--data-dir", ctx.data("nd")],
                       input="state\n", capture_output=True, text=True, timeout=60,
                       env={k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
    check(r.returncode == 0 and json.loads(r.stdout.splitlines()[0])["screen"] == "start", "the driver still works")


def case_page_out_of_range(ctx):
    pack = ctx.real_pack()
    rc, out, _ = run(ctx, ["--pack", pack, "--data-dir", ctx.data("page"), "--mute", "--page", "69"], timeout=20)
    check(rc == 2 and "--page 69: the book has 68 pages" in out, "--page 69 is an error (%d): %s" % (rc, out))


# ------------------------------------------------------------------ fonts
def case_truncated_font(ctx):
    """Fonts cut short in the pack: the text is drawn with the system's fonts, and the log says so
    once for each."""
    pack = ctx.real_pack()
    good = pack_copy(ctx, pack, "good")
    bad = pack_copy(ctx, pack, "font")
    for f in os.listdir(os.path.join(bad, "fonts")):
        p = os.path.join(bad, "fonts", f)
        with open(p, "rb") as fh:
            data = fh.read()
        with open(p, "wb") as fh:
            fh.write(data[:len(data) // 2])
    rc, out_good, _ = shot(ctx, good, ctx.data("fg"), name="good.png")
    rc2, out, _ = shot(ctx, bad, ctx.data("fb"), name="bad.png")
    check(rc == 0 and rc2 == 0, "both run")
    a = e2e.Picture.read(os.path.join(ctx.tmp, "good.png"))
    b = e2e.Picture.read(os.path.join(ctx.tmp, "bad.png"))
    d = e2e.diff(a, b)
    check(d < 1.0, "the start screen's text is drawn as with whole fonts (mean difference %.2f)" % d)
    warned = [l for l in out.splitlines() if "cannot use the" in l]
    check(len(warned) >= 1 and all("instead" in l for l in warned), "said, with the font used instead: %r" % warned)
    check(len(warned) == len(set(w.split()[4] for w in warned)), "once a role: %r" % warned)


# ------------------------------------------------------------------ the pack
def png_gray1(w, h):
    """A real black-and-white PNG of w x h pixels: small on disk, w * h * 4 bytes decoded."""
    row = b"\x00" + b"\x00" * ((w + 7) // 8)
    comp = zlib.compressobj(9)
    body = b"".join(comp.compress(row) for _ in range(h)) + comp.flush()

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 1, 0, 0, 0, 0)) +
            chunk(b"IDAT", body) + chunk(b"IEND", b""))


def app_list(entries):
    return "\ufeff<root>" + "".join(
        '<app title="%s" type="free" logo="%s"><app_url>https://example.org/%d</app_url></app>' % (t, logo, i)
        for i, (t, logo) in enumerate(entries)) + "</root>"


def case_pack_huge_logo(ctx):
    pack = ctx.real_pack()
    p = pack_copy(ctx, pack, "logo")
    with open(os.path.join(p, "self_advert", "logo", "huge.png"), "wb") as f:
        f.write(png_gray1(16384, 16384))
    with open(os.path.join(p, "self_advert", "app_list.xml"), "w", encoding="utf-8") as f:
        f.write(app_list([("huge", "self_advert/logo/huge.png"), ("More apps", "self_advert/logo/huge.png")]))
    rc, out, mb = peak_mb(ctx, ["--pack", p, "--data-dir", ctx.data("logo"), "--mute", "--page", "68",
                                "--screenshot", os.path.join(ctx.tmp, "logo.png")])
    check(rc == 0, "page 68 shows (exit %d)" % rc)
    check(mb < 400, "a 16384 x 16384 logo is not decoded (peak %.0f MB resident)" % mb)
    check("huge.png is 16384x16384 pixels" in out, "the log names the logo and its size")


def case_pack_huge_picture(ctx):
    """A picture of the pack's own, 16384 x 16384, on the start screen: not decoded, named."""
    pack = ctx.real_pack()
    p = pack_copy(ctx, pack, "picture")
    with open(os.path.join(p, "huge.png"), "wb") as f:
        f.write(png_gray1(16384, 16384))
    with open(os.path.join(p, "scene.json")) as f:
        scene = json.load(f)
    root = scene["symbols"][scene.get("root", "main")]
    root.setdefault("placements", []).append({"name": "huge", "bitmap": {"file": "huge.png", "w": 200, "h": 200},
                                              "from": 1, "to": 1})
    with open(os.path.join(p, "scene.json"), "w") as f:
        json.dump(scene, f)
    rc, out, mb = peak_mb(ctx, ["--pack", p, "--data-dir", ctx.data("picture"), "--mute", "--screenshot",
                                os.path.join(ctx.tmp, "picture.png")])
    check(rc == 0, "the start screen shows (exit %d):\n%s" % (rc, out[-500:]))
    check(mb < 400, "a 16384 x 16384 picture is not decoded (peak %.0f MB resident)" % mb)
    check("huge.png: 16384x16384 pixels is larger than 4096" in out, "the log names the picture and its size")


def case_pack_long_list(ctx):
    pack = ctx.real_pack()
    p = pack_copy(ctx, pack, "list")
    with open(os.path.join(p, "self_advert", "app_list.xml"), "w", encoding="utf-8") as f:
        f.write(app_list([("app %d" % i, "self_advert/logo/none.png") for i in range(5000)]))
    rc, out, secs = shot(ctx, p, ctx.data("list"), page=68, timeout=60)
    check(rc == 0 and secs < 20, "page 68 with 5,000 entries shows in %.1f s" % secs)
    check("more than 100 entries" in out, "the log says the rest are left out")


def list_not_a_file(make):
    def case(ctx):
        pack = ctx.real_pack()
        p = pack_copy(ctx, pack, "notafile")
        os.unlink(os.path.join(p, "self_advert", "app_list.xml"))
        make(os.path.join(p, "self_advert", "app_list.xml"))
        rc, out, secs = shot(ctx, p, ctx.data("naf"), page=68, timeout=30)
        check(rc == 0 and secs < 15, "page 68 shows, without a hang (exit %d, %.1f s)" % (rc, secs))
        check("IO Error: Unable to load xml file." in out, "the list's own log line")
    return case


case_list_folder = list_not_a_file(make_folder)
case_list_fifo = list_not_a_file(make_fifo)


def case_pack_self_placing(ctx):
    pack = ctx.real_pack()
    p = pack_copy(ctx, pack, "self")
    with open(os.path.join(p, "scene.json")) as f:
        scene = json.load(f)
    scene["symbols"]["AppIcon"]["placements"].append({"name": "again", "symbol": "AppIcon"})
    with open(os.path.join(p, "scene.json"), "w") as f:
        json.dump(scene, f)
    rc, out, secs = run(ctx, ["--pack", p, "--tour", os.path.join(ctx.tmp, "tour")], timeout=60)
    check(rc != 0 and secs < 20, "a symbol that places itself stops the tour at once (exit %d, %.1f s)" % (rc, secs))
    check("scene.json: symbol AppIcon: it places itself (AppIcon > AppIcon)" in out, "named: %s" % out[-300:])


# ------------------------------------------------------------------ the exit confirmation
def dialog_windows(env):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    return [line.split()[0] for line in tree.splitlines() if '"Confirmation"' in line]


def box_processes(app_pid):
    out = subprocess.run(["ps", "-eo", "pid,args"], capture_output=True, text=True).stdout
    return [l for l in out.splitlines() if "--message-box %d " % app_pid in l]


def wait_for(cond, secs):
    deadline = time.time() + secs
    while time.time() < deadline:
        if cond():
            return True
        time.sleep(0.1)
    return cond()


def case_dialog_ends_with_the_app(ctx):
    """The exit confirmation is up: SIGTERM ends the app and the box; kill -9 of the app closes the
    box too; meanwhile the app's loop goes on."""
    pack = ctx.real_pack()
    ctx.x()
    for how in (signal.SIGTERM, signal.SIGKILL):
        app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("dialog"), "--mute"])
        try:
            app.key("Escape")  # Back on the start screen asks whether to exit
            check(wait_for(lambda: dialog_windows(app.env), 5), "the confirmation is up")
            check(box_processes(app.proc.pid), "in a process of its own")
            app.proc.send_signal(how)
            check(wait_for(lambda: app.proc.poll() is not None, 3), "signal %d ends the app" % how)
            check(wait_for(lambda: not dialog_windows(app.env), 3), "and its box is gone (signal %d)" % how)
            check(wait_for(lambda: not box_processes(app.proc.pid), 3), "with its processes (signal %d)" % how)
        finally:
            app.stop()


CASES = {name[5:]: fn for name, fn in list(globals().items()) if name.startswith("case_")}


def main():
    name, dravilo, pack = sys.argv[1:4]
    if not os.access(dravilo, os.X_OK):
        print("skipped: no binary at", dravilo)
        return e2e.SKIP
    for tool in ("Xvfb", "xdotool", "xwininfo", "import", "convert"):
        if not shutil.which(tool):
            print("skipped:", tool, "missing")
            return e2e.SKIP
    ctx = e2e.script_ctx([None, HERE, dravilo, pack])
    return e2e.run_case(ctx, CASES[name])


if __name__ == "__main__":
    sys.exit(main())
