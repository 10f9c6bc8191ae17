"""The pack checker against broken copies of the real pack, and the builder's timing rules.

The pack is build/pack when it is there (make builds it first), else it is built into a
temporary folder with the speech cache under build/.
"""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import build_pack  # noqa: E402
import check_pack  # noqa: E402
import contract as C  # noqa: E402
from content_model import ContentError, chart_item  # noqa: E402

_tmp = None
PACK = None
SCENE = None


def setUpModule():
    global _tmp, PACK, SCENE
    _tmp = tempfile.mkdtemp(prefix="pack-tools-")
    PACK = os.environ.get("DRAVILO_PACK_DIR") or os.path.join(ROOT, "build", "pack")
    if not os.path.exists(os.path.join(PACK, "scene.json")):
        PACK = os.path.join(_tmp, "pack")
        rc = build_pack.main(["--out", PACK, "--cache", os.path.join(ROOT, "build", "speech-cache")])
        if rc != 0:
            raise RuntimeError("the pack does not build")
    with open(os.path.join(PACK, "scene.json"), encoding="utf-8") as f:
        SCENE = json.load(f)


def tearDownModule():
    shutil.rmtree(_tmp, ignore_errors=True)


def broken_copy(mutate, copy_audio=False):
    """A pack folder whose scene.json is the real one changed by `mutate`; the rest is linked."""
    d = tempfile.mkdtemp(dir=_tmp)
    for entry in os.listdir(PACK):
        if entry == "scene.json":
            continue
        src = os.path.join(PACK, entry)
        if entry == "audio" and copy_audio:
            shutil.copytree(src, os.path.join(d, entry))
        else:
            os.symlink(src, os.path.join(d, entry))
    scene = copy.deepcopy(SCENE)
    mutate(scene, d)
    with open(os.path.join(d, "scene.json"), "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False)
    return d


def sym(scene, name):
    return scene["symbols"][name]


def placement(scene, symbol, name, frame=None):
    for p in sym(scene, symbol)["placements"]:
        if p.get("name") == name and (frame is None or p.get("from", 1) <= frame <= p.get("to", 10 ** 6)):
            return p
    raise KeyError(f"{symbol}/{name}")


def page_child(scene, page, name):
    return placement(scene, C.BOOK_SYMBOL, name, page)


def page_of(scene, controller):
    for p in sym(scene, C.BOOK_SYMBOL)["placements"]:
        if p.get("symbol") == controller:
            return p["from"]
    raise KeyError(controller)


def set_action(scene, symbol, frame, value):
    acts = sym(scene, symbol)["actions"]
    if value is None:
        acts.pop(str(frame), None)
    else:
        acts[str(frame)] = value


def frame_of(scene, symbol, step, nth=0):
    frames = sorted(int(f) for f, a in sym(scene, symbol)["actions"].items() if a == step)
    return frames[nth]


# --------------------------------------------------------------------- faults
def drop_instance(scene, _):
    s = sym(scene, "m13py")
    s["placements"] = [p for p in s["placements"] if p.get("name") != "btnCon1"]


def drop_chapter_label(scene, _):
    del sym(scene, C.BOOK_SYMBOL)["labels"]["_5"]


def button_without_segment(scene, _):
    cont = placement(scene, "mc10", "btnCon1")["symbol"]
    placement(scene, cont, "btn3")["name"] = "btn99"


def segment_count(scene, _):
    set_action(scene, "DAL_JAAL_RAA_SND", frame_of(scene, "DAL_JAAL_RAA_SND", "segmentEnd", 7), None)


def final_hold_lost(scene, _):
    f = frame_of(scene, "ai_sndsco", "finalHold")
    set_action(scene, "ai_sndsco", f, "segmentEnd")


def telling_frame_moved(scene, _):
    s = sym(scene, "mcAlifSnd")
    set_action(scene, "mcAlifSnd", 196, None)
    set_action(scene, "mcAlifSnd", 200, "segmentEnd")
    s["labels"]["_3"] = 201


def heading_end(scene, _):
    set_action(scene, "mcHeadSnd5", 547, None)
    set_action(scene, "mcHeadSnd5", 500, "hold")


def heading_wraps_not(scene, _):
    set_action(scene, "mcHeadSndpais", sym(scene, "mcHeadSndpais")["frames"], "hold")


def sound_missing(scene, _):
    del scene["sounds"]["fehrist"]


def game_label(scene, _):
    del sym(scene, "mcMatchGame")["labels"]["three"]


def game_cards(scene, _):
    s = sym(scene, "mcMatchGame")
    s["placements"] = [p for p in s["placements"] if not (p.get("name") == "tile14")]


def card_end_frame(scene, _):
    set_action(scene, "mcFun", 18, None)


def main_label(scene, _):
    sym(scene, "main")["labels"]["main"] = 2


def bookmark_bar_gone(scene, _):
    placement(scene, C.BOOK_SYMBOL, "mcBookMe")["to"] = C.PAGE_COUNT - 1


def bookmark_rest(scene, _):
    set_action(scene, "mcBookMark", sym(scene, "mcBookMark")["labels"]["red"], None)


def tiny_button(scene, _):
    s = sym(scene, "main.btnPause")
    for p in s["placements"]:
        if "shape" in p:
            p["shape"]["w"] = 60
        if "text" in p:
            p["text"]["w"] = 50


def donation_button(scene, _):
    s = sym(scene, C.BOOK_SYMBOL)
    s["placements"] = [p for p in s["placements"] if p.get("name") != "btnPaypal"]


def indicator_label(scene, _):
    ind = placement(scene, "m3soundic", "mcIndicator")["symbol"]
    del sym(scene, ind)["labels"]["_12"]


def inner_book_button(scene, _):
    s = sym(scene, "mcForms2")
    s["placements"] = [p for p in s["placements"] if p.get("name") != "btnSnd11"]


def no1_label(scene, _):
    no1 = page_child(scene, page_of(scene, "m18"), "no1")["symbol"]
    del sym(scene, no1)["labels"]["leen"]


def heading_without_sub(scene, _):
    n = page_of(scene, "m11")
    s = sym(scene, C.BOOK_SYMBOL)
    s["placements"] = [p for p in s["placements"]
                       if not (p.get("name") == "mcSubTitle" and p.get("from") == n)]


def track_missing_on_page(scene, _):
    n = page_of(scene, "mc102")
    s = sym(scene, C.BOOK_SYMBOL)
    s["placements"] = [p for p in s["placements"]
                       if not (p.get("name") == "mcSound2" and p.get("from") == n)]


def small_cards(scene, _):
    for p in sym(scene, "mcMatchGame")["placements"]:
        if p.get("name", "").startswith("tile") and p.get("from") == 13:
            p["sx"] = p["sy"] = 0.5


def tiles_overlap(scene, _):
    cont = placement(scene, "mc10", "btnCon1")["symbol"]
    placement(scene, cont, "btn2")["x"] = placement(scene, cont, "btn1")["x"] + 20


def tile_under_the_bar(scene, _):
    placement(scene, "m12co", "btnCon1")["y"] = 1180


def entry_unrestricted(scene, _):
    placement(scene, "mcPageDialog", "txtPage")["text"]["restrict"] = ""


def wiring_row_changed(scene, _):
    row = next(r for r in scene["tables"]["controllers"] if r["name"] == "m13py")
    row["wires"][0]["arg"] = "mcSound2"


class CheckerFindsFaults(unittest.TestCase):
    CASES = [
        (drop_instance, "m13py/btnCon1 is missing"),
        (drop_chapter_label, "mcChaptersBtn/btn5 opens \"_5\""),
        (button_without_segment, "btnCon1/btn99 plays \"_99\""),
        (segment_count, "track DAL_JAAL_RAA_SND: has 18 segment ends, needs 19"),
        (final_hold_lost, "track ai_sndsco: has 31 segment ends, needs 30"),
        (telling_frame_moved, "track mcAlifSnd: segment 2 must end at frame 196, ends at 200"),
        (heading_end, "heading clip mcHeadSnd5: must hold at frame 547"),
        (heading_wraps_not, "heading clip mcHeadSndpais: must play past its last frame"),
        (sound_missing, "sound fehrist: is not packaged"),
        (game_label, "mcMatchGame label \"three\" must be on frame 13"),
        (game_cards, "mcMatchGame frame 13/tile14 is missing"),
        (card_end_frame, "mcBox/mcFun must stop at frame 18"),
        (main_label, "main timeline: label \"main\" must be on frame 12"),
        (bookmark_bar_gone, f"page {C.PAGE_COUNT} (_14): mcBookMe is missing"),
        (bookmark_rest, "mcBookMark must rest (\"stop\") on \"red\""),
        (tiny_button, "button main.btnPause: is 60 x 88, smaller than 88 x 88"),
        (donation_button, f"page {C.PAGE_COUNT} (_14): btnPaypal is missing"),
        (indicator_label, "clip/mcIndicator lacks \"_12\""),
        (inner_book_button, "mcCharsExtraForms/mcCon inner page 11 lacks btnSnd11"),
        (no1_label, "no1 lacks the label \"leen\" that m18 starts"),
        (heading_without_sub, "mcHeadSnd (mcHeadSndpais) halts mcSubTitle, which the page lacks"),
        (track_missing_on_page, "btnCon2 plays mcSound2, which the page lacks"),
        (entry_unrestricted, "txtPage must be an editable entry restricted to 0-9"),
        (small_cards, "mcMatchGame/tile1: takes taps and is 50 x 70, smaller than 88 x 88"),
        (tiles_overlap, "mc10/btnCon1/btn1 overlaps mc10/btnCon1/btn2"),
        (tile_under_the_bar, "m12co/btnCon1/btn1 runs under the top or bottom bar"),
        (wiring_row_changed, "tables: table controllers differs from the contract's"),
    ]

    def test_each_fault_is_named(self):
        for mutate, expected in self.CASES:
            with self.subTest(fault=mutate.__name__):
                errors = check_pack.check(broken_copy(mutate), audio=False)
                self.assertTrue(any(expected in e for e in errors),
                                f"expected {expected!r} in:\n" + "\n".join(errors))

    def test_wiring_rows_agree_with_the_contract(self):
        # A row of the wiring that contradicts the contract's controller table is named.
        saved = C.WIRING["m13py"]
        try:
            C.WIRING["m13py"] = C._row("yaa_madda", [C._seg("btnCon1", C.S2), C._single("btnNope", "nope")])
            errors = check_pack.check(PACK, audio=False)
        finally:
            C.WIRING["m13py"] = saved
        for expected in ("wiring m13py: btnCon1 plays mcSound2, the contract's containers say mcSound1",
                         "wiring m13py: btnNope is not among the controller's buttons",
                         "wiring m13py: btnNope plays nope, which is not among the controller's sounds"):
            self.assertTrue(any(expected in e for e in errors), f"expected {expected!r} in:\n" + "\n".join(errors))

    def test_faults_name_their_page(self):
        errors = check_pack.check(broken_copy(drop_instance), audio=False)
        n = page_of(SCENE, "m13py")
        self.assertIn(f"page {n}: m13py/btnCon1 is missing", errors)

    def test_command_line_exit_codes(self):
        tool = os.path.join(ROOT, "tools", "check_pack.py")
        bad = subprocess.run([sys.executable, tool, broken_copy(sound_missing), "--no-audio"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(bad.returncode, 1)
        self.assertIn("sound fehrist: is not packaged", bad.stdout)
        missing = subprocess.run([sys.executable, tool, os.path.join(_tmp, "nowhere")],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(missing.returncode, 1)
        self.assertIn("cannot read scene.json", missing.stdout)


def manifest_copy(mutate):
    """A pack folder whose speech.json is the real one changed by `mutate` (None: no file)."""
    d = tempfile.mkdtemp(dir=_tmp)
    for entry in os.listdir(PACK):
        if entry != "speech.json":
            os.symlink(os.path.abspath(os.path.join(PACK, entry)), os.path.join(d, entry))
    with open(os.path.join(PACK, "speech.json"), encoding="utf-8") as f:
        entries = json.load(f)
    entries = mutate(entries)
    if entries is not None:
        with open(os.path.join(d, "speech.json"), "w", encoding="utf-8") as f:
            json.dump(entries, f, ensure_ascii=False)
    return d


def entry_of(entries, sound, segment):
    return next(e for e in entries if e["sound"] == sound and e["segment"] == segment)


class CheckerReadsTheSpeechManifest(unittest.TestCase):
    """Every Arabic utterance is said as the reading model reads it, and nothing is left out."""

    def test_manifest_faults(self):
        def engine_said_else(es):
            entry_of(es, "zabar_snd", 1)["phonemes"] = "?'ab:"
            return es

        def plain_text_given(es):
            e = entry_of(es, "zabar_snd", 2)
            e["input"] = e["said"]
            return es

        def spelling_part_wrong(es):
            e = next(e for e in es if isinstance(e["voice"], list) and e["voice"][-1] == "ar")
            e["phonemes"][-1] += "a"
            self.spelt = e
            return es

        def segment_left_out(es):
            return [e for e in es if not (e["sound"] == "zabar_snd" and e["segment"] == 3)]

        def sound_left_out(es):
            return [e for e in es if e["sound"] != "fehrist"]

        cases = [
            (engine_said_else, "speech.json zabar_snd segment 1: "),
            (engine_said_else, "the engine said \"?'ab:\""),
            (plain_text_given, "speech.json zabar_snd segment 2: "),
            (plain_text_given, "was given to the engine as"),
            (spelling_part_wrong, " utterance 2: "),
            (segment_left_out, "speech.json zabar_snd: has no entry for segment 3"),
            (sound_left_out, "speech.json fehrist: has no entry"),
            (lambda es: None, "speech.json: cannot be read"),
        ]
        for mutate, expected in cases:
            with self.subTest(fault=getattr(mutate, "__name__", "")):
                errors = check_pack.check(manifest_copy(mutate), audio=False)
                self.assertTrue(any(expected in e for e in errors),
                                f"expected {expected!r} in:\n" + "\n".join(errors))
                self.assertEqual(len(errors), 1, errors)

    def test_every_arabic_utterance_is_phoneme_input(self):
        with open(os.path.join(PACK, "speech.json"), encoding="utf-8") as f:
            entries = json.load(f)
        rows = [(v, i) for e in entries if e["input"] != "recording"
                for v, i in (zip(e["voice"], e["input"]) if isinstance(e["voice"], list)
                             else [(e["voice"], e["input"])])]
        arabic = [i for v, i in rows if v == "ar"]
        self.assertGreater(len(arabic), 500)
        self.assertTrue(all(i.startswith("[[") and i.endswith("]]") for i in arabic))
        e = entry_of(entries, "sndtairanaba", 3)
        self.assertEqual((e["page"], e["shown"]), (55, "بِأَصْحٰبِ الْفِيْلِ"))


def held_entry(entries, rule):
    """The first single-utterance Arabic entry of a track that holds `rule`."""
    return next(e for e in entries if e["voice"] == "ar" and e["segment"] and
                any(h["rule"] == rule for h in e["held"]))


class CheckerHoldsTheLengths(unittest.TestCase):
    """Every rule the model finds is held its counts, and no repeat waits through silence."""

    def test_manifest_faults(self):
        def ghunna_not_held(es):
            e = held_entry(es, "ghunna")
            e["held"] = [h for h in e["held"] if h["rule"] != "ghunna"]
            self.where = f"speech.json {e['sound']} segment {e['segment']}: "
            return es

        def ikhfa_too_short(es):
            e = held_entry(es, "ikhfa")
            h = next(h for h in e["held"] if h["rule"] == "ikhfa")
            h["ms"][1] = h["ms"][0] + int(e["countMs"])         # one count, not two
            return es

        def madd_said_short(es):
            e = entry_of(es, "xcxc", 20)                        # قَا
            e["held"][0]["counts"] = 4
            return es

        def no_count(es):
            entry_of(es, "xcxc", 20)["countMs"] = None
            return es

        def late_repeat(es):
            e = next(e for e in es if e["voice"] == "ar" and e["segment"] and not e["held"]
                     and e["speech"][1] - e["speech"][0] > 1000)
            e["speech"][1] = e["window"][1] - 700               # 0.7 s of silence before it
            self.late = f"speech.json {e['sound']} segment {e['segment']}: its repeat comes 700"
            return es

        def window_off_its_frames(es):
            entry_of(es, "mcAlifSnd", 3)["window"][1] += 2000
            return es

        cases = [
            (ghunna_not_held, "holds [], the model's rules are [('ghunna', 2)]"),
            (ikhfa_too_short, "the ikhfa of 2 counts lasts "),
            (madd_said_short, "holds [('madd', 4)], the model's rules are [('madd', 2)]"),
            (no_count, "speech.json xcxc segment 20: countMs is None"),
            (late_repeat, " ms after its speech ends (at most 500)"),
            (window_off_its_frames, "speech.json mcAlifSnd segment 3: window "),
        ]
        for mutate, expected in cases:
            with self.subTest(fault=mutate.__name__):
                errors = check_pack.check(manifest_copy(mutate), audio=False)
                self.assertTrue(any(expected in e for e in errors),
                                f"expected {expected!r} in:\n" + "\n".join(errors))
                self.assertEqual(len(errors), 1, errors)
        errors = check_pack.check(manifest_copy(late_repeat), audio=False)
        self.assertTrue(errors and errors[0].startswith(self.late), errors)

    def test_the_fixed_frames_are_left_at_the_end_of_their_speech(self):
        # the alphabet's windows are fixed by the table; its letters are far shorter
        acts = sym(SCENE, "mcAlifSnd")["actions"]
        self.assertGreater(sum(a == "speechEnd" for a in acts.values()), 20)
        self.assertEqual(sum(a == "segmentEnd" for a in acts.values()), 30)

    def test_a_held_span_silent_in_the_audio(self):
        with open(os.path.join(PACK, "speech.json"), encoding="utf-8") as f:
            e = held_entry(json.load(f), "ghunna")
        start = e["speech"][0]
        h = next(h for h in e["held"] if h["rule"] == "ghunna")

        def silence(scene, d):
            track = os.path.join(d, "audio", f"{e['sound']}.ogg")
            tmp = track + ".wav"
            subprocess.run(["sox", track, tmp], check=True)
            a, b = start + h["ms"][0], start + h["ms"][1]
            _mute_span(tmp, track, (a + (b - a) * 0.4) / 1000, (a + (b - a) * 0.6) / 1000)
            os.remove(tmp)
        errors = check_pack.check(broken_copy(silence, copy_audio=True), audio=True)
        self.assertTrue(any(f"{e['sound']} segment {e['segment']}: its held span" in x and
                            "dips to silence" in x for x in errors), errors)

    def test_speech_after_the_end_it_gives(self):
        def early(es):
            e = entry_of(es, "bababa_snd", 3)
            e["speech"][1] -= 300           # the manifest says it ends before it does
            return es
        errors = check_pack.check(manifest_copy(early), audio=True)
        self.assertTrue(any(x.startswith("speech.json bababa_snd segment 3: sounds at ")
                            for x in errors), errors)


class CheckerListensToTheAudio(unittest.TestCase):
    def test_real_pack_is_complete(self):
        self.assertEqual(check_pack.check(PACK, audio=True), [])

    def test_silent_segment_and_silent_sound(self):
        def silence(scene, d):
            # segment 5 of zabar_snd and the sound "jazm" lose their speech
            track = os.path.join(d, "audio", "zabar_snd.ogg")
            ends = sorted(int(f) for f, a in scene["symbols"]["zabar_snd"]["actions"].items()
                          if a == "segmentEnd")
            tmp = track + ".wav"
            subprocess.run(["sox", track, tmp], check=True)
            _mute_span(tmp, track, ends[3] / C.FPS, (ends[4] - 1) / C.FPS)
            os.remove(tmp)
            sound = os.path.join(d, "audio", "jazm.ogg")
            subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", sound, "trim", "0", "2"],
                           check=True)
        errors = check_pack.check(broken_copy(silence, copy_audio=True), audio=True)
        self.assertTrue(any(e.startswith("track zabar_snd: segment 5 ") and e.endswith("is silent")
                            for e in errors), errors)
        self.assertIn("sound jazm: is silent", errors)
        self.assertFalse(any("segment 4 " in e or "segment 6 " in e for e in errors), errors)


    def test_speech_that_runs_past_its_segment(self):
        def cut_short(scene, _):
            # segment 2 of zabar_snd ends (and segment 3 starts) in the middle of its speech
            acts, labels = sym(scene, "zabar_snd")["actions"], sym(scene, "zabar_snd")["labels"]
            ends = sorted(int(f) for f, a in acts.items() if a == "segmentEnd")
            mid = labels["_2"] + 6                     # a quarter second in
            del acts[str(ends[1])]
            acts[str(mid)] = "segmentEnd"
            labels["_3"] = mid + 1
        errors = check_pack.check(broken_copy(cut_short), audio=True)
        self.assertTrue(any(e.startswith("track zabar_snd: segment 2 ") and
                            e.endswith("is still speaking at its end frame") for e in errors),
                        errors)


def _mute_span(wav, out, start, end):
    """Writes `wav` to `out` (Ogg Vorbis) with the stretch from start to end silenced."""
    import array
    import wave
    with wave.open(wav, "rb") as w:
        rate, width, ch = w.getframerate(), w.getsampwidth(), w.getnchannels()
        data = array.array("h", w.readframes(w.getnframes()))
    a, b = int(start * rate) * ch, int(end * rate) * ch
    for i in range(a, min(b, len(data))):
        data[i] = 0
    tmp = wav + ".muted.wav"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(ch)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(data.tobytes())
    subprocess.run(["sox", tmp, "-C", "-1", out], check=True)
    os.remove(tmp)


class TrackTiming(unittest.TestCase):
    """The builder's placement of segments: fixed rows exact, free segments sized by speech."""

    def plan(self, track, needs):
        b = build_pack.Builder.__new__(build_pack.Builder)
        return b.plan_track(track, needs)

    def test_fixed_rows_are_exact(self):
        for track, fixed in C.TELLING.items():
            with self.subTest(track=track):
                _, n, final = C.TRACKS[track]
                ends = self.plan(track, [60] * (n + (1 if final else 0)))
                for k, e in fixed.items():
                    self.assertEqual(ends[k - 1], e)
                self.assertEqual(ends, sorted(ends))

    def test_free_segments_follow_speech_and_bounds(self):
        ends = self.plan("zair_snd", [10, 100, 50, 50, 50, 50, 50, 50])
        lengths = [e - s for s, e in zip([1] + ends[:-1], ends)]
        self.assertEqual(lengths[0], C.SEGMENT_MIN_FRAMES)   # short speech gets the minimum
        self.assertEqual(lengths[1], 100)
        ends = self.plan("sndtairanaba", [60] * 12 + [500])
        self.assertEqual(ends[-1] - ends[-2], C.SEGMENT_MAX_FRAMES)
        self.assertEqual(self.plan("mc_ch2_1", [30] * 36)[0] - 1, C.SEGMENT_MIN_FRAMES)

    def test_speech_too_long_for_the_longest_segment(self):
        with self.assertRaises(ContentError):
            self.plan("sndtairanaba", [60] * 12 + [C.SEGMENT_MAX_FRAMES + 1])


class ContentItems(unittest.TestCase):
    def test_item_forms(self):
        cases = [
            ("بَ", "بَ", [("ar", "بَ")]),
            ("بٰ = بَا", "بٰ", [("ar", "بَا")]),
            ("بِ | बे ज़ेर बि", "بِ", [("hi", "बे ज़ेर बि"), ("ar", "بِ")]),
            ("بٖ = بِيْ | खड़ा ज़ेर", "بٖ", [("hi", "खड़ा ज़ेर"), ("ar", "بِيْ")]),
            ({"text": "ب", "say": ["बे", "بَاءْ"]}, "ب", [("hi", "बे"), ("ar", "بَاءْ")]),
        ]
        for src, shown, said in cases:
            with self.subTest(src=src):
                it = chart_item(src, "test")
                self.assertEqual(it["text"], shown)
                self.assertEqual(it["speech"], said)
        with self.assertRaises(ContentError):
            chart_item(7, "test")
        with self.assertRaises(ContentError):
            chart_item({"text": "ب", "say": ""}, "test")

    def test_button_names_give_labels(self):
        for name, label in (("btn7", "_7"), ("btn1_2", "_1_2"), ("btnbtn3", "_btn3"), ("x", None)):
            self.assertEqual(C.button_label(name), label)

    def test_wrong_item_count_is_a_content_error(self):
        b = build_pack.Builder.__new__(build_pack.Builder)
        b.tracks, b.track_pages = {}, {}
        items = [chart_item("بَ", "t")] * 7
        with self.assertRaisesRegex(ContentError, "zair_snd has 8 segments, the chart has 7"):
            b.add_track("zair_snd", items, None, "page x", 3)
        with self.assertRaisesRegex(ContentError, "needs a \"final\" item"):
            b.add_track("xcxc", [chart_item("بَ", "t")] * 29, None, "page y", 4)


class EveryPageSpeaks(unittest.TestCase):
    def test_a_page_that_shows_arabic_has_something_to_tap(self):
        pack = check_pack.Pack(PACK)

        def arabic(symbol, frame, depth=0):
            s = pack.sym(symbol)
            for p in (s or {}).get("placements", []) if depth < 8 else []:
                if not p.get("from", 1) <= frame <= p.get("to", int(s.get("frames", 1))):
                    continue
                if p.get("text", {}).get("font") == "arabic" or \
                        (p.get("symbol") and p.get("name") != "mcBookMe" and
                         arabic(p["symbol"], 1, depth + 1)):
                    return True
            return False
        silent = []
        for n in range(2, C.PAGE_COUNT + 1):
            targets = []
            check_pack.tap_targets(pack, C.BOOK_SYMBOL, n, 0, 0, 1, 1, "", targets)
            speaking = [t for t, _ in targets if not t.startswith("mcBookMe/")]
            if arabic(C.BOOK_SYMBOL, n) and not speaking:
                silent.append(n)
        self.assertEqual(silent, [])


def quran_tile(scene, controller, k):
    """The text placements of line k of a surah page."""
    cont = placement(scene, controller, "btnCon1")["symbol"]
    return placement(scene, cont, f"btn{k}")


class QuranicLines(unittest.TestCase):
    """Every line that names its verses has their letters; a fault names page, line and letter."""

    def faults(self, mutate, **kw):
        return [e for e in check_pack.check(broken_copy(mutate), audio=False, **kw)
                if "line" in e or "Quranic" in e]

    def test_each_fault_names_its_page_line_and_letter(self):
        def letter(scene, _):      # qul -> kul on the first verse of al-Ikhlas
            for q in sym(scene, quran_tile(scene, "surah_ikhlas", 2)["symbol"])["placements"]:
                if "text" in q:
                    q["text"]["text"] = q["text"]["text"].replace("قُلْ", "كُلْ")

        def cut(scene, _):         # the last verse of al-Fatiha broken off before its end
            for q in sym(scene, quran_tile(scene, "surah_fatiha", 7)["symbol"])["placements"]:
                if "text" in q and "الضَّآلِّيْنَ" in q["text"]["text"]:
                    q["text"]["text"] = q["text"]["text"].replace(" وَلَا الضَّآلِّيْنَ", "")

        def ref(scene, _):
            quran_tile(scene, "surah_nas", 3)["data"]["quran"] = "114:9"

        def unmarked(scene, _):    # a verse of al-Kausar that names no verse goes unchecked
            del quran_tile(scene, "surah_kausar", 3)["data"]

        def left_out(scene, _):    # al-Falaq's third verse gone: the fourth follows the second
            cont = sym(scene, placement(scene, "surah_falaq", "btnCon1")["symbol"])
            cont["placements"] = [p for p in cont["placements"] if p.get("name") != "btn4"]
        n_ikhlas, n_fatiha, n_nas, n_falaq, n_kausar = (
            page_of(SCENE, c) for c in
            ("surah_ikhlas", "surah_fatiha", "surah_nas", "surah_falaq", "surah_kausar"))
        cases = [
            (letter, f"page {n_ikhlas}, line 2 (surah_ikhlas/btnCon1/btn2, 112:1): word 1, "
                     "letter 1: \"ك\" where the verified text has \"ق\""),
            (cut, f"page {n_fatiha}, line 7 (surah_fatiha/btnCon1/btn7, 1:7): word 7, letter 6: "
                  "the verified text has \"(space)ولا(space)الضالين\" here"),
            (ref, f"page {n_nas}, line 3 (surah_nas/btnCon1/btn3, 114:9): \"114:9\" names no verse"),
            (left_out, f"page {n_falaq}, line 5 (surah_falaq/btnCon1/btn5, 113:4): follows 113:2"),
            (unmarked, f"page {n_kausar}, line 3 (surah_kausar/btnCon1/btn3): names no verse"),
        ]
        for mutate, expected in cases:
            with self.subTest(fault=mutate.__name__):
                errors = self.faults(mutate)
                self.assertEqual(len(errors), 1, errors)
                self.assertIn(expected, errors[0])

    def test_without_the_verified_text_the_check_fails(self):
        errors = self.faults(lambda scene, _: None, quran=os.path.join(_tmp, "no-quran.json"))
        self.assertEqual(len(errors), 1, errors)
        self.assertIn("make deps", errors[0])

    def test_spellings_that_agree_and_letters_that_do_not(self):
        import quran_text as Q
        same = [  # the book's Indo-Pak spelling, the Uthmani text
            ("الرَّحْمٰنِ", "ٱلرَّحۡمَٰنِ"),            # standing zabar, alif wasla, sukun forms
            ("الصِّرَاطَ", "ٱلصِّرَٰطَ"),              # full alif against the small one
            ("لِلّٰهِ", "لِلَّهِ"),                   # the name Allah
            ("اِيَّاكَ", "إِيَّاكَ"),                  # hamza seat
            ("لَّهٗ كُفُوًا اَحَدٌ", "لَّهُۥ كُفُوًا أَحَدُۢ"),  # ulta pesh, small waw, iqlab mark
            ("النَّفّٰثٰتِ", "ٱلنَّفَّـٰثَٰتِ"),          # tatweel
            ("عَلٰى", "عَلَىٰ"),                      # alif maqsura
        ]
        for book, verified in same:
            with self.subTest(book=book):
                self.assertIsNone(Q.compare(book, verified))
        differ = [
            ("مِنْ شَرِّ مَا خَلَقَ", "مِن شَرِّ مَا حَلَقَ", "word 4, letter 1"),
            ("قُلْ هُوَ اللّٰهُ", "قُلۡ هُوَ ٱللَّهُ أَحَدٌ", "word 3, letter 5"),
            ("الْكَوْثَرَ", "ٱلۡكَوۡثَرَ ", None),
        ]
        for book, verified, where in differ:
            with self.subTest(book=book):
                fault = Q.compare(book, verified)
                if where is None:
                    self.assertIsNone(fault)   # spaces at the ends do not count
                else:
                    self.assertTrue(fault and fault.startswith(where), fault)



class Recordings(unittest.TestCase):
    """A file in content/voice/ takes the place of synthesised speech, for a sound or a segment."""

    def test_recordings_replace_speech(self):
        content = os.path.join(_tmp, "content-rec")
        shutil.copytree(os.path.join(ROOT, "content"), content)
        voice = os.path.join(content, "voice")
        os.makedirs(voice, exist_ok=True)
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", os.path.join(voice, "SndMusk.wav"),
                        "synth", "1.5", "sine", "440"], check=True)
        subprocess.run(["sox", "-n", "-r", "16000", "-c", "1", os.path.join(voice, "zair_snd_3.wav"),
                        "synth", "4", "sine", "300"], check=True)
        out = os.path.join(_tmp, "pack-rec")
        rc = build_pack.main(["--out", out, "--content", content,
                              "--cache", os.path.join(ROOT, "build", "speech-cache")])
        self.assertEqual(rc, 0)
        with open(os.path.join(out, "scene.json"), encoding="utf-8") as f:
            scene = json.load(f)
        self.assertAlmostEqual(scene["sounds"]["SndMusk"]["ms"], 1500 + 200, delta=30)
        acts = scene["symbols"]["zair_snd"]["actions"]
        ends = sorted(int(k) for k, v in acts.items() if v == "segmentEnd")
        self.assertGreaterEqual(ends[2] - ends[1], 4 * C.FPS)   # segment 3 grew to hold 4 s
        self.assertEqual(check_pack.check(out, audio=False), [])
        with open(os.path.join(out, "speech.json"), encoding="utf-8") as f:
            said = {(e["sound"], e["segment"]): e for e in json.load(f)}
        for key in (("SndMusk", None), ("zair_snd", 3)):
            self.assertEqual((said[key]["input"], said[key]["phonemes"]), ("recording", None))
        self.assertNotEqual(said[("zair_snd", 2)]["input"], "recording")


if __name__ == "__main__":
    unittest.main()
