#!/usr/bin/env python3
"""Record and compare on the real binary, under Xvfb, with SDL's disk audio driver and the
microphone fed by --capture-file: a held microphone control records; on release the model item
and then the recording reach the device, and the panel shows the two waveforms.

    record_e2e.py DRAVILO PACK FIXTURE_WAV

Exit 0: pass, 1: fail, 77: skipped (binary, pack or display tools missing).
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402
from lessons_e2e import BYTES_PER_S, center, page_segment, rms  # noqa: E402

PAGE, ITEM = 12, "**/btnCon1/btn2"
MIC = (315, 1274)  # the microphone control's centre on the stage
HOLD_S = 1.0


def case_hold_and_compare(ctx, wav):
    pack = ctx.real_pack()
    (btn, track, mic), start, end, seg_s = page_segment(ctx, pack, PAGE, ITEM, "get **/mcMic\n", answers=1,
                                                         missing="page %d has no %s or no microphone control")
    ctx.x()
    raw = os.path.join(ctx.tmp, "record.raw")
    app = e2e.App(ctx, ["--pack", pack, "--data-dir", ctx.data("record"), "--page", str(PAGE),
                        "--capture-file", wav], audio_file=raw)
    try:
        app.settle(2.0)
        app.click(*center(btn))
        time.sleep(0.3)
        before = app.shot()
        # Hold the microphone: the segment stops, nothing sounds while the learner speaks.
        x, y = app.view().to_window(*MIC)
        app.xdo("mousemove", "--window", app.wid, str(int(round(x))), str(int(round(y))), "mousedown", "1")
        time.sleep(0.2)
        held_from = e2e.disk_size(raw)
        time.sleep(HOLD_S - 0.2)
        e2e.check(e2e.disk_peak(raw, held_from) == 0, "silence while the microphone is held")
        app.xdo("mouseup", "1")
        released = e2e.disk_size(raw)
        time.sleep(seg_s + 0.4 + HOLD_S + 0.6)
        seg = int(seg_s * BYTES_PER_S)
        model = rms(raw, released, released + seg)
        gap = int(0.4 * BYTES_PER_S)
        learner = rms(raw, released + seg + gap, released + seg + gap + int(HOLD_S * BYTES_PER_S))
        print("RMS: model %.4f over %.2f s, recording %.4f over %.1f s" % (model, seg_s, learner, HOLD_S))
        e2e.check(model > 0.003, "the model item is heard first (RMS %.4f)" % model)
        e2e.check(learner > 0.003, "then the recording from the capture file (RMS %.4f)" % learner)
        pic = app.settle(0.3)
        pic.save(os.path.join(ctx.tmp, "panel.png"))
        v = app.view()
        x0, y0, x1, y1 = [int(round(c)) for c in v.rect(60, 700, 630, 450)]
        tot, n = 0, 0
        for yy in range(y0, y1, 3):
            for xx in range(x0, x1, 3):
                a, b = pic.px(xx, yy), before.px(xx, yy)
                tot += sum(abs(a[k] - b[k]) for k in range(3))
                n += 3
        d = tot / max(n, 1)
        e2e.check(d > 8, "the panel with the waveforms is shown (mean difference %.2f)" % d)
        # Back closes the panel; the page stays.
        app.key("Escape")
        time.sleep(0.5)
        e2e.check(app.proc.poll() is None, "Back closed the panel, not the app")
    finally:
        app.stop()


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    dravilo, pack, wav = sys.argv[1:]
    ctx = e2e.window_ctx(dravilo, pack, os.path.join(HERE, "fixture"))
    if ctx is None:
        return e2e.SKIP
    return e2e.run_case(ctx, lambda c: case_hold_and_compare(c, wav))


if __name__ == "__main__":
    sys.exit(main())
