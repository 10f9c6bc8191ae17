#!/usr/bin/env python3
"""A storm of random input against the real window under Xvfb: clicks, drags, swipes, Back, Menu
and Search, with every exit confirmation answered, mostly "NO!" (the box's Escape) and now and
then "YES!" (its Return), after which the app is started again. Prints what it saw: input sent,
dialogs answered each way, runs, crashes, and each run's resident memory and CPU.

    bench/soak_window.py --dravilo BIN --pack DIR [--seconds 600] [--seed N] [--yes-every S]

Exit 0 when no run crashed or hung and no run's memory grew without bound; 1 otherwise; 77 when
Xvfb or xdotool is missing. Outbound actions (browser, notifications) find no program to start.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def cpu_s(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            w = f.read().rsplit(")", 1)[1].split()
        return (int(w[11]) + int(w[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0.0


class Display:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        num = b""
        while not num.endswith(b"\n"):
            c = os.read(r, 1)
            if not c:
                raise RuntimeError("Xvfb did not start")
            num += c
        os.close(r)
        self.name = ":" + num.decode().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Storm:
    def __init__(self, a, display):
        self.a = a
        self.rng = random.Random(a.seed)
        self.empty_path = tempfile.mkdtemp(prefix="dravilo-soak-path-")
        self.data = tempfile.mkdtemp(prefix="dravilo-soak-data-")
        self.env = dict(os.environ, DISPLAY=display.name, SDL_AUDIODRIVER="dummy")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.sent = 0
        self.no = self.yes = self.rated = 0
        self.runs = []  # one dict per run
        self.failures = []

    def xdo(self, *args):
        return subprocess.run(["xdotool"] + [str(x) for x in args], env=self.env, capture_output=True, text=True).stdout

    def dialogs(self):
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, capture_output=True, text=True).stdout
        return [line.split()[0] for line in tree.splitlines() if '"Confirmation"' in line]

    def start(self):
        # No browser or notifier to start: outbound actions fail quietly instead of opening windows.
        env = dict(self.env, PATH=self.empty_path)
        log = open(os.path.join(self.data, "run-%d.log" % len(self.runs)), "w")
        proc = subprocess.Popen([self.a.dravilo, "--pack", self.a.pack, "--data-dir", self.data, "--mute"], env=env,
                                stdout=log, stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        wid = None
        while time.time() < deadline and not wid:
            if proc.poll() is not None:
                break
            out = self.xdo("search", "--name", "^Dravilo$").split()
            wid = out[0] if out else None
            if not wid:
                time.sleep(0.1)
        if not wid:
            self.failures.append("run %d: no window (exit %s)" % (len(self.runs), proc.poll()))
            proc.kill()
            return None
        self.xdo("windowmove", wid, 0, 0)
        g = dict(l.split("=", 1) for l in self.xdo("getwindowgeometry", "--shell", wid).split() if "=" in l)
        run = {"proc": proc, "wid": wid, "w": int(g["WIDTH"]), "h": int(g["HEIGHT"]), "t0": time.time(),
               "rss0": None, "rss": [], "peak": 0.0}
        self.runs.append(run)
        return run

    def batch(self, run):
        """About 40 input events in one xdotool call."""
        w, h, wid = run["w"], run["h"], run["wid"]
        cmd = []
        for _ in range(40):
            r = self.rng.random()
            x, y = self.rng.randrange(w), self.rng.randrange(h)
            if r < 0.55:
                cmd += ["mousemove", "--window", wid, x, y, "click", 1]
            elif r < 0.8:
                x2, y2 = self.rng.randrange(w), self.rng.randrange(h)
                cmd += ["mousemove", "--window", wid, x, y, "mousedown", 1, "mousemove", "--window", wid,
                        (x + x2) // 2, (y + y2) // 2, "mousemove", "--window", wid, x2, y2, "mouseup", 1]
            elif r < 0.9:
                cmd += ["key", "--window", wid, "Escape"]
            elif r < 0.95:
                cmd += ["key", "--window", wid, "F10"]
            else:
                cmd += ["key", "--window", wid, "F3"]
            self.sent += 1
        self.xdo(*cmd)

    def answer(self, run, yes):
        # The rate prompt's box bears the app's own title: closed whenever it shows.
        for w in self.xdo("search", "--name", "^Dravilo$").split():
            if w != run["wid"] and int(w, 0) != int(run["wid"], 0):
                self.xdo("key", "--window", w, "Escape")
                self.rated += 1
        boxes = self.dialogs()
        if not boxes:
            return False
        if yes:
            self.xdo("key", "--window", boxes[0], "Return")
            self.yes += 1
        else:
            self.xdo("key", "--window", boxes[0], "Escape")
            self.no += 1
        return True

    def end_run(self, run, how):
        proc = run["proc"]
        run["cpu"] = cpu_s(proc.pid) if proc.poll() is None else run.get("cpu_last", 0.0)
        run["secs"] = time.time() - run["t0"]
        run["rss1"] = run["rss"][-1] if run["rss"] else 0.0
        run["how"] = how

    def go(self):
        end = time.time() + self.a.seconds
        run = self.start()
        next_yes = time.time() + self.a.yes_every
        while run and time.time() < end:
            proc = run["proc"]
            self.batch(run)
            time.sleep(0.05)
            if proc.poll() is not None:
                code = proc.returncode
                self.end_run(run, "exit %d" % code)
                if code != 0:
                    self.failures.append("run %d ended by itself with %d" % (len(self.runs) - 1, code))
                run = self.start()
                continue
            m = rss_mb(proc.pid)
            run["cpu_last"] = cpu_s(proc.pid)
            if time.time() - run["t0"] > 10:
                if run["rss0"] is None:
                    run["rss0"] = m
                run["rss"].append(m)
            run["peak"] = max(run["peak"], m)
            want_yes = time.time() >= next_yes
            if self.answer(run, want_yes) and want_yes:
                if proc.wait(5) is None:
                    pass
                self.end_run(run, "YES!")
                if proc.returncode != 0:
                    self.failures.append("YES! ended run %d with %d" % (len(self.runs) - 1, proc.returncode))
                next_yes = time.time() + self.a.yes_every
                run = self.start()
        if run:
            proc = run["proc"]
            # The storm may have left a confirmation up: answer it, then end the app as a session would.
            self.answer(run, False)
            run["cpu_last"] = cpu_s(proc.pid)
            self.end_run(run, "SIGTERM")
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                self.failures.append("the last run did not end on SIGTERM")
                proc.kill()
                proc.wait()
            if self.dialogs():
                self.failures.append("a confirmation outlived the app")

    def report(self):
        print("soak_window: %d s, seed %d: %d input events, %d confirmations answered NO!, %d YES!, %d rate "
              "prompts closed, %d runs" % (self.a.seconds, self.a.seed, self.sent, self.no, self.yes, self.rated,
                                           len(self.runs)))
        for i, r in enumerate(self.runs):
            if "secs" not in r:
                continue
            cpu = r.get("cpu") or r.get("cpu_last", 0.0)
            rss0 = r["rss0"] if r["rss0"] is not None else 0.0
            print("  run %d: %.0f s, ended by %s; resident %.1f MB after 10 s, %.1f MB at the end, peak %.1f MB; "
                  "CPU %.1f s (%.0f%% of one core)"
                  % (i, r["secs"], r["how"], rss0, r["rss1"], r["peak"], cpu, 100 * cpu / max(r["secs"], 1)))
            # Growth without bound: more than 50 MB, or half again, between the first and last tenth.
            n = len(r["rss"])
            if n >= 20:
                k = max(1, n // 10)
                first, last = sum(r["rss"][:k]) / k, sum(r["rss"][-k:]) / k
                if last - first > max(50.0, first * 0.5):
                    self.failures.append("run %d grew from %.1f to %.1f MB" % (i, first, last))
        crashes = [f for f in self.failures]
        print("  crashes or hangs: %d" % len(crashes))
        for f in crashes:
            print("  FAILED:", f)
        return 1 if crashes else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dravilo", required=True)
    ap.add_argument("--pack", required=True)
    ap.add_argument("--seconds", type=int, default=600)
    ap.add_argument("--seed", type=int, default=20261223)
    ap.add_argument("--yes-every", type=float, default=150.0, help="seconds between confirmations answered YES!")
    a = ap.parse_args()
    for tool in ("Xvfb", "xdotool", "xwininfo"):
        if not shutil.which(tool):
            print("skipped:", tool, "missing")
            return SKIP
    if not os.path.exists(os.path.join(a.pack, "scene.json")):
        print("skipped: no pack at", a.pack)
        return SKIP
    a.dravilo = os.path.abspath(a.dravilo)
    d = Display()
    try:
        s = Storm(a, d)
        s.go()
        return s.report()
    finally:
        d.close()


if __name__ == "__main__":
    sys.exit(main())
