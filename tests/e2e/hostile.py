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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "bench"))
from soak_window import rss_mb  # noqa: E402


def run(ctx, args, env=None, timeout=60, display=True, prefix=()):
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
    p = subprocess.Popen(list(prefix) + [ctx.dravilo] + args, env=e, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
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
    """A copy of the pack whose top entries are links to the real one, self_advert a real folder;
    audio a real folder of links to the real files."""
    pack = os.path.abspath(pack)
    d = os.path.join(ctx.tmp, "pack-" + name)
    os.makedirs(d)
    for entry in os.listdir(pack):
        if entry not in ("self_advert", "scene.json", "fonts", "audio"):
            os.symlink(os.path.join(pack, entry), os.path.join(d, entry))
    os.makedirs(os.path.join(d, "audio"))
    for f in os.listdir(os.path.join(pack, "audio")):
        os.symlink(os.path.join(pack, "audio", f), os.path.join(d, "audio", f))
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


# ------------------------------------------------------------------ what stands at a temporary's name
def tmp_case(store):
    """A FIFO where the store's temporary file goes: the first save (the store's own, the
    reminder's, the rate prompt's) went into it and waited for a reader for ever."""
    def case(ctx):
        pack = ctx.real_pack()
        data = ctx.data("tmp")
        tmp = os.path.join(data, store + ".tmp")
        os.mkfifo(tmp)
        rc, out, secs = shot(ctx, pack, data, page=5, timeout=30)
        check(rc == 0 and secs < 15, "the app starts, saves and ends (exit %d after %.1f s):\n%s" % (rc, secs, out[-500:]))
        check(os.path.isfile(os.path.join(data, store)), store + " is written")
        check(not os.path.lexists(tmp), "and nothing is left at " + store + ".tmp")
        # The window on a fresh folder with the FIFO: it saves, runs on, and SIGTERM ends it.
        fresh = ctx.data("tmp-window")
        tmp = os.path.join(fresh, store + ".tmp")
        os.mkfifo(tmp)
        app = App(ctx, ["--pack", pack, "--data-dir", fresh, "--mute", "--page", "5"])
        try:
            time.sleep(2.5)
            check(app.proc.poll() is None and os.path.isfile(os.path.join(fresh, store)) and not os.path.lexists(tmp),
                  "the window saves past the FIFO and runs on")
            ends_on_sigterm(app, "after the save")
        finally:
            app.stop()
    return case


case_tmp_fifo_store = tmp_case("Dravilo_free.json")
case_tmp_fifo_notifications = tmp_case("notifications.json")
case_tmp_fifo_rate_prompt = tmp_case("rate_prompt.json")


def marks_json(pages):
    return [p in pages for p in range(69)]


def case_store_leftover_tmp(ctx):
    """What a kill -9 in the middle of a write leaves: the temporary file goes at the next start,
    and the store is as it was."""
    pack = ctx.real_pack()
    data = ctx.data("leftover")
    with open(os.path.join(data, "Dravilo_free.json"), "w") as f:
        json.dump({"arrBookMe": marks_json({5})}, f)
    with open(os.path.join(data, "Dravilo_free.json.tmp"), "w") as f:
        f.write('{"arrBookMe": [false, tr')
    rc, out, secs = shot(ctx, pack, data, page=5, timeout=30)
    check(rc == 0, "the app runs (exit %d):\n%s" % (rc, out[-400:]))
    check(not os.path.lexists(os.path.join(data, "Dravilo_free.json.tmp")), "the leftover temporary file is gone")
    with open(os.path.join(data, "Dravilo_free.json")) as f:
        check(json.load(f)["arrBookMe"] == marks_json({5}), "and the store keeps its mark")


def case_store_unreadable(ctx):
    """A store the app may not read (another user's, mode 0600): the learner is told, the marks
    made stay for the run, and the file is never replaced."""
    pack = ctx.real_pack()
    data = ctx.data("unreadable")
    store = os.path.join(data, "Dravilo_free.json")
    with open(store, "w") as f:
        json.dump({"arrBookMe": marks_json({5})}, f)
    os.chmod(store, 0o600)
    prefix = []
    if os.geteuid() == 0:
        # Root reads everything: the app runs as nobody, the store stays root's.
        if not shutil.which("setpriv"):
            raise Skip("setpriv missing: cannot run as another user")
        os.chmod(ctx.tmp, 0o755)
        os.chown(data, 65534, 65534)
        prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        probe = subprocess.run(prefix + ["test", "-r", os.path.join(pack, "scene.json")])
        if probe.returncode != 0:
            raise Skip("the pack cannot be read as nobody")
    else:
        os.chmod(store, 0)
    with open(store, "rb") as f:
        before = f.read()
    script = "tap mcPlay\nwait 200\nget mcReadNotice/txtNotice\ngoto 7\nwait 600\ntap mcCon/mcBookMe/mcBookMark\nwait 600\nstate\n"
    r = subprocess.run(prefix + [ctx.dravilo, "--headless", "--script", "-", "--pack", pack, "--data-dir", data],
                       input=script, capture_output=True, text=True, timeout=60)
    answers = [json.loads(l) for l in r.stdout.splitlines() if l.strip()]
    check(r.returncode == 0 and len(answers) == 2, "the app runs: %s %s" % (answers, r.stderr[-300:]))
    check(answers[0].get("text") == "आपके बुकमार्क और प्रगति पढ़े नहीं जा सके", "the learner is told: %s" % answers[0])
    check(answers[1]["bookmarks"] == [7], "the mark made stays for the run (%s)" % answers[1]["bookmarks"])
    with open(store, "rb") as f:
        check(f.read() == before, "the store is byte for byte as it was")
    beside = [f for f in os.listdir(data) if f.startswith("Dravilo_free") and f != "Dravilo_free.json"]
    check(not beside, "nothing put aside or left beside it: %s" % beside)
    check("cannot read" in r.stderr, "the log says so: %s" % r.stderr[-300:])


def case_notifications_wrong_types(ctx):
    """A pending reminder whose fields are of the wrong type: a default for each and a log line,
    and the app starts."""
    pack = ctx.real_pack()
    data = ctx.data("notes")
    with open(os.path.join(data, "notifications.json"), "w") as f:
        json.dump([{"id": 6543, "due": "soon", "title": 5}, {"id": "x", "due": 5, "title": 5, "message": []}], f)
    rc, out, secs = shot(ctx, pack, data, timeout=30)
    check(rc == 0 and secs < 15, "the app starts (exit %d, %.1f s):\n%s" % (rc, secs, out[-500:]))
    check("has no due time" in out and "is no text" in out, "the log names the fields: %s" % out[-500:])


# ------------------------------------------------------------------ files that never end or never come
def case_font_fifo(ctx):
    """A FIFO as the pack's Hindi font: the tour draws with the system's, at once."""
    pack = ctx.real_pack()
    p = pack_copy(ctx, pack, "fontfifo")
    fonts = os.path.join(p, "fonts")
    hindi = [f for f in os.listdir(fonts) if "Devanagari" in f]
    if not hindi:
        raise Skip("the pack has no Devanagari font")
    os.unlink(os.path.join(fonts, hindi[0]))
    os.mkfifo(os.path.join(fonts, hindi[0]))
    rc, out, secs = run(ctx, ["--pack", p, "--tour", os.path.join(ctx.tmp, "tour")], timeout=90, display=False)
    check(rc == 0, "the tour ends (exit %d after %.1f s):\n%s" % (rc, secs, out[-500:]))
    check("it is a FIFO" in out and "instead" in out, "the log says the font was a FIFO: %s" % out[-400:])


def ends_on_sigterm(app, what):
    t0 = time.time()
    app.proc.send_signal(signal.SIGTERM)
    ended = wait_for(lambda: app.proc.poll() is not None, 3)
    secs = time.time() - t0
    check(ended and secs <= 1.0, "SIGTERM ends the app within a second %s (%.2f s)" % (what, secs))


def sound_case(make):
    """A sound file of the pack that is a FIFO or a device: the sounds decoded behind the first
    frame refuse it at once, the memory stays small, and SIGTERM ends the window."""
    def case(ctx):
        pack = ctx.real_pack()
        p = pack_copy(ctx, pack, "sound")
        with open(os.path.join(p, "scene.json")) as f:
            sounds = json.load(f)["sounds"]
        # The shortest sound: the first decoded behind the first frame.
        victim = min(sounds, key=lambda n: sounds[n]["ms"])
        file = os.path.join(p, sounds[victim]["file"])
        os.unlink(file)
        make(file)
        ctx.x()
        app = App(ctx, ["--pack", p, "--data-dir", ctx.data("sound")])
        try:
            time.sleep(4)  # the sounds are decoded behind the first frame
            mb = rss_mb(app.proc.pid)
            check(app.proc.poll() is None and mb < 400, "the window runs on in %.0f MB" % mb)
            ends_on_sigterm(app, "with the sound refused")
            out = app.output()
            check(("cannot play the sound " + victim) in out, "the log names it: %s" % out[-400:])
        finally:
            app.stop()
    return case


case_sound_fifo = sound_case(make_fifo)
case_sound_devzero = sound_case(make_dev_zero)


def capture_file_case(make):
    """The microphone's file is a device, a FIFO or a huge WAV: refused at once with its reason;
    the app starts in little memory."""
    def case(ctx):
        pack = ctx.real_pack()
        f = make(ctx)
        rc, out, mb = peak_mb(ctx, ["--pack", pack, "--data-dir", ctx.data("capture"), "--mute", "--capture-file", f,
                                    "--screenshot", os.path.join(ctx.tmp, "capture.png")], timeout=30)
        check(rc == 0, "the app starts (exit %d):\n%s" % (rc, out[-400:]))
        check(mb < 400, "in %.0f MB" % mb)
        check("--capture-file: cannot use " + f in out, "with the file refused: %s" % out[-400:])
    return case


def huge_wav(ctx):
    f = os.path.join(ctx.tmp, "huge.wav")
    with open(f, "wb") as out:
        out.write(b"RIFF\xff\xff\xff\xffWAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\x3e\x00\x00\x00\x7d\x00\x00"
                  b"\x02\x00\x10\x00data\xff\xff\xff\xff")
        out.truncate(1200 << 20)  # sparse
    return f


def fifo_wav(ctx):
    f = os.path.join(ctx.tmp, "fifo.wav")
    os.mkfifo(f)
    return f


case_capture_file_dev_zero = capture_file_case(lambda ctx: "/dev/zero")
case_capture_file_dev_urandom = capture_file_case(lambda ctx: "/dev/urandom")
case_capture_file_fifo = capture_file_case(fifo_wav)
case_capture_file_huge = capture_file_case(huge_wav)


def case_capture_device_hangs(ctx):
    """A capture device whose open does not return (SDL's disk driver reading a FIFO nobody
    writes): with the microphone held, input still goes through, and SIGTERM ends the app."""
    pack = ctx.real_pack()
    item = ctx.driver(pack, "tap mcPlay\nwait 1600\ngoto 12\nwait 300\nget **/btnCon1/btn2\n", data="probe")
    if len(item) != 1 or "error" in item[0]:
        raise Skip("page 12 has no item to record after: %s" % item)
    ctx.x()
    fifo = os.path.join(ctx.tmp, "mic.raw")
    os.mkfifo(fifo)
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("mic"), "--page", "12"],
              audio_file=os.path.join(ctx.tmp, "out.raw"), extra_env={"SDL_DISKAUDIOFILEIN": fifo})
    try:
        app.settle(2.0)
        app.click(item[0]["x"] + item[0]["width"] / 2, item[0]["y"] + item[0]["height"] / 2)  # the model to record after
        time.sleep(0.3)
        x, y = app.view().to_window(315, 1274)
        app.xdo("mousemove", "--window", app.wid, str(int(round(x))), str(int(round(y))), "mousedown", "1")
        time.sleep(0.5)
        before = len(e2e.pointer_events(app.output()))
        for k in ("F10", "F3"):  # Menu and Search: keys the loop traces
            app.xdo("key", "--window", app.wid, k)
            time.sleep(0.15)
        time.sleep(0.3)
        after = len(e2e.pointer_events(app.output()))
        check(after >= before + 2, "input goes on while the device opens (%d events, then %d):\n%s" % (before, after, app.output()[-600:]))
        app.xdo("mouseup", "1")
        time.sleep(0.3)
        ends_on_sigterm(app, "with the device still opening")
    finally:
        app.stop()
        try:  # the open that hung ends once someone writes
            fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            os.close(fd)
        except OSError:
            pass


def case_list_malformed(ctx):
    """An unescaped & after a 900 KB attribute in the other-apps list: page 68 opens, in the
    window and in the tour, with the entries before the fault."""
    pack = ctx.real_pack()
    p = pack_copy(ctx, pack, "malformed")
    text = app_list([("one", "self_advert/logo/none.png")])
    text = text.replace("</root>", '<app title="%s" & type="free" logo="x"></app></root>' % ("a" * 900 * 1024))
    with open(os.path.join(p, "self_advert", "app_list.xml"), "w", encoding="utf-8") as f:
        f.write(text)
    rc, out, secs = shot(ctx, p, ctx.data("malformed"), page=68, timeout=60)
    check(rc == 0 and secs < 20, "page 68 shows in the window (exit %d, %.1f s):\n%s" % (rc, secs, out[-300:]))
    check("not well-formed" in out, "the log says where the list breaks")
    rc, out, secs = run(ctx, ["--pack", p, "--tour", os.path.join(ctx.tmp, "tour")], timeout=90, display=False)
    check(rc == 0, "and in the tour (exit %d, %.1f s):\n%s" % (rc, secs, out[-300:]))


# ------------------------------------------------------------------ two copies on one data folder
def case_two_copies(ctx):
    """Two copies of the app on one data folder (the driver twice, as two windows are), through
    a table of interleaved changes: after each step, each copy's next screen shows every change
    made so far by either, and a third copy started afresh finds them all."""
    import two_copies  # noqa: E402
    pack = ctx.real_pack()
    data = ctx.data("two")
    mark = "tap " + two_copies.MARK
    # (copy, lines, marks, speed, repeatGap, items heard) after the step
    steps = [
        ("A", ["goto 3", "wait 600", mark, "wait 600"], [3], 1, 0, 0),
        ("A", ["setting speed 0.5"], [3], 0.5, 0, 0),
        ("B", ["goto 5", "wait 600", mark, "wait 600"], [3, 5], 0.5, 0, 0),
        ("B", ["setting repeatGap 1000"], [3, 5], 0.5, 1000, 0),
        ("A", ["goto 11", "wait 100", "tap **/mcBtnCon/btn1", "wait 100"], [3, 5], 0.5, 1000, 1),
        ("B", ["goto 11", "wait 100", "tap **/mcBtnCon/btn2", "wait 100"], [3, 5], 0.5, 1000, 2),
        ("B", ["goto 3", "wait 600", mark, "wait 600"], [5], 0.5, 1000, 2),
        ("A", ["goto 68", "wait 600", mark, "wait 600"], [5, 68], 0.5, 1000, 2),
        ("A", ["setting repeatGap item"], [5, 68], 0.5, "item", 2),
        ("B", ["setting speed 0.75"], [5, 68], 0.75, "item", 2),
    ]
    copies = {n: two_copies.Copy(ctx.dravilo, pack, data, n) for n in "AB"}
    try:
        for i, (who, lines, marks, speed, gap, heard) in enumerate(steps):
            copies[who].run(*lines)
            for name, c in copies.items():
                got = two_copies.seen(c)
                check(sorted(got["marks"]) == marks and got["speed"] == speed and got["repeatGap"] == gap
                      and got["heard"] == heard,
                      "step %d (%s %s): %s's next screen shows it all: %s" % (i + 1, who, lines[-2:], name, got))
        for c in copies.values():
            c.close()
        third = two_copies.Copy(ctx.dravilo, pack, data, "C")
        got = two_copies.seen(third)
        third.close()
        check(sorted(got["marks"]) == [5, 68] and got["heard"] == 2 and got["speed"] == 0.75 and got["repeatGap"] == "item",
              "a copy started afresh finds every change: %s" % got)
        check(sorted(f for f in os.listdir(data) if f.startswith("Dravilo_free")) == ["Dravilo_free.json"],
              "and nothing left beside the store: %s" % os.listdir(data))
    finally:
        for c in copies.values():
            if c.p.poll() is None:
                c.p.kill()


def case_two_windows(ctx):
    """Two windows on one data folder, each marking its own pages with clicks, then turning a
    page and marking that too: all four marks are kept."""
    pack = ctx.real_pack()
    data = ctx.data("windows")
    mark = ctx.driver(pack, "tap mcPlay\nwait 1600\nget mcCon/mcBookMe/mcBookMark\nget btnNext\n", data="probe")
    if len(mark) < 2 or any("error" in m for m in mark):
        raise Skip("no bookmark mark or next button: %s" % mark)
    at = lambda o: (o["x"] + o["width"] / 2, o["y"] + o["height"] / 2)  # noqa: E731
    ctx.x()
    a = App(ctx, ["--pack", pack, "--data-dir", data, "--mute", "--page", "3"])
    try:
        b = App(ctx, ["--pack", pack, "--data-dir", data, "--mute", "--page", "5"])
        try:
            a.settle(2.5)
            # Both windows bear the app's name: the second is the one that is not the first's.
            check(wait_for(lambda: len([w for w in b.xdo("search", "--name", "^Dravilo$", check=False).split()
                                        if w != a.wid]) == 1, 10), "a second window is up")
            b.wid = [w for w in b.xdo("search", "--name", "^Dravilo$").split() if w != a.wid][0]
            b.settle(1.0)
            # Side by side, so that each click reaches its own window.
            check(wait_for(lambda: b.xdo_ok("windowmove", "--sync", b.wid, "640", "0") and
                           "Position: 640," in b.xdo("getwindowgeometry", b.wid), 5), "the windows stand side by side")
            b.settle(0.5)
            for app in (a, b):
                app.click(*at(mark[0]))
                time.sleep(0.8)
            for app in (a, b):
                app.click(*at(mark[1]))  # next page: a new screen
                time.sleep(0.8)
                app.click(*at(mark[0]))
                time.sleep(0.8)
        finally:
            b.stop()
    finally:
        a.stop()
    st = ctx.driver(pack, "tap mcPlay\nwait 200\nstate\n", data="windows")[-1]
    check(st["bookmarks"] == [3, 4, 5, 6], "every window's marks are kept: %s" % st["bookmarks"])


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
