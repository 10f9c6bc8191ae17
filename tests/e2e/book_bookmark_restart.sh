#!/bin/sh
# The real binary: bookmark a page with a click on the mark, quit, start again on the same data
# folder, turn to the page: its mark is red.
#   book_bookmark_restart.sh DRAVILO PACK      exit 0 pass, 1 fail, 77 skipped
DRAVILO=$1 PACK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$DRAVILO" ] || { echo "skipped: no binary at $DRAVILO"; exit 77; }
for t in python3 Xvfb xdotool import convert; do
  command -v "$t" >/dev/null 2>&1 || { echo "skipped: $t missing"; exit 77; }
done
exec python3 - "$HERE" "$DRAVILO" "$PACK" <<'PY'
import json, os, sys, time
sys.path.insert(0, sys.argv[1])
import e2e
from e2e import App, Ctx, Fail, Skip, check, need_book

ctx = e2e.script_ctx(sys.argv)
RED, GRAY = (0xc0, 0x39, 0x2b), (0x9e, 0x9e, 0x9e)
PAGE = 3  # two clicks on next

def centre(o):
    return o["x"] + o["width"] / 2, o["y"] + o["height"] / 2

def mark_colour(app, mark):
    """The colour at the middle of the mark's bar, in the window."""
    pic = app.shot()
    x, y = app.view().to_window(mark["x"] + mark["width"] / 2, mark["y"] + mark["height"] / 2 - 10)
    return pic.px(x, y)

def to_page(app, play, nxt):
    app.click(*centre(play))
    app.settle(1.5)
    for _ in range(PAGE - 1):
        app.click(*centre(nxt))
        time.sleep(0.3)
    time.sleep(1.0)

def run():
    pack = ctx.real_pack()
    play = need_book(ctx, pack)
    out = ctx.driver(pack, "tap mcPlay\nwait 200\nget btnNext\nget mcCon/mcBookMe/mcBookMark\n")
    nxt, mark = out[-2], out[-1]
    if "error" in nxt or "error" in mark:
        raise Skip("the book state has no btnNext or no bookmark mark")
    data = ctx.data("marks")
    ctx.x()
    app = App(ctx, ["--pack", pack, "--data-dir", data, "--mute"])
    try:
        to_page(app, play, nxt)
        check(e2e.close(mark_colour(app, mark), GRAY), "page %d shows the gray mark" % PAGE)
        app.click(*centre(mark))
        time.sleep(1.0)
        check(e2e.close(mark_colour(app, mark), RED), "a click on the mark turns it red")
    finally:
        app.stop()
    with open(os.path.join(data, "Dravilo_free.json")) as f:
        flags = json.load(f)["arrBookMe"]
    check(len(flags) == 69 and [i for i, v in enumerate(flags) if v] == [PAGE],
          "the store holds page %d's mark among 69 flags" % PAGE)
    app = App(ctx, ["--pack", pack, "--data-dir", data, "--mute"])
    try:
        to_page(app, play, nxt)
        check(e2e.close(mark_colour(app, mark), RED), "after a restart page %d's mark is red" % PAGE)
        app.click(*centre(nxt))
        time.sleep(1.0)
        check(e2e.close(mark_colour(app, mark), GRAY), "the next page's mark is gray")
    finally:
        app.stop()

sys.exit(e2e.run_case(ctx, lambda _ctx: run()))
PY
