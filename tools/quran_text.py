"""The book's Quranic lines against a verified text, letter by letter.

The verified text is the Uthmani text of the npm package quran-json (a build and test
dependency, installed by `make deps` into build/npm, or where DRAVILO_QURAN says; never part of
the pack). The book writes in the South Asian (Indo-Pak) spelling, which differs from the
Uthmani one in its signs, not in its letters. Both are reduced to their consonant skeleton by the table below, and the skeletons
must be equal: a letter that differs is a fault.

A Quranic line names its verses ("112:1", or "2:255-256" for a line of several whole verses), so
a line always ends where a verse of the Indo-Pak count ends (the package counts as that
spelling does: al-Fatiha's first verse is its bismillah).
"""
import difflib
import json
import os
import re
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_PATH = os.environ.get("DRAVILO_QURAN") or os.path.join(
    ROOT, "build", "npm", "node_modules", "quran-json", "dist", "quran.json")

# The spellings' letters that are one letter of the skeleton.
LETTERS = {
    "\u0671": "ا",   # alif wasla
    "\u0623": "ا",   # hamza on alif
    "\u0625": "ا",   # hamza under alif
    "\u0622": "ا",   # alif madda
    "\u0670": "ا",   # standing zabar (dagger alif): the long a the Uthmani text writes small
    "\u0649": "ي",   # alif maqsura: ya without dots
    "\u06CC": "ي",   # Farsi ya
    "\u06D2": "ي",   # ya barree
    "\u06A9": "ك",   # keheh
    "\u06C1": "ه",   # heh goal
    "\u06BE": "ه",   # two-eyed heh
    "\u06C3": "ة",   # round ta goal
}
# Signs that are not letters: vowels, sukun, shadda, tanween, the small waw and ya of a long
# vowel, the hamza written over or under a seat, stop marks, the verse and sajda signs, tatweel.
SIGNS = {"\u0640", "\u06E5", "\u06E6", "\u06DD", "\u06DE", "\u06E9", "\u0654", "\u0655"}


def skeleton(text):
    """The consonant skeleton of vowelled Arabic: letters only, words apart by one space."""
    out = []
    text = unicodedata.normalize("NFC", text)
    letters = [(i, ch) for i, ch in enumerate(text) if not _is_sign(ch)]
    for i, ch in enumerate(text):
        if ch.isspace():
            if out and out[-1] != " ":
                out.append(" ")
            continue
        if ch == "\u0670":
            before = [c for j, c in letters if j < i][-1:]
            after = [c for j, c in letters if j > i][:1]
            if out[-2:] == ["ل", "ل"]:
                # the name Allah: the book writes its standing zabar, the Uthmani text does not
                continue
            if "\u0649" in before + after:
                # the standing zabar of an alif maqsura is its sign (عَلٰى, عَلَىٰ), not a letter
                continue
        if ch in LETTERS:
            out.append(LETTERS[ch])
        elif ch in SIGNS or unicodedata.category(ch) in ("Mn", "Me", "Cf"):
            continue
        else:
            out.append(ch)
    return "".join(out).strip()


def _is_sign(ch):
    return ch in SIGNS or ch == "\u0670" or unicodedata.category(ch) in ("Mn", "Me", "Cf")


class QuranText:
    def __init__(self, path=DEFAULT_PATH):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self.verses = {(int(c["id"]), int(v["id"])): v["text"] for c in data
                       for v in c["verses"]}

    def text(self, ref):
        """The verified text of a reference "S:A" or "S:A-B"; None when it names no verse."""
        if not re.fullmatch(r"\d+:\d+(-\d+)?", str(ref)):
            return None
        s, a, b = verses_of(ref)
        if b < a:
            return None
        parts = [self.verses.get((s, k)) for k in range(a, b + 1)]
        return None if None in parts else " ".join(parts)


def verses_of(ref):
    """(surah, first verse, last verse) of a reference that names verses."""
    s, rest = str(ref).split(":")
    a, _, b = rest.partition("-")
    return int(s), int(a), int(b or a)


def compare(shown, verified):
    """None when the skeletons agree, else a sentence naming the first letter that differs."""
    a, b = skeleton(shown), skeleton(verified)
    if a == b:
        return None
    for op, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if op == "equal":
            continue
        word = len(a[:i1].split(" ")) if a[:i1] else 1
        letter = len(a[:i1].split(" ")[-1]) + 1
        at = f"word {word}, letter {letter}"
        got, want = a[i1:i2].replace(" ", "(space)"), b[j1:j2].replace(" ", "(space)")
        if op == "replace":
            return f"{at}: \"{got}\" where the verified text has \"{want}\""
        if op == "delete":
            return f"{at}: \"{got}\" is not in the verified text"
        return f"{at}: the verified text has \"{want}\" here"
    return None
