#!/usr/bin/env python3
"""`make run` on a machine without a display: the learner's build (the optimised app tree) renders
the tour of the book, every page and the contact sheet, through the same script `make run` runs.

    app_run.py DRAVILO PACK OUT

Exit 0: pass, 1: fail, 77: skipped (the app tree or the pack is not built).
"""
import glob
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from e2e import STAGE_H, STAGE_W, Fail, Picture, check, diff  # noqa: E402

PAGES = 68


def uniform(p):
    """True when a picture is one colour (nothing drawn)."""
    first = p.rgb[:3]
    return p.rgb == first * (p.w * p.h)


def main():
    dravilo, pack, out = sys.argv[1:4]
    if not os.path.exists(dravilo) or not os.path.exists(os.path.join(pack, "scene.json")):
        print("skipped: the app tree (make app) or the pack (make pack) is not built")
        return 77
    shutil.rmtree(out, ignore_errors=True)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    try:
        r = subprocess.run([os.path.join(ROOT, "tools", "run_app.sh"), dravilo, pack, out], capture_output=True,
                           text=True, env=env, timeout=300)
        print(r.stdout, r.stderr, sep="")
        check(r.returncode == 0, "the run without a display exits 0 (%d)" % r.returncode)
        check("No display" in r.stdout and os.path.abspath(out) in r.stdout, "it says it renders a tour, and where")
        pages = sorted(glob.glob(os.path.join(out, "page-*.png")))
        check(len(pages) == PAGES, "%d page pictures (%d)" % (PAGES, len(pages)))
        pics = [Picture.read(p) for p in pages]
        check(all((p.w, p.h) == (STAGE_W, STAGE_H) for p in pics), "every page is 750x1334")
        check(not any(uniform(p) for p in pics), "every page has something drawn on it")
        check(all(diff(a, b) > 0.5 for a, b in zip(pics, pics[1:])), "each page differs from the one before")
        sheet = Picture.read(os.path.join(out, "contact.png"))
        check(sheet.w >= 10 * STAGE_W // 5 and sheet.h >= 7 * STAGE_H // 5,
              "the contact sheet holds every page (%dx%d)" % (sheet.w, sheet.h))
    except Fail as e:
        print("FAIL:", e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
