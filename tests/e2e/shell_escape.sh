#!/bin/sh
# The real binary: Escape on a lesson page shows the chapter index, again the start screen, and a
# third time the exit confirmation; "NO!" (the dialog's Escape) leaves the app running.
#   shell_escape.sh DRAVILO PACK      exit 0 pass, 1 fail, 77 skipped
DRAVILO=$1 PACK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$DRAVILO" ] || { echo "skipped: no binary at $DRAVILO"; exit 77; }
for t in python3 Xvfb xdotool xwininfo import convert; do
  command -v "$t" >/dev/null 2>&1 || { echo "skipped: $t missing"; exit 77; }
done
exec python3 - "$HERE" "$DRAVILO" "$PACK" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
import e2e
from e2e import App, Ctx, Fail, Skip, check, need_book, window_matches_driver

ctx = e2e.script_ctx(sys.argv)

def centre(o):
    return o["x"] + o["width"] / 2, o["y"] + o["height"] / 2

def dialog_window(app):
    """The exit confirmation's window (a message box with its own X window), if one is up."""
    import subprocess
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=app.env, capture_output=True, text=True).stdout
    return [line.split()[0] for line in tree.splitlines() if '"Confirmation"' in line]

def run():
    pack = ctx.real_pack()
    play = need_book(ctx, pack)
    nxt = ctx.driver(pack, "tap mcPlay\nwait 200\nget btnNext\n")[-1]
    if "error" in nxt:
        raise Skip("the book state has no btnNext")
    ctx.x()
    app = App(ctx, ["--pack", pack, "--data-dir", ctx.data("escape"), "--mute"])
    try:
        # The window's own pictures of the start screen and the index are the references.
        start_pic = app.settle(1.0)
        app.click(*centre(play))
        index_pic = app.settle(2.0)
        check(e2e.diff(index_pic, start_pic) > 8, "a click on the play control shows the book")
        for _ in range(4):
            app.click(*centre(nxt))
            time.sleep(0.3)
        app.settle(1.0)
        window_matches_driver(ctx, app, app.shot(), pack, "tap mcPlay\nwait 1600\ngoto 5\nwait 1500\n",
                              "four taps on next show page 5", limit=12)
        page_pic = app.shot()
        check(e2e.diff(page_pic, index_pic) > 8, "page 5 is not the index")
        app.key("Escape")
        pic = app.settle(1.5)
        # The index now offers to continue at page 5: the driver's picture of the same walk.
        window_matches_driver(ctx, app, pic, pack, "tap mcPlay\nwait 1600\ngoto 5\nwait 300\nkey back\nwait 1500\n",
                              "Escape on a lesson page shows the chapter index", limit=12)
        check(e2e.diff(pic, page_pic) > 8, "page 5 is gone")
        app.key("Escape")
        pic = app.settle(1.0)
        check(e2e.diff(pic, start_pic) < 4, "a second Escape shows the start screen (mean difference %.2f)"
              % e2e.diff(pic, start_pic))
        check(not dialog_window(app), "no confirmation yet")
        app.key("Escape")
        deadline = time.time() + 5
        while not dialog_window(app) and time.time() < deadline:
            time.sleep(0.1)
        box = dialog_window(app)
        check(bool(box), "a third Escape asks whether to exit")
        check(app.proc.poll() is None, "the app is still running while it asks")
        app.xdo("key", "--window", box[0], "Escape")
        time.sleep(1.0)
        check(not dialog_window(app), "the dialog's Escape (NO!) closes it")
        check(app.proc.poll() is None, "NO! leaves the app running")
    finally:
        app.stop()

sys.exit(e2e.run_case(ctx, lambda _ctx: run()))
PY
