#!/usr/bin/env python3
"""A new learner's first session on the real binary, under Xvfb, with SDL's disk audio driver:
start screen, the chapter index, a chapter, a syllable heard and repeated, looping off and on,
the pause button, a swipe, the go-to-page dialog, a bookmark, a question page, level one of the
matching game, the index's offer to continue and its progress, the settings sheet, the credits,
and Back all the way out through the exit confirmation.

    tour.py DRAVILO PACK ARTEFACTS

Every step is checked on screen (against the driver's picture of the same state, or the pixels
of the region that must change) and by ear where it speaks, and leaves a screenshot
ARTEFACTS/NN-step.png behind. Exit 0: pass, 1: fail, 77: skipped (binary, pack or tools missing).
"""
import glob
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402
from e2e import check  # noqa: E402
from lessons_e2e import BYTES_PER_S, FPS, center, driver_win, rms, segment_frames, wait_silence  # noqa: E402

RED, GRAY = (0xc0, 0x39, 0x2b), (0x9e, 0x9e, 0x9e)
QUESTION_CONTROLLERS = ("m11c1q1", "m222q2", "q3", "q4")
CHAPTER = "btn2"              # the second chapter button of the index
ITEM = "**/btnCon1/btn2"      # a syllable of that chapter's first page
BOOK = "tap mcPlay\nwait 1600\n"
# A stretch of the lesson pages with no control on it, just above the bottom bar.
SWIPE_Y, SWIPE_X0, SWIPE_X1 = 1180, 150, 450
# Record and compare: the microphone control's centre, the area its panel's card covers, and the
# voice that feeds the microphone (--capture-file).
MIC = (315, 1274)
MIC_CARD = {"x": 60, "y": 700, "width": 630, "height": 450}
VOICE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures", "voice.wav")


def sound_seconds(pack, name):
    path = os.path.join(pack, "audio", name + ".ogg")
    r = subprocess.run(["soxi", "-D", path], capture_output=True, text=True)
    return float(r.stdout) if r.returncode == 0 and r.stdout.strip() else None


class Tour:
    def __init__(self, ctx, pack, folder):
        self.ctx, self.pack, self.folder = ctx, pack, folder
        self.n, self.runs = 0, 0
        self.raw = os.path.join(ctx.tmp, "tour.raw")
        self.data = ctx.data("tour")
        self.app = None

    # -------------------------------------------------------------- the driver's view
    def drive(self, script):
        """The driver's answers to a script, on a fresh data folder: the same state as a first
        start, whatever earlier scripts bookmarked."""
        self.runs += 1
        return self.ctx.driver(self.pack, script, data="drv%d" % self.runs)

    def get(self, script, *paths):
        out = self.drive(script + "".join("get %s\n" % p for p in paths))[-len(paths):]
        for p, o in zip(paths, out):
            if "error" in o:
                raise e2e.Skip("the driver finds no %s: %s" % (p, o["error"]))
        return out if len(paths) > 1 else out[0]

    def reference(self, script):
        """The driver's stage after the script, scaled to the stage's place in the window."""
        shot = os.path.join(self.ctx.tmp, "ref.png")
        self.drive(script + "shot %s\n" % shot)
        x0, y0, x1, y1 = self.stage_rect()
        return e2e.Picture.read(subprocess.run(["convert", shot, "-resize", "%dx%d!" % (x1 - x0, y1 - y0), "-depth",
                                                "8", "ppm:-"], check=True, capture_output=True).stdout)

    def stage_rect(self):
        return [int(round(c)) for c in self.app.view().rect(0, 0, e2e.STAGE_W, e2e.STAGE_H)]

    def region_diff(self, pic, other, obj=None, other_in_window=False, step=2):
        """Mean difference per channel between the window's picture and another picture (the
        driver's stage, or a second window picture), over an object's bounds or the whole stage."""
        v = self.app.view()
        sx0, sy0, sx1, sy1 = self.stage_rect()
        if obj is None:
            x0, y0, x1, y1 = sx0, sy0, sx1, sy1
        else:
            x0, y0, x1, y1 = [int(round(c)) for c in v.rect(obj["x"], obj["y"], obj["width"], obj["height"])]
            x0, y0, x1, y1 = max(x0, sx0), max(y0, sy0), min(x1, sx1), min(y1, sy1)
        ox, oy = (0, 0) if other_in_window else (sx0, sy0)
        tot, n = 0, 0
        for y in range(y0, y1, step):
            for x in range(x0, x1, step):
                a, b = pic.px(x, y), other.px(x - ox, y - oy)
                tot += abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])
                n += 3
        return tot / max(n, 1)

    def like_driver(self, pic, script, what, obj=None, limit=8):
        d = self.region_diff(pic, self.reference(script), obj)
        check(d < limit, "%s, as the driver draws it (mean difference %.2f)" % (what, d))

    def changed(self, pic, before, what, obj=None, limit=8):
        d = self.region_diff(pic, before, obj, other_in_window=True)
        check(d >= limit, "%s (mean difference %.2f)" % (what, d))

    def same(self, pic, before, what, obj=None, limit=4):
        d = self.region_diff(pic, before, obj, other_in_window=True)
        check(d < limit, "%s (mean difference %.2f)" % (what, d))

    # -------------------------------------------------------------- the window
    def step(self, name, pic=None):
        """Keeps the window's picture of this step as NN-name.png and returns it."""
        self.n += 1
        pic = pic or self.app.shot()
        pic.save(os.path.join(self.folder, "%02d-%s.png" % (self.n, name)))
        print("--- step %02d: %s" % (self.n, name))
        return pic

    def click(self, obj):
        self.app.click(*center(obj))

    def heard(self, mark, seconds, what):
        time.sleep(seconds)
        peak = e2e.disk_peak(self.raw, mark)
        check(peak > 500, "%s (peak %d)" % (what, peak))

    def silent(self, seconds, what):
        start = e2e.disk_size(self.raw)
        time.sleep(seconds)
        peak = e2e.disk_peak(self.raw, start)
        check(e2e.disk_size(self.raw) > start and peak == 0, "%s (peak %d over %.1f s)" % (what, peak, seconds))

    def mark_colour(self, mark):
        x, y = self.app.view().to_window(mark["x"] + mark["width"] / 2, mark["y"] + mark["height"] / 2 - 10)
        return self.app.shot().px(x, y)

    def dialog_window(self):
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.app.env, capture_output=True, text=True).stdout
        return [line.split()[0] for line in tree.splitlines() if '"Confirmation"' in line]

    # -------------------------------------------------------------- the walk
    def run(self):
        pack = self.pack
        pages = self.drive("pages\n")
        by_label = {p["label"]: p["page"] for p in pages if p.get("label")}
        game_page = by_label.get("_1_2")
        chapter_page = by_label.get("_" + CHAPTER[3:])
        questions = [p["page"] for p in pages if set(p["symbols"]) & set(QUESTION_CONTROLLERS)]
        if not game_page or not chapter_page or not questions:
            raise e2e.Skip("the pack lacks the game page, chapter %s or a question page" % CHAPTER[3:])
        question_page = questions[0]
        play = self.get("", "mcPlay")
        chapter, nxt, pause, loop, page_btn, mark = self.get(
            BOOK, "**/mcChaptersBtn/" + CHAPTER, "btnNext", "btnPause", "mcLoop", "btnPage",
            "mcCon/mcBookMe/mcBookMark")
        help_btn = self.get(BOOK, "**/mcHelp/btnHelp")
        in_chapter = BOOK + "tap **/mcChaptersBtn/%s\nwait 300\n" % CHAPTER
        item, track = self.get(in_chapter, ITEM, "mcCon/mcSound1")
        entry, go = self.get(BOOK + "tap btnPage\nwait 300\n", "mcPageDialog/txtPage", "mcPageDialog/btnGo")
        at_question = BOOK + "goto %d\nwait 300\n" % question_page
        question = self.get(at_question, "**/btnQ1")
        q_state = self.drive(at_question + "tap **/btnQ1\nwait 100\nstate\n")[-1]
        start, end = segment_frames(pack, track["symbol"], "_" + ITEM.rsplit("btn", 1)[1])
        seg_s = (end - start) / FPS

        self.ctx.x()
        self.app = e2e.App(self.ctx, ["--pack", pack, "--data-dir", self.data, "--capture-file", VOICE],
                           audio_file=self.raw)
        app = self.app

        # 1. The start screen.
        pic = self.step("start", app.settle(1.0))
        self.like_driver(pic, "wait 1500\n", "the start screen shows")
        start_pic = pic

        # 2. Play: the chapter index, page 01, and its narration.
        mark0 = e2e.disk_size(self.raw)
        self.click(play)
        pic = self.step("index", app.settle(2.0))
        self.like_driver(pic, BOOK + "wait 900\n", "a click on play shows the chapter index on page 01")
        self.heard(mark0, 0.2, "the index narration is heard")
        index_pic = pic

        # 3. A chapter from the index.
        mark0 = e2e.disk_size(self.raw)
        self.click(chapter)
        pic = self.step("chapter", app.settle(1.5))
        self.like_driver(pic, in_chapter + "wait 1200\n", "the chapter button opens its page %02d" % chapter_page)
        self.changed(pic, index_pic, "the index is gone")
        self.heard(mark0, 0.2, "the chapter page speaks its introduction")
        chapter_pic = pic

        # 4. A syllable tapped: heard, and repeated while looping is on.
        mark0 = wait_silence(self.raw)
        self.click(item)
        seg = int(seg_s * BYTES_PER_S)
        time.sleep(0.3)
        pic = self.step("item-playing")
        self.like_driver(pic, in_chapter + "tap %s\nwait 300\n" % ITEM, "the pause button shows", obj=pause)
        self.changed(pic, chapter_pic, "the pause button appears", obj=pause)
        time.sleep(2 * seg_s + 0.3)
        first, second = rms(self.raw, mark0, mark0 + seg), rms(self.raw, mark0 + seg, mark0 + 2 * seg)
        check(first > 0.003, "the syllable is heard (RMS %.4f over its %.2f s)" % (first, seg_s))
        check(second > 0.003, "and heard again: looping is on (RMS %.4f)" % second)
        playing_pic = pic

        # 5. Looping off: the toggle changes and the syllable ends after the current pass.
        self.click(loop)
        pic = self.step("loop-off", app.settle(0.3))
        self.like_driver(pic, in_chapter + "tap mcLoop\nwait 300\n", "the loop toggle shows looping off", obj=loop)
        self.changed(pic, playing_pic, "the loop toggle changed", obj=loop)
        time.sleep(seg_s + 0.3)
        self.silent(1.5 + seg_s, "with looping off the syllable plays out and stays silent")

        # 6. Looping on again: the toggle as before, and the syllable repeats again.
        self.click(loop)
        pic = self.step("loop-on", app.settle(0.3))
        self.same(pic, playing_pic, "the loop toggle shows looping on again", obj=loop)
        mark0 = e2e.disk_size(self.raw)
        self.click(item)
        time.sleep(2 * seg_s + 0.3)
        again = rms(self.raw, mark0 + seg + int(0.4 * BYTES_PER_S), mark0 + 2 * seg)
        check(again > 0.003, "the syllable repeats again with looping on (RMS %.4f)" % again)

        # 7. Pause: silence, and the pause button goes.
        self.click(pause)
        time.sleep(0.4)
        pic = self.step("paused", app.settle(0.2))
        self.same(pic, chapter_pic, "the pause button is hidden again", obj=pause, limit=6)
        self.silent(max(1.5, seg_s + 0.5), "the pause button silences the syllable for good")

        # 7b. Record and compare: the microphone held for a second records the voice file; on
        # release the syllable (the model) is heard, then the recording, beside their waveforms.
        x, y = app.view().to_window(*MIC)
        app.xdo("mousemove", "--window", app.wid, str(int(round(x))), str(int(round(y))), "mousedown", "1")
        time.sleep(1.0)
        app.xdo("mouseup", "1")
        released = e2e.disk_size(self.raw)
        time.sleep(seg_s + 0.4 + 1.0 + 0.5)
        model = rms(self.raw, released, released + seg)
        rec_at = released + seg + int(0.4 * BYTES_PER_S)
        learner = rms(self.raw, rec_at, rec_at + BYTES_PER_S)
        check(model > 0.003, "after the hold the syllable is heard as the model (RMS %.4f)" % model)
        check(learner > 0.003, "and then the recording (RMS %.4f)" % learner)
        pic = self.step("recorded", app.settle(0.2))
        self.changed(pic, chapter_pic, "the panel with the two waveforms covers the page", obj=MIC_CARD)
        app.key("Escape")
        pic = self.step("recorded-closed", app.settle(0.4))
        self.same(pic, chapter_pic, "Back closes the panel, the page stays", obj=MIC_CARD, limit=6)

        # 8. A swipe (a drag to the right) turns to the next page.
        self.app.drag(SWIPE_X0, SWIPE_Y, SWIPE_X1, SWIPE_Y)
        pic = self.step("swiped", app.settle(1.0))
        swiped = in_chapter + "drag %d %d %d %d 300\nwait 1000\n" % (SWIPE_X0, SWIPE_Y, SWIPE_X1, SWIPE_Y)
        check(self.drive(swiped + "state\n")[-1].get("page") == chapter_page + 1,
              "the driver's same swipe turns to page %d" % (chapter_page + 1))
        self.like_driver(pic, swiped, "a swipe to the right shows the next page, %02d" % (chapter_page + 1))
        self.changed(pic, chapter_pic, "the page changed")
        swiped_pic = pic

        # 9-11. The go-to-page dialog: open it, type a page number, go.
        self.click(page_btn)
        pic = self.step("goto-dialog", app.settle(0.5))
        at_next = BOOK + "goto %d\nwait 300\n" % (chapter_page + 1)
        self.like_driver(pic, at_next + "tap btnPage\nwait 500\n", "the page button opens the go-to-page dialog")
        self.changed(pic, swiped_pic, "the dialog covers the page")
        dialog_pic = pic
        self.click(entry)
        for ch in str(question_page):
            app.key(ch)
        pic = self.step("goto-typed", app.settle(0.3))
        typed = at_next + "tap btnPage\nwait 300\ntap mcPageDialog/txtPage\ntype %d\nwait 200\n" % question_page
        self.like_driver(pic, typed, "the entry shows the page number typed", obj=entry)
        self.changed(pic, dialog_pic, "the typed number is drawn", obj=entry, limit=3)
        mark0 = e2e.disk_size(self.raw)
        self.click(go)
        pic = self.step("goto-page", app.settle(1.5))
        self.like_driver(pic, at_question + "wait 1200\n", "go lands on page %02d, the question page" % question_page)
        self.heard(mark0, 0.2, "the question page speaks its title")
        question_pic = pic

        # 12. Bookmark the page: the mark turns red and the store holds it.
        check(e2e.close(self.mark_colour(mark), GRAY), "page %d shows the gray mark" % question_page)
        self.click(mark)
        time.sleep(1.0)
        pic = self.step("bookmarked", app.settle(0.3))
        colour = self.mark_colour(mark)
        check(e2e.close(colour, RED), "a click on the mark turns it red (%s)" % (colour,))
        with open(os.path.join(self.data, "Dravilo_free.json")) as f:
            flags = json.load(f)["arrBookMe"]
        check([i for i, v in enumerate(flags) if v] == [question_page], "the store holds page %d's mark"
              % question_page)
        self.same(pic, question_pic, "nothing but the mark changed", limit=3)

        # 13. A question tapped: heard once, with the pause button shown.
        name = q_state.get("channel")
        length = sound_seconds(pack, name) if name else None
        check(length is not None, "the driver names the question's sound (%s)" % name)
        wait_silence(self.raw)
        mark0 = e2e.disk_size(self.raw)
        self.click(question)
        time.sleep(0.4)
        pic = self.step("question-playing")
        self.changed(pic, question_pic, "the pause button appears", obj=pause)
        self.heard(mark0, 0.0, "the question is heard")
        end_at = wait_silence(self.raw, limit=length + 10)
        heard_s = (end_at - mark0) / BYTES_PER_S
        check(length * 0.6 < heard_s < length + 2.5, "the question plays once (%.1f s heard, %s is %.1f s)"
              % (heard_s, name, length))

        # 14-16. The matching game, level one, played to its win panel.
        self.click(page_btn)
        app.settle(0.5)
        self.click(entry)
        for _ in str(question_page):
            app.key("BackSpace")
        for ch in str(game_page):
            app.key(ch)
        self.click(go)
        at_game = BOOK + "goto %d\nwait 300\n" % game_page
        level1 = self.get(at_game, "**/mcMatchGame/btn1")
        *tiles, win = self.get(at_game + "tap **/mcMatchGame/btn1\nwait 800\n",
                               *["**/mcMatchGame/tile%d" % k for k in range(1, 5)], "**/mcMatchGame/mcWin")
        pic = self.step("game-page", app.settle(1.5))
        self.like_driver(pic, at_game + "wait 1200\n", "the entry cleared and %d typed lands on the game page"
                         % game_page)
        self.click(level1)
        board = self.step("game-board", app.settle(1.2))
        view = app.view()

        def card_there(p, k):
            x, y = view.to_window(*center(tiles[k]))
            return e2e.close(p.px(x, y), board.px(x, y), 30)

        turned = []

        def turn(a, b):
            self.click(tiles[a])
            time.sleep(0.8)
            if not turned:
                # The first card turned, once: its face shows instead of its back.
                turned.append(self.step("game-card-turned"))
                self.changed(turned[0], board, "a clicked card shows its face", obj=tiles[a], limit=20)
            self.click(tiles[b])
            time.sleep(0.8 + 1.0 + 1.4)
            p = app.shot()
            return not card_there(p, a) and not card_there(p, b)

        self.changed(board, pic, "level one deals its board")
        check(all(card_there(board, k) for k in range(4)), "four cards are dealt")
        if turn(0, 1):
            left = (2, 3)
        elif turn(0, 2):
            left = (1, 3)
        else:
            check(turn(0, 3), "the first card pairs with one of the others")
            left = (1, 2)
        mark0 = e2e.disk_size(self.raw)
        check(turn(*left), "the last pair goes")
        pic = self.step("game-won", app.settle(0.5))
        self.heard(mark0, 0.0, "the congratulation is heard")
        won = driver_win(self.ctx, pack, game_page)
        self.like_driver(pic, won, "the win panel shows", obj=win, limit=6)
        self.changed(pic, board, "the win panel covers the board", obj=win)

        # 17. Back: the chapter index again, with its narration, now offering to continue at
        # the game's page and showing what of chapters 2 and 4 has been heard.
        mark0 = e2e.disk_size(self.raw)
        app.key("Escape")
        pic = self.step("back-index", app.settle(1.5))
        walked = BOOK + ("goto %d\ntap %s\nwait 300\ngoto %d\ntap **/btnQ1\nwait 300\ngoto %d\nwait 300\n"
                         "key back\nwait 1500\n" % (chapter_page, ITEM, question_page, game_page))
        record = self.drive(walked + "state\n")[-1]
        check(record.get("lastPage") == game_page, "the driver's same walk ends with page %d to continue at"
              % game_page)
        check(record["progress"]["2"]["heard"] == 1 and record["progress"]["4"]["heard"] == 1,
              "one item heard in chapters 2 and 4 (%s)" % record["progress"])
        self.like_driver(pic, walked, "Back on a lesson page shows the index with continue and progress", limit=6)
        self.changed(pic, index_pic, "the index now offers to continue")
        self.heard(mark0, 0.0, "the index narration plays again")
        index_pic = pic

        # 17a. The settings sheet from the top bar: a speed chosen is kept in the store; closed.
        settings_btn, sheet, slower, close = self.get(
            walked + "tap btnSettings\nwait 300\n", "btnSettings", "mcSettings", "mcSettings/mcSpeed/btnSpeed1",
            "mcSettings/btnClose")
        self.click(settings_btn)
        pic = self.step("settings", app.settle(0.5))
        self.like_driver(pic, walked + "tap btnSettings\nwait 300\n", "the settings sheet opens", obj=sheet)
        self.click(slower)
        pic = self.step("settings-slower", app.settle(0.3))
        with open(os.path.join(self.data, "Dravilo_free.json")) as f:
            kept = json.load(f).get("settings", {})
        check(kept.get("speed") == 0.75, "the speed chosen is kept in the store (%s)" % kept)
        self.click(close)
        pic = app.settle(0.5)
        self.same(pic, index_pic, "the close button closes the sheet over the index", limit=6)

        # 17b. "Continue at page N" opens the game's page; Back comes to the index again.
        cont = self.get(walked, "**/btnContinue")
        self.click(cont)
        pic = self.step("continue", app.settle(1.5))
        self.like_driver(pic, at_game + "wait 1200\n", "continue opens page %02d" % game_page, limit=6)
        app.key("Escape")
        pic = app.settle(1.5)
        self.same(pic, index_pic, "Back shows the index again", limit=6)

        # 18-19. The credits: the help button opens them (and silences the narration), a tap on
        # their heading closes them.
        self.click(help_btn)
        pic = self.step("credits", app.settle(1.2))
        self.like_driver(pic, BOOK + "tap **/mcHelp/btnHelp\nwait 1200\n", "the help button opens the credits")
        self.changed(pic, index_pic, "the credits cover the index", limit=20)
        self.silent(1.0, "the credits silence the narration")
        head = self.get(BOOK + "tap **/mcHelp/btnHelp\nwait 1200\n", "**/mcHead")
        self.click(head)
        pic = self.step("credits-closed", app.settle(1.0))
        self.same(pic, index_pic, "a tap on the credits' heading closes them over the index")

        # 20-21. Back to the start screen, and Back again asks whether to exit.
        app.key("Escape")
        pic = self.step("back-start", app.settle(1.0))
        self.same(pic, start_pic, "Back on the index shows the start screen")
        check(not self.dialog_window(), "no confirmation yet")
        app.key("Escape")
        deadline = time.time() + 5
        while not self.dialog_window() and time.time() < deadline:
            time.sleep(0.1)
        box = self.dialog_window()
        if not box and "No message system available" in app.output():
            # SDL draws its X11 message box with a core X font: Xvfb without xfonts-base has none.
            raise e2e.Fail("the exit confirmation cannot open: SDL's X11 message box found no core X font "
                           "(is xfonts-base installed?)")
        check(bool(box), "Back on the start screen asks whether to exit")
        time.sleep(0.5)
        data = subprocess.run(["import", "-window", box[0], "-depth", "8", "ppm:-"], env=app.env, check=True,
                              capture_output=True).stdout
        pic = self.step("exit-confirmation", e2e.Picture.read(data))
        bg = pic.px(2, 2)
        check(pic.ink(0, 0, pic.w, pic.h, bg) > 200, "the confirmation shows its question and buttons")
        check(app.proc.poll() is None, "the app waits for the answer")

        # 22. YES! (the dialog's Return) closes the app.
        app.xdo("key", "--window", box[0], "Return")
        try:
            code = app.proc.wait(5)
        except subprocess.TimeoutExpired:
            code = None
        root = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=app.env, check=True,
                              capture_output=True).stdout
        self.step("exited", e2e.Picture.read(root))
        check(code == 0, "YES! ends the app (exit status %s)" % code)
        check(not app.xdo("search", "--name", "^Dravilo$", check=False).strip(), "and its window is gone")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    dravilo, pack, folder = sys.argv[1:]
    ctx = e2e.window_ctx(dravilo, pack, os.path.join(HERE, "fixture"),
                         tools=e2e.WINDOW_TOOLS + ("xwininfo", "convert", "soxi"))
    if ctx is None:
        return e2e.SKIP
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, "*.png")):
        os.unlink(old)

    tour = None
    began = time.time()
    try:
        tour = Tour(ctx, ctx.real_pack(), folder)
        tour.run()
        code = 0
    except e2e.Skip as e:
        print("skipped:", e)
        code = e2e.SKIP
    except e2e.Fail as e:
        print("FAILED:", e)
        if tour and tour.app:
            print("app output:\n" + tour.app.output()[-3000:])
        code = 1
    finally:
        if tour and tour.app:
            tour.app.stop()
        ctx.close()
    print("tour took %.0f s; screenshots in %s" % (time.time() - began, os.path.abspath(folder)))
    return code


if __name__ == "__main__":
    sys.exit(main())
