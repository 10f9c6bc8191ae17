#!/usr/bin/env python3
"""Two copies of the app on one data folder, as two windows are: two `dravilo --headless` runs
driven turn about through random changes (a page marked or unmarked, an item heard, a setting
chosen), each change made on a fresh screen of its copy. At the end both copies, and a third
started afresh, must show every change: the marks, the items heard and the settings as the
changes left them in order. Prints the figures.

    bench/two_copies.py --dravilo BIN --pack DIR [--changes 240] [--seed N] [--at-once]

With --at-once the two copies run side by side instead, each through a script of its own
(marks of its own pages, items of its own, one setting each), writing at the same moments:
what the folder's lock is for.

Exit 0 when nothing was lost, 1 otherwise.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

MARK = "mcCon/mcBookMe/mcBookMark"
ITEM_PAGE, ITEMS = 11, 40  # page 11's segment buttons btn1 ... btn40, all of chapter 3
SETTINGS = {"speed": ["1", "0.75", "0.5"], "repeatGap": ["0", "1000", "2000", "item"]}


def setting_json(name, value):
    if name == "speed":
        return float(value) if "." in value else int(value)
    return value if value == "item" else int(value)


class Copy:
    """One copy of the app: the driver on the shared data folder, a command a line."""

    def __init__(self, dravilo, pack, data, name):
        self.name = name
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.p = subprocess.Popen([dravilo, "--headless", "--script", "-", "--pack", pack, "--data-dir", data],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, bufsize=1, env=env)
        self.run("tap mcPlay", "wait 200")

    def run(self, *lines):
        """The lines, then `state`: the state after them (an error on the way fails)."""
        for line in lines + ("state",):
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        while True:
            out = self.p.stdout.readline()
            if not out:
                raise RuntimeError("%s ended: %s" % (self.name, lines))
            answer = json.loads(out)
            if "error" in answer:
                raise RuntimeError("%s: %s: %s" % (self.name, lines, answer["error"]))
            if "screen" in answer:
                return answer

    def close(self):
        self.p.stdin.close()
        self.p.wait(20)


class Model:
    """What the store must hold after the changes, in the order they were made."""

    def __init__(self):
        self.marks, self.heard = set(), set()
        self.settings = {"speed": 1, "repeatGap": 0}


def change(copy, model, rng):
    """One random change on a fresh screen of `copy`; its kind, or None when there was none to make."""
    kind = rng.choice(["mark", "mark", "unmark", "hear", "setting"])
    if kind in ("mark", "unmark"):
        page = rng.choice(sorted(model.marks)) if kind == "unmark" and model.marks else rng.randint(2, 68)
        st = copy.run("goto %d" % page, "wait 600")
        if (page in st["bookmarks"]) == (kind == "mark"):
            return None  # already as wanted: the tap would undo it
        st = copy.run("tap " + MARK, "wait 600")
        (model.marks.add if kind == "mark" else model.marks.discard)(page)
        return kind
    if kind == "hear":
        k = rng.randint(1, ITEMS)
        copy.run("goto %d" % ITEM_PAGE, "wait 100", "tap **/mcBtnCon/btn%d" % k, "wait 100")
        model.heard.add(k)
        return kind
    name = rng.choice(sorted(SETTINGS))
    value = rng.choice(SETTINGS[name])
    copy.run("setting %s %s" % (name, value))
    model.settings[name] = setting_json(name, value)
    return kind


def seen(copy):
    """What a copy shows on its next screen (the index, then page 2: a page already shown is no new screen)."""
    st = copy.run("goto 1", "goto 2", "wait 100")
    return {"marks": set(st["bookmarks"]), "heard": st["progress"]["3"]["heard"],
            "speed": st["speed"], "repeatGap": st["repeatGap"]}


def lost(model, got):
    """What a copy shows that the changes did not leave: (how many changes it lost, in words)."""
    n, words = 0, []
    missing, extra = model.marks - got["marks"], got["marks"] - model.marks
    if missing or extra:
        n += len(missing) + len(extra)
        words.append("marks: missing %s, extra %s" % (sorted(missing), sorted(extra)))
    if got["heard"] != len(model.heard):
        n += abs(len(model.heard) - got["heard"])
        words.append("items heard: %d, not %d" % (got["heard"], len(model.heard)))
    for k, v in model.settings.items():
        if got[k] != v:
            n += 1
            words.append("%s: %s, not %s" % (k, got[k], v))
    return n, words


def run(dravilo, pack, changes, seed, data=None):
    """Runs the two copies through `changes` changes; (figures, what was lost)."""
    rng = random.Random(seed)
    own = data is None
    data = data or tempfile.mkdtemp(prefix="dravilo-two-")
    t0 = time.time()
    copies = [Copy(dravilo, pack, data, "A"), Copy(dravilo, pack, data, "B")]
    model = Model()
    made = {"mark": 0, "unmark": 0, "hear": 0, "setting": 0}
    try:
        n = 0
        while n < changes:
            # Turn about, now and then the same copy twice running.
            c = copies[n % 2] if rng.random() < 0.8 else rng.choice(copies)
            kind = change(c, model, rng)
            if kind:
                n += 1
                made[kind] += 1
        results = {c.name: seen(c) for c in copies}
        for c in copies:
            c.close()
        third = Copy(dravilo, pack, data, "restart")
        results["restart"] = seen(third)
        third.close()
    finally:
        for c in copies:
            if c.p.poll() is None:
                c.p.kill()
        if own:
            shutil.rmtree(data, ignore_errors=True)
    problems = {k: lost(model, v)[1] for k, v in results.items() if lost(model, v)[0]}
    figures = {"changes": changes, "seed": seed, "seconds": round(time.time() - t0, 1), "made": made,
               "marks": len(model.marks), "items heard": len(model.heard), "settings": model.settings,
               "lost": {k: lost(model, v)[0] for k, v in results.items()}}
    return figures, problems


def at_once(dravilo, pack, changes, seed):
    """Two copies side by side, each through `changes` / 2 changes of its own; (figures, lost)."""
    rng = random.Random(seed)
    data = tempfile.mkdtemp(prefix="dravilo-two-")
    mine = {"A": (range(2, 36), range(1, 21), "speed"), "B": (range(36, 69), range(21, 41), "repeatGap")}
    model = Model()
    scripts = {}
    for name, (pages, items, setting) in mine.items():
        marked, lines = set(), ["tap mcPlay", "wait 200"]
        for _ in range(changes // 2):
            kind = rng.choice(["mark", "mark", "unmark", "hear", "setting"])
            if kind == "unmark" and marked:
                page = rng.choice(sorted(marked))
                marked.discard(page)
                lines += ["goto %d" % page, "wait 600", "tap " + MARK, "wait 600"]
            elif kind in ("mark", "unmark"):
                page = rng.choice([p for p in pages if p not in marked] or [pages[0]])
                if page in marked:
                    continue
                marked.add(page)
                lines += ["goto %d" % page, "wait 600", "tap " + MARK, "wait 600"]
            elif kind == "hear":
                k = rng.choice(items)
                model.heard.add(k)
                lines += ["goto %d" % ITEM_PAGE, "wait 100", "tap **/mcBtnCon/btn%d" % k, "wait 100"]
            else:
                value = rng.choice(SETTINGS[setting])
                model.settings[setting] = setting_json(setting, value)
                lines.append("setting %s %s" % (setting, value))
            lines.append("goto 1")  # a page already shown is no new screen: the next change's goto is one
        model.marks |= marked
        scripts[name] = "\n".join(lines) + "\n"
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    t0 = time.time()
    try:
        runs = [subprocess.Popen([dravilo, "--headless", "--script", "-", "--pack", pack, "--data-dir", data],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 env=env) for _ in scripts]
        outs = [r.communicate(text, timeout=300) for r, text in zip(runs, scripts.values())]
        # A write that gave up (the lock held too long) keeps its change for the next one; the
        # script's answers are errors only.
        errors = [l for out, err in outs for l in out.splitlines() + err.splitlines()
                  if l.startswith('{"error"') or "could not be saved" in l]
        check = Copy(dravilo, pack, data, "restart")
        got = seen(check)
        check.close()
    finally:
        shutil.rmtree(data, ignore_errors=True)
    n, words = lost(model, got)
    figures = {"changes": changes, "at once": True, "seed": seed, "seconds": round(time.time() - t0, 1),
               "marks": len(model.marks), "items heard": len(model.heard), "settings": model.settings, "lost": n,
               "writes refused": len(errors)}
    return figures, ({"restart": words + errors[:5]} if n or errors else {})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dravilo", required=True)
    ap.add_argument("--pack", required=True)
    ap.add_argument("--changes", type=int, default=240)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    ap.add_argument("--at-once", action="store_true")
    a = ap.parse_args()
    if not os.path.exists(os.path.join(a.pack, "scene.json")):
        print("skipped: no pack at", a.pack)
        return 77
    figures, problems = (at_once if a.at_once else run)(a.dravilo, a.pack, a.changes, a.seed)
    print("two copies:", json.dumps(figures, sort_keys=True))
    for who, what in problems.items():
        print("LOST in %s: %s" % (who, "; ".join(what)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
