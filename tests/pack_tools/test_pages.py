"""What a learner sees on the book's pages, read from the built pack's scene and from content/.

The pack is build/pack (or DRAVILO_PACK_DIR); without one it is built into a temporary folder.
"""
import json
import os
import re
import shutil
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import build_pack  # noqa: E402
import contract as C  # noqa: E402
import layout as L  # noqa: E402
import pages  # noqa: E402
from content_model import ContentError, chart_item  # noqa: E402

_tmp = None
SCENE = None


def setUpModule():
    global _tmp, SCENE
    _tmp = tempfile.mkdtemp(prefix="pack-pages-")
    pack = os.environ.get("DRAVILO_PACK_DIR") or os.path.join(ROOT, "build", "pack")
    if not os.path.exists(os.path.join(pack, "scene.json")):
        pack = os.path.join(_tmp, "pack")
        if build_pack.main(["--out", pack, "--cache", os.path.join(ROOT, "build", "speech-cache")]):
            raise RuntimeError("the pack does not build")
    with open(os.path.join(pack, "scene.json"), encoding="utf-8") as f:
        SCENE = json.load(f)


def tearDownModule():
    shutil.rmtree(_tmp, ignore_errors=True)


def on_frame(p, frame):
    return frame is None or p.get("from", 1) <= frame <= p.get("to", 10 ** 6)


def drawn(symbol, frame=None, x0=0.0, y0=0.0, k=1.0, depth=0, levels=16):
    """(kind, text, x, y, w, h) of every visible shape and text of a symbol on one frame, on
    the symbol's parent's axes, down `levels` levels of nesting; nested symbols show their
    first frame."""
    out = []
    for p in SCENE["symbols"][symbol].get("placements", []):
        if not on_frame(p, frame) or p.get("visible") is False:
            continue
        x, y = x0 + p.get("x", 0) * k, y0 + p.get("y", 0) * k
        if "shape" in p:
            s = p["shape"]
            if s["type"] == "circle":
                out.append(("circle", "", x - s["r"] * k, y - s["r"] * k, 2 * s["r"] * k, 2 * s["r"] * k))
            else:
                out.append(("shape", "", x, y, s["w"] * k, s["h"] * k))
        elif "text" in p and p["text"]["text"]:
            t = p["text"]
            out.append(("text", t["text"], x, y, t["w"] * k, t["h"] * k))
        elif "symbol" in p and depth < levels:
            sub = SCENE["symbols"][p["symbol"]]
            out += drawn(p["symbol"], 1 if sub.get("frames", 1) > 1 else None, x, y,
                         k * p.get("sx", 1), depth + 1, levels)
    return out


def content_pages():
    """(page number, page) of content/chapters, in book order."""
    n, out = 0, []
    for name in sorted(os.listdir(os.path.join(ROOT, "content", "chapters"))):
        with open(os.path.join(ROOT, "content", "chapters", name), encoding="utf-8") as f:
            for pg in json.load(f)["pages"]:
                n += 1
                out.append((n, pg))
    return out


def quran_page(pg):
    """A page of the Quran's own lines: as long as its surah, not filled up with practice."""
    return '"quran"' in json.dumps(pg)


def all_texts():
    for sym in SCENE["symbols"].values():
        for p in sym.get("placements", []):
            if "text" in p and p["text"]["text"]:
                yield p["text"]["text"]


class Layout(unittest.TestCase):
    def test_listen_circles_cover_nothing(self):
        # A text that reaches into a circle must be the circle's own label, wholly inside it.
        # Each symbol is looked at with its direct children: a picture and its heading, a
        # board and its lines.
        for name, sym in SCENE["symbols"].items():
            # one frame of each stretch of placements is enough
            frames = sorted({p.get("from", 1) for p in sym.get("placements", [])})
            for f in frames:
                items = drawn(name, f, levels=1)
                for _, _, cx, cy, cw, ch in (i for i in items if i[0] == "circle"):
                    for kind, t, x, y, w, h in items:
                        if kind != "text" or not L.overlaps((cx, cy, cw, ch), (x, y, w, h)):
                            continue
                        inside = x >= cx - 1 and y >= cy - 1 and x + w <= cx + cw + 1 and y + h <= cy + ch + 1
                        self.assertTrue(inside, f"{name} frame {f}: {t!r} runs under a circle")

    def test_the_other_apps_strip_stays_inside_the_page_frame(self):
        win = next(p for p in SCENE["symbols"][C.BOOK_SYMBOL]["placements"]
                   if p.get("name") == "mcAppWithMask")
        k = win.get("sx", 1)
        self.assertGreaterEqual(win["x"], 12)
        self.assertLessEqual(win["x"] + C.OTHER_APPS_MASK[0] * k, C.STAGE_W - 12)
        self.assertGreaterEqual(120 * k, C.MIN_TAP, "an icon stays big enough to tap")

    def test_letter_forms_read_right_to_left(self):
        with open(os.path.join(ROOT, "content", "ui.json"), encoding="utf-8") as f:
            alone, first = json.load(f)["form_heads"][:2]
        heads = {t: x for kind, t, x, *_ in drawn("mcForms", 1) if kind == "text"}
        self.assertGreater(heads[alone], heads[first], "the form alone stands rightmost")

    def test_no_lesson_page_is_left_half_empty(self):
        top, bottom = L.CONTENT_Y, L.CONTENT_BOTTOM
        for n, pg in content_pages():
            if pg.get("kind", "lesson") != "lesson" or n in C.SCROLL_PAGES or quran_page(pg):
                continue
            lowest = max((y + h for _, _, _, y, _, h in drawn(C.BOOK_SYMBOL, n)
                          if top - 20 < y and y + h <= L.BOTTOM + 1 and h < bottom - top), default=0)
            self.assertGreater((lowest - top) / (bottom - top), 2 / 3,
                               f"page {n} ({pg.get('title')}) is left half empty")


class Intro(unittest.TestCase):
    """A lesson page says what it is and what to do: its intro, a board that says both, or a
    chart whose title does."""

    class Builder:
        def __init__(self):
            self.symbols, self.page_pl = {}, []

        def sym(self, name, **kw):
            self.symbols[name] = kw
            return name

    def page(self, **kw):
        return dict({"_where": "chapter x page 9", "title": "ज़बर",
                     "controllers": [{"controller": "mc10"}]}, **kw)

    def test_intro_is_drawn_below_and_moves_the_page_down(self):
        b = self.Builder()
        y = pages.intro(b, self.page(intro={"heading": "ज़बर", "text": "हर ख़ाने को छूकर सुनिए।"}),
                        9, 200)
        self.assertGreater(y, 200 + 44)
        texts = [p["text"]["text"] for p in b.symbols["p9.intro"]["placements"] if "text" in p]
        self.assertEqual(texts, ["ज़बर", "हर ख़ाने को छूकर सुनिए।"])
        self.assertEqual(b.page_pl[0]["from"], 9)

    def test_a_page_without_one_is_refused(self):
        cases = [("no intro", {}), ("no text", {"intro": {"heading": "ज़बर"}}),
                 ("no heading", {"intro": {"text": "सुनिए"}})]
        for what, extra in cases:
            with self.subTest(what), self.assertRaisesRegex(ContentError, "page 9"):
                pages.intro(self.Builder(), self.page(**extra), 9, 200)

    def test_a_board_a_titled_chart_or_a_question_page_needs_none(self):
        for ctl in ({"controller": "m9", "board": {"title": "t", "text": "x"}},
                    {"controller": "mc10", "charts": {"btnCon1": {"title": "छूकर सुनिए"}}},
                    {"controller": "q3"}, {"controller": "mcCharsForms"}):
            with self.subTest(ctl["controller"]):
                self.assertEqual(pages.intro(self.Builder(), self.page(controllers=[ctl]), 9, 200), 200)


class Words(unittest.TestCase):
    """The book's Hindi: letter names, cases and syllables as a primer teacher writes them."""

    def test_every_letter_has_a_name_of_its_own(self):
        self.assertEqual(len(set(LETTER_NAMES)), len(LETTER_NAMES), LETTER_NAMES)

    def test_adjectives_take_the_oblique_case(self):
        # "खड़ा ज़ेर के हुरूफ़" is wrong Hindi: before a postposition it is "खड़े ज़ेर के"
        bad = re.compile(r"(खड़|उल्ट|छोट|लम्ब|बड़)ा (ज़बर|ज़ेर|पेश|अलिफ़|हर्फ़) "
                         r"(के|को|से|में|पर|पे|वाले|वाली|का|की|ने)(?=[\s,।:?]|$)")
        for t in all_texts():
            self.assertIsNone(bad.search(t), t)

    def test_a_syllable_closed_by_sukun_or_tanween_ends_in_a_halant(self):
        # "बे साकिन अब्", "…: लाकिन्" under لٰكِنْ: without the halant, Hindi readers take
        # "अब" for a word. Checked on the spellings, whose readings are always Hindi for the Arabic.
        closing = re.compile(r"([\u0652\u064b-\u064d]|\u064b\u0627|\u0627\u064b)[\u06d6-\u06ed]*$")
        consonant = re.compile(r"[\u0915-\u0939\u0958-\u095f]\u093c?$")
        names = "|".join(sorted({l.split()[-1] for l in LETTER_NAMES} | {"हम्ज़ा"}, key=len,
                                reverse=True))
        after_sukun = re.compile(r"(?:^|[\s,])(?:" + names + r") साकिन ([\u0900-\u097f]+)(?=[,:।]|$)")
        for where, it in spelling_items():
            spell = it["spell"]
            for syl in after_sukun.findall(spell):
                self.assertIsNone(consonant.search(syl), f"{where}: {spell}")
                # leen is a vowel and a sakin consonant (बय्, बव्), not Hindi's [ɛː], [ɔː]
                self.assertNotRegex(syl, "[ैौऐऔ]", f"{where}: {spell}")
            said = [t for v, t in it["speech"] if v == "ar"]
            if ":" in spell and said and closing.search(said[-1].split()[-1]):
                reading = spell.rsplit(":", 1)[1].strip()
                self.assertIsNone(consonant.search(reading), f"{where}: {spell}")

    def test_a_reading_shows_the_last_vowel_of_its_word(self):
        # One way for every caption under a spelling: a last zer or pesh is its matra, a last
        # zabar the bare consonant (its inherent a: आदम for آدَمَ, said आदमअ), a sukun a halant.
        ends = {"\u064e": r"([\u0915-\u0939\u0958-\u095f]\u093c?|अ)$",    # zabar
                "\u0650": "[\u093f\u0940इई]$", "\u064f": "[\u0941\u0942उऊ]$"}   # zer, pesh
        seen = set()
        for where, it in spelling_items():
            said = [t for v, t in it["speech"] if v == "ar"]
            if ":" not in it["spell"] or not said:
                continue
            word = said[-1].split()[-1]
            last = word[-1] if word[-1] in ends else None
            if last is None:
                continue
            seen.add(last)
            reading = it["spell"].rsplit(":", 1)[1].strip()
            self.assertRegex(reading, ends[last], f"{where}: {it['spell']}")
        self.assertEqual(seen, set(ends))

with open(os.path.join(ROOT, "content", "ui.json"), encoding="utf-8") as _f:
    LETTER_NAMES = [l[1] for l in json.load(_f)["letters"]]


def spelling_items():
    """(where, chart item) of every spelt item in content/."""
    def walk(o, where):
        if isinstance(o, dict):
            for k, v in o.items():
                if k == "items" and isinstance(v, list):
                    for i, x in enumerate(v):
                        it = chart_item(x, f"{where} item {i + 1}")
                        if it.get("spell"):
                            yield f"{where} item {i + 1}", it
                else:
                    yield from walk(v, where)
        elif isinstance(o, list):
            for x in o:
                yield from walk(x, where)
    for name in sorted(os.listdir(os.path.join(ROOT, "content", "chapters"))) + ["../library.json"]:
        with open(os.path.join(ROOT, "content", "chapters", name), encoding="utf-8") as f:
            yield from walk(json.load(f), name)

if __name__ == "__main__":
    unittest.main()
