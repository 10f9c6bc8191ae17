#!/usr/bin/env python3
"""End-to-end checks of the lessons and the game on the real binary, under Xvfb, with SDL's disk
audio driver: what the device receives is listened to through numbers (sox stat).

    lessons_e2e.py CASE DRAVILO PACK

Exit 0: pass, 1: fail, 77: skipped (binary, pack or display tools missing).
Uses the X server, window and picture helpers of e2e.py beside it.
"""
import json
import os
import subprocess
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402

RATE, CHANNELS, BYTES_PER_S = e2e.RATE, e2e.CHANNELS, e2e.BYTES_PER_S
FPS = 24


def sox_stat(raw, start, end):
    """sox stat of the device output between two byte offsets: {"RMS amplitude": …, …}."""
    start -= start % 4
    end -= end % 4
    with open(raw, "rb") as f:
        f.seek(start)
        data = f.read(max(0, end - start))
    if not data:
        return {"RMS amplitude": 0.0, "Maximum amplitude": 0.0}
    r = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c", str(CHANNELS), "-",
                        "-n", "stat"], input=data, capture_output=True)
    out = {}
    for line in r.stderr.decode(errors="replace").splitlines():
        if ":" in line:
            k, v = line.split(":", 1)
            try:
                out[" ".join(k.split())] = float(v.split()[0])
            except (ValueError, IndexError):
                pass
    return out


def rms(raw, start, end):
    return sox_stat(raw, start, end).get("RMS amplitude", 0.0)


def wait_silence(raw, limit=25):
    """Waits until the device has had half a second of silence; returns the byte offset."""
    deadline = time.time() + limit
    while time.time() < deadline:
        size = e2e.disk_size(raw)
        time.sleep(0.5)
        if e2e.disk_size(raw) > size and e2e.disk_peak(raw, size) == 0:
            return e2e.disk_size(raw)
    raise e2e.Fail("the device never fell silent")


def center(o):
    return o["x"] + o["width"] / 2, o["y"] + o["height"] / 2


def segment_frames(pack, track, label):
    with open(os.path.join(pack, "scene.json"), encoding="utf-8") as f:
        sym = json.load(f)["symbols"][track]
    start = sym["labels"][label]
    ends = sorted(int(k) for k, a in sym["actions"].items() if a in ("segmentEnd", "finalHold") and int(k) >= start)
    return start, ends[0]


def page_segment(ctx, pack, page, button, more="", answers=0, missing="page %d has no %s yet"):
    """Button `button` on `page` as the driver finds it: the answers of its `get`, of the page's
    sound track and of the `answers` that the lines of `more` give; and the button's segment on
    the track: its first and end frame and its length in seconds. Skipped when it is missing."""
    r = ctx.driver(pack, "tap mcPlay\nwait 1600\ngoto %d\nwait 300\nget %s\nget mcCon/mcSound1\n%s"
                   % (page, button, more))
    if len(r) < 2 + answers or any("error" in x for x in r):
        raise e2e.Skip((missing % (page, button)) + ": %s" % r)
    start, end = segment_frames(pack, r[1]["symbol"], "_2")
    return r, start, end, (end - start) / FPS


def case_tap_repeat(ctx):
    """A tapped syllable's segment reaches the device, and repeats while looping is on."""
    pack = ctx.real_pack()
    page, button = 12, "**/btnCon1/btn2"
    (btn, track, pause, state), start, end, seg_s = page_segment(
        ctx, pack, page, button, "tap %s\nwait 100\nget btnPause\nstate\n" % button, answers=2)
    if not state.get("streams"):
        raise e2e.Skip("the tap plays nothing in the driver yet")
    ctx.x()
    raw = os.path.join(ctx.tmp, "tap.raw")
    app = e2e.App(ctx, ["--pack", pack, "--data-dir", ctx.data("tap"), "--page", str(page)], audio_file=raw)
    try:
        app.settle(2.0)
        mark = wait_silence(raw)
        e2e.check(e2e.disk_peak(raw, mark - BYTES_PER_S // 4, mark) == 0, "silence before the tap")
        app.click(*center(btn))
        seg = int(seg_s * BYTES_PER_S)
        time.sleep(3 * seg_s + 0.5)
        first, second, third = (rms(raw, mark + k * seg, mark + (k + 1) * seg) for k in range(3))
        print("RMS of the three passes: %.4f %.4f %.4f (segment %.2f s)" % (first, second, third, seg_s))
        e2e.check(first > 0.003, "the segment is heard (RMS %.4f)" % first)
        e2e.check(second > 0.003 and third > 0.003, "it repeats while looping is on (RMS %.4f, %.4f)" % (second, third))
        e2e.check(abs(second - first) < 0.35 * first, "the repeat is the same segment again (RMS %.4f vs %.4f)"
                  % (second, first))
        # The pause button stops it for good.
        app.click(*center(pause))
        time.sleep(0.4)
        after = e2e.disk_size(raw)
        time.sleep(max(1.5, seg_s))
        e2e.check(e2e.disk_peak(raw, after) == 0, "silence after the pause button")
    finally:
        app.stop()


def heard_span(raw, start, limit_s):
    """Seconds from the first to the end of the last 20-ms block that is not silent, in what the
    device received from byte `start` on (limit_s seconds at most)."""
    with open(raw, "rb") as f:
        f.seek(start - start % 2)
        data = f.read(int(limit_s * BYTES_PER_S))
    block = BYTES_PER_S // 50 // 2 * 2
    first = last = None
    for i in range(0, len(data) - block + 1, block):
        n = block // 2
        if max(abs(v) for v in struct.unpack("<%dh" % n, data[i:i + block])) > 300:
            first = i if first is None else first
            last = i + block
    return 0.0 if first is None else (last - first) / BYTES_PER_S


def case_tap_slowed(ctx):
    """At the learner's 0.75x, a tapped segment reaches the device 4/3 as long as at 1x."""
    pack = ctx.real_pack()
    page, button = 12, "**/btnCon1/btn2"
    (btn, track, loop), start, end, seg_s = page_segment(ctx, pack, page, button, "get mcLoop\n", answers=1)
    ctx.x()
    spans = {}
    for speed in ("1", "0.75"):
        raw = os.path.join(ctx.tmp, "slowed-%s.raw" % speed)
        app = e2e.App(ctx, ["--pack", pack, "--data-dir", ctx.data("slowed" + speed), "--page", str(page),
                            "--setting", "speed=" + speed], audio_file=raw)
        try:
            app.settle(2.0)
            app.click(*center(loop))  # looping off: one pass to measure
            mark = wait_silence(raw)
            app.click(*center(btn))
            time.sleep(seg_s / float(speed) + 1.0)
            spans[speed] = heard_span(raw, mark, seg_s / float(speed) + 1.0)
        finally:
            app.stop()
    print("heard: %.3f s at 1x, %.3f s at 0.75x (segment %.2f s)" % (spans["1"], spans["0.75"], seg_s))
    e2e.check(spans["1"] > 0.2, "the segment is heard at 1x (%.2f s)" % spans["1"])
    ratio = spans["0.75"] / spans["1"]
    e2e.check(abs(ratio - 4 / 3) < 0.1, "at 0.75x it is heard 4/3 as long (%.3f times)" % ratio)


def sounding_spans(raw, start, limit_s):
    """The spans (seconds from byte `start`) of sound the device received, in 20-ms blocks, at
    most limit_s seconds of it; silences under 100 ms are part of the sound around them."""
    with open(raw, "rb") as f:
        f.seek(start - start % 2)
        data = f.read(int(limit_s * BYTES_PER_S))
    block = BYTES_PER_S // 50 // 2 * 2
    spans = []
    for i in range(0, len(data) - block + 1, block):
        n = block // 2
        if max(abs(v) for v in struct.unpack("<%dh" % n, data[i:i + block])) <= 300:
            continue
        t0, t1 = i / BYTES_PER_S, (i + block) / BYTES_PER_S
        if spans and t0 - spans[-1][1] < 0.1:
            spans[-1][1] = t1
        else:
            spans.append([t0, t1])
    return spans


def case_repeat_gap(ctx):
    """With the learner's pause of 2 s, a looping segment falls silent for 2 s before it repeats."""
    pack = ctx.real_pack()
    page, button = 12, "**/btnCon1/btn2"
    (btn, track), start, end, seg_s = page_segment(ctx, pack, page, button)
    ctx.x()
    raw = os.path.join(ctx.tmp, "gap.raw")
    app = e2e.App(ctx, ["--pack", pack, "--data-dir", ctx.data("gap"), "--page", str(page),
                        "--setting", "repeatGap=2000"], audio_file=raw)
    try:
        app.settle(2.0)
        mark = wait_silence(raw)
        app.click(*center(btn))
        time.sleep(2 * seg_s + 2.0 + 1.0)
        spans = sounding_spans(raw, mark, 2 * seg_s + 3.0)
    finally:
        app.stop()
    print("sound spans (s): %s (segment %.2f s)" % ([[round(a, 2), round(b, 2)] for a, b in spans], seg_s))
    e2e.check(len(spans) >= 2, "the segment is heard, then heard again (%d spans)" % len(spans))
    # The longest silence is the pause; the segment's own silence at its ends adds a little.
    pause = max(b[0] - a[1] for a, b in zip(spans, spans[1:]))
    e2e.check(1.9 <= pause <= 2.7, "between the passes the device is silent for the 2 s pause (%.2f s)" % pause)
    # The second pass starts the segment's length and the pause after the first.
    second = next((sp[0] for sp in spans if sp[0] > spans[0][0] + seg_s), None)
    took = None if second is None else second - spans[0][0]
    e2e.check(took is not None and seg_s + 1.9 <= took <= seg_s + 2.4,
              "the repeat starts %.2f s after the first pass, its length and the pause after (%s s)"
              % (seg_s + 2.0, took and round(took, 2)))


def panel_difference(ctx, app, pic, pack, script, panel):
    """Mean difference per channel, inside the panel's area, between the window's picture and
    the driver's stage after the script."""
    shot = os.path.join(ctx.tmp, "ref.png")
    ctx.driver(pack, script + "shot %s\n" % shot)
    v = app.view()
    x0, y0, x1, y1 = [int(round(c)) for c in v.rect(0, 0, e2e.STAGE_W, e2e.STAGE_H)]
    ref = e2e.Picture.read(subprocess.run(["convert", shot, "-resize", "%dx%d!" % (x1 - x0, y1 - y0), "-depth", "8",
                                           "ppm:-"], check=True, capture_output=True).stdout)
    px0, py0, px1, py1 = [int(round(c)) for c in v.rect(panel["x"], panel["y"], panel["width"], panel["height"])]
    tot, n = 0, 0
    for y in range(py0, py1, 2):
        for x in range(px0, px1, 2):
            a, b = pic.px(x, y), ref.px(x - x0, y - y0)
            tot += sum(abs(a[k] - b[k]) for k in range(3))
            n += 3
    return tot / max(n, 1)


def driver_win(ctx, pack, page):
    """A driver script that wins level one; the driver's deal is the same on every run."""
    base = "tap mcPlay\nwait 1600\ngoto %d\nwait 300\ntap **/mcMatchGame/btn1\nwait 800\n" % page

    def turns(ts):
        return "".join("tap **/mcMatchGame/tile%d\nwait 400\ntap **/mcMatchGame/tile%d\nwait 3200\n" % t for t in ts)

    for first, rest in (((1, 2), (3, 4)), ((1, 3), (2, 4)), ((1, 4), (2, 3))):
        r = ctx.driver(pack, base + turns([first]) + "get **/mcMatchGame/tile1\n")
        if r and "error" in r[-1]:
            script = base + turns([first, rest]) + "wait 500\n"
            r = ctx.driver(pack, script + "get **/mcMatchGame/mcWin\n")
            e2e.check(r and r[-1].get("visible") is True, "the driver wins level one too")
            return script
    raise e2e.Fail("no pair for the first card in the driver")


def case_game_level_one(ctx):
    """Level one of the matching game played to the win panel by clicking."""
    pack = ctx.real_pack()
    page = 8
    r = ctx.driver(pack, "tap mcPlay\nwait 1600\ngoto %d\nwait 300\nget **/mcMatchGame/btn1\n"
                         "tap **/mcMatchGame/btn1\nwait 800\n" % page +
                   "".join("get **/mcMatchGame/tile%d\n" % k for k in range(1, 5)) + "get **/mcMatchGame/mcWin\n")
    if len(r) != 6 or any("error" in x for x in r):
        raise e2e.Skip("the game page lacks its menu or board: %s" % r)
    level1, tiles, win = r[0], r[1:5], r[5]
    ctx.x()
    raw = os.path.join(ctx.tmp, "game.raw")
    app = e2e.App(ctx, ["--pack", pack, "--data-dir", ctx.data("game"), "--page", str(page)], audio_file=raw)
    try:
        app.settle(1.5)
        app.click(*center(level1))
        board = app.settle(1.2)
        view = app.view()

        def card_there(pic, k):
            x, y = view.to_window(*center(tiles[k]))
            return e2e.close(pic.px(x, y), board.px(x, y), 30)

        def turn(a, b):
            app.click(*center(tiles[a]))
            time.sleep(0.8)
            app.click(*center(tiles[b]))
            time.sleep(0.8 + 1.0 + 1.4)
            pic = app.shot()
            return not card_there(pic, a) and not card_there(pic, b)

        e2e.check(all(card_there(board, k) for k in range(4)), "four cards are dealt")
        # Which places pair up is the deal's secret: at most three turns find out.
        if turn(0, 1):
            left = (2, 3)
        elif turn(0, 2):
            left = (1, 3)
        else:
            e2e.check(turn(0, 3), "the first card pairs with one of the others")
            left = (1, 2)
        before_win = e2e.disk_size(raw)
        e2e.check(turn(*left), "the last pair goes")
        pic = app.settle(0.5)
        if os.environ.get("LESSONS_E2E_KEEP"):
            app.shot(os.path.join(os.environ["LESSONS_E2E_KEEP"], "won_window.ppm"))
        peak = e2e.disk_peak(raw, before_win)
        e2e.check(peak > 500, "the congratulation is heard (peak %d)" % peak)
        # The same game won in the driver shows the win panel; the window must look the same.
        won = driver_win(ctx, pack, page)
        d_won = panel_difference(ctx, app, pic, pack, won, win)
        d_board = panel_difference(ctx, app, board, pack, won, win)
        e2e.check(d_won < 6, "the window shows the win panel as the driver does (mean difference %.2f)" % d_won)
        e2e.check(d_board > 3 * d_won, "and the board did not (mean difference %.2f)" % d_board)
    finally:
        app.stop()


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    case, dravilo, pack = sys.argv[1:]
    ctx = e2e.window_ctx(dravilo, pack, os.path.join(HERE, "fixture"))
    if ctx is None:
        return e2e.SKIP
    cases = {"tap_repeat": case_tap_repeat, "tap_slowed": case_tap_slowed, "repeat_gap": case_repeat_gap,
             "game_level_one": case_game_level_one}
    return e2e.run_case(ctx, cases[case])


if __name__ == "__main__":
    sys.exit(main())
