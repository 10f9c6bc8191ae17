"""How a teacher reads fully vowelled Arabic in the book's South Asian spelling.

    read("مِنْ بَعْدِ")  ->  "m'imm baAd@"

The output is in espeak-ng's phoneme mnemonics for its "ar" voice, written so that the engine
echoes it back unchanged when it is given as phoneme input ("[[...]]"): that echo is how the pack
checker knows that what a learner hears is this reading.

A text is read in three steps, each driven by the tables below:

1. letters: every letter with its marks becomes consonants and vowels (`read_word`): the
   consonant table, the vowel marks, shadda in either order of the marks, tanween, sukun, the
   long vowels (alif after zabar, waaw after pesh, yaa after zer, the standing vowels), leen
   (waaw or yaa sakin after zabar, one syllable), madda for the longer madd, alif wasla, the
   silent lam of the sun letters, the round ta.
2. the phrase (`read_phrase`): words said together in one breath: hamzatul wasl said at the start
   and dropped inside, noon sakin and tanween (izhaar, idghaam with and without ghunna, iqlaab,
   ikhfaa), meem sakin, the ghunna of noon and meem with shadda, qalqala, the full (heavy) vowels
   after the raised letters and before them when they have no vowel, heavy ra, the longer madd
   (muttasil, munfasil, lazim), and the stop at the end (final vowel dropped, two zabar said as
   a long a, round ta as h).
3. stress, one mark a word, and the spelling of the phonemes (`spell`), with a Sound for each
   phoneme (`plan`): what the builder holds, by the count, and which emphatic letter it darkens.

The engine does not hold sounds: a ghunna, ikhfaa, idghaam or iqlaab (2 counts) and a madd (2,
4 or 6) are spelt as the plain phonemes and marked on their Sounds; tools/shaping.py makes them
last their counts in the audio. What the engine cannot make at all is named in
content/README.md: a nasalised vowel, the hidden noon, qalqala beyond its shortest schwa.
"""
import re
import unicodedata


class ReadingError(ValueError):
    pass


# ------------------------------------------------------------------ tables
# letter -> espeak-ng "ar" phoneme
CONSONANTS = {
    "ء": "?", "أ": "?", "إ": "?", "ؤ": "?", "ئ": "?",
    "ب": "b", "ت": "t", "ث": "T", "ج": "dZ", "ح": "H", "خ": "X", "د": "d", "ذ": "D",
    "ر": "R", "ز": "z", "س": "s", "ش": "S", "ص": "s[", "ض": "dH", "ط": "t[", "ظ": "Z",
    "ع": "A", "غ": "Q", "ف": "f", "ق": "q", "ك": "k", "ل": "l", "م": "m", "ن": "n",
    "ه": "h", "و": "w", "ي": "j", "ى": "j", "ة": "t",
}
HAMZA_SEATS = set("ءأإؤئ")
ALIFS = set("اٱآ")
LETTERS = set(CONSONANTS) | ALIFS

FATHA, DAMMA, KASRA = "\u064e", "\u064f", "\u0650"
FATHATAN, DAMMATAN, KASRATAN = "\u064b", "\u064c", "\u064d"
SHADDA, SUKUN = "\u0651", "\u0652"
MADDA = "\u0653"
STANDING_ZABAR, STANDING_ZER, ULTA_PESH = "\u0670", "\u0656", "\u0657"
VOWEL_MARKS = {FATHA: "a", DAMMA: "u", KASRA: "i"}
TANWEEN_MARKS = {FATHATAN: "a", DAMMATAN: "u", KASRATAN: "i"}
LONG_MARKS = {STANDING_ZABAR: "a", STANDING_ZER: "i", ULTA_PESH: "u"}
MARKS = set(VOWEL_MARKS) | set(TANWEEN_MARKS) | set(LONG_MARKS) | {SHADDA, SUKUN, MADDA}
TATWEEL = "\u0640"
# other ways of writing the same marks
SAME_MARK = {"\u06e1": SUKUN, "\u06e4": MADDA}
# signs a reader sees and does not say: the small meem of iqlaab (the rule reads it), and the
# pause signs over a line, where the model goes on reading
UNSAID = set("\u06e2\u06ed\u06d6\u06d7\u06d8\u06d9\u06da\u06db\u06dc\u0615\u0616\u0617")

# the seven raised letters (huroof-e-musta'liya): the vowel after them is full (backed)
HEAVY = set("خصضغطقظ")
# ra with zabar or pesh is said full as well
HEAVY_WITH_A_U = set("ر")
QALQALA = set("قطبجد")
# what follows a noon sakin or a tanween
IZHAAR = set("ءأإؤئهعحغخ")            # the six letters of the throat
IDGHAAM_GHUNNA = set("ينمو")          # merged, with ghunna
IDGHAAM_PLAIN = set("لر")             # merged, without ghunna
IQLAAB = set("ب")                     # the noon becomes a meem
IKHFAA = set("تثجدذزسشصضطظفقك")      # hidden: the noon held near the next letter
IKHFAA_VELAR = set("قك")              # ...said as the velar nasal before these
SUN = set("تثدذرزسشصضطظلن")           # lam of the article is silent before these

# counts (a count: the utterance's own short vowel) that the builder holds in the audio
GHUNNA = 2              # نّ مّ, idghaam with ghunna, iqlaab, ikhfaa
MUTTASIL = MUNFASIL = LONGER = 4   # madd before a hamza, in its word or the next; madda
LAZIM = 6               # madd before a sukun or a shadda
QALQALA_ECHO = "@-"     # the engine's shortest schwa: a bounce of some 80 ms, not a syllable
PAUSE = "_:_:"          # between the items of a list (a comma or an ayah's end)
PHRASE_BREAKS = "،,۔\u06dd\n"     # and two spaces or more: the words of a chart line, said one by one
# separators that end a line of the Quran: a stop is made there whatever the length
AYAH_END = "۔\u06dd"


# ------------------------------------------------------------------ units
class C:
    """A consonant: phoneme, the letter it was read from, how many times it is said (2: doubled,
    0: not said)."""
    __slots__ = ("ph", "letter", "count", "qalqala", "hold")

    def __init__(self, ph, letter, count=1):
        self.ph, self.letter, self.count, self.qalqala = ph, letter, count, False
        # (rule, counts): the sound (of a doubled nasal, its first half) is held that many counts
        self.hold = None

    def __repr__(self):
        return f"C({self.ph}x{self.count})"


class V:
    """A vowel: a, i or u; length 1 (short), 2 (madd) or 4 and more (the longer madd, in counts);
    full (backed)."""
    __slots__ = ("q", "length", "heavy", "tanween")

    def __init__(self, q, length=1, tanween=False):
        self.q, self.length, self.heavy, self.tanween = q, length, False, tanween

    @property
    def hold(self):
        return ("madd", self.length) if self.length >= 2 else None

    def __repr__(self):
        return f"V({self.q}{self.length})"


def _letters(word, text):
    """A word -> [(letter, set of marks)]."""
    out = []
    for ch in word:
        ch = SAME_MARK.get(ch, ch)
        if ch == TATWEEL or ch in UNSAID:
            continue
        if ch in MARKS:
            if not out:
                raise ReadingError(f"{text!r}: a mark with no letter")
            out[-1][1].append(ch)
        elif ch == "آ":
            out.append(["ا", [MADDA]])
        elif ch in LETTERS:
            out.append([ch, []])
        else:
            raise ReadingError(f"{text!r}: cannot read {ch!r} (U+{ord(ch):04X} "
                               f"{unicodedata.name(ch, '?')})")
    return [(l, set(m)) for l, m in out]


def _vowel_of(marks):
    """The vowel a letter's marks give it: (quality, length, tanween) or None."""
    for m, q in LONG_MARKS.items():
        if m in marks:
            return q, 2, False
    for m, q in TANWEEN_MARKS.items():
        if m in marks:
            return q, 1, True
    for m, q in VOWEL_MARKS.items():
        if m in marks:
            return q, 1, False
    return None


def read_word(word, text=None, first=False):
    """The letters of one word -> (units, starts_with_wasla).

    `first`: the word starts its phrase, so an alif wasla at its start is said."""
    text = text or word
    letters = _letters(word, text)
    units = []
    wasla = False

    def last_vowel():
        return units[-1] if units and isinstance(units[-1], V) else None

    i = 0
    n = len(letters)
    while i < n:
        letter, marks = letters[i]
        nxt = letters[i + 1] if i + 1 < n else None
        v = _vowel_of(marks)
        # -- alif: hamza with a vowel, wasla, madd, or a silent seat
        if letter in ALIFS:
            if MADDA in marks:
                lv = last_vowel()
                if lv and lv.q == "a" and not lv.tanween:
                    # madda after zabar: the longer madd, six counts before a sukun or a
                    # shadda (lazim), else four (muttasil before a hamza, munfasil at the end)
                    lv.length = LAZIM if nxt and (SHADDA in nxt[1] or SUKUN in nxt[1]) \
                        else LONGER
                else:                           # آ elsewhere: a hamza, then a long a
                    units += [C("?", "ء"), V("a", 2)]
                i += 1
                continue
            if letter == "ٱ" or (v is None and i == 0) or _prefixed_wasla(letters, i):
                # alif wasla: said as ?a (article) or ?i at the start of a phrase only
                wasla = wasla or i == 0
                if first and i == 0:
                    q = "a" if nxt and nxt[0] == "ل" else "i"
                    units += [C("?", "ء"), V(q)]
                i += 1
                continue
            if v is not None:                   # اَ اِ اُ اٰ: the alif carries a hamza
                units += [C("?", "ء"), V(v[0], v[1])]
                i += 1
                continue
            lv = last_vowel()
            if lv and lv.q == "a" and not lv.tanween:
                lv.length = max(lv.length, 2)   # alif after zabar: natural madd
            i += 1                              # else a silent seat (after two zabar, after waaw)
            continue
        # -- waaw and yaa: madd after their own vowel, leen after zabar, else consonants
        if letter in "وي" and v is None and SHADDA not in marks:
            lv = last_vowel()
            own = "u" if letter == "و" else "i"
            if lv and lv.q == own and not lv.tanween:
                lv.length = max(lv.length, 2)
                i += 1
                continue
            if letter == "و" and not marks and lv and lv.q == "a" and lv.length >= 2 and \
                    i > 0 and STANDING_ZABAR in letters[i - 1][1]:
                i += 1                          # الصَّلٰوةَ: the waaw seats the standing zabar
                continue
        if letter == "ى" and v is None and SHADDA not in marks:
            lv = last_vowel()
            if lv and lv.q == "a":
                lv.length = max(lv.length, 2)   # alif maqsura after zabar or standing zabar
                i += 1
                continue
            if lv and lv.q == "i":
                lv.length = max(lv.length, 2)
                i += 1
                continue
        # -- the lam of the article before a sun letter (written with shadda) is silent
        if letter == "ل" and v is None and SUKUN not in marks and SHADDA not in marks and nxt \
                and (SHADDA in nxt[1] or (nxt[0] in SUN and _after_wasla(letters, i))):
            if SHADDA not in nxt[1]:
                letters[i + 1] = (nxt[0], nxt[1] | {SHADDA})
            i += 1
            continue
        # -- a consonant with its vowel; round ta without a vowel is said h
        ph = "h" if letter == "ة" and v is None else CONSONANTS[letter]
        c = C(ph, letter, 2 if SHADDA in marks else 1)
        units.append(c)
        if v is not None:
            vv = V(v[0], v[1], tanween=v[2])
            units.append(vv)
            if vv.tanween:
                units.append(C("n", "ن"))
                # the alif or yaa that seats two zabar is not said
                if nxt and nxt[0] in "اى" and not nxt[1]:
                    i += 1
        i += 1
    return units, wasla


def _prefixed_wasla(letters, i):
    """وَالْ… فَالْ… وَانْحَرْ: an alif wasla behind the one-letter conjunction."""
    if i != 1 or letters[0][0] not in "وف" or letters[i][1]:
        return False
    nxt = letters[i + 1] if i + 1 < len(letters) else None
    if nxt is None:
        return False
    vowelled = nxt[1] & (set(VOWEL_MARKS) | set(TANWEEN_MARKS) | set(LONG_MARKS))
    return (nxt[0] == "ل" and not vowelled) or (nxt[0] == "ن" and SUKUN in nxt[1])


def _after_wasla(letters, i):
    """Whether the lam at i is the article's: after a word-initial alif (or a conjunction's)."""
    return (i == 1 and letters[0][0] in ALIFS and not letters[0][1]) or \
        (i == 2 and _prefixed_wasla(letters, 1))


# ------------------------------------------------------------------ phrases
def read_phrase(words, stop=True):
    """Words said in one breath -> list of words, each a list of units, with the phrase's rules
    applied."""
    out = []
    for w_i, w in enumerate(words):
        units, wasla = read_word(w, " ".join(words), first=(w_i == 0))
        if not any(isinstance(u, V) for u in units) and \
                sum(isinstance(u, C) for u in units) > 1:
            raise ReadingError(f"{' '.join(words)!r}: {w!r} has no vowel marks (the reading "
                               f"model reads fully vowelled text)")
        if wasla and w_i > 0 and out and out[-1]:
            prev = out[-1]
            last = prev[-1]
            if isinstance(last, V) and last.length == 2 and not last.tanween:
                last.length = 1                 # فِي الْ…: the long vowel meets the next sound
            elif isinstance(last, C):
                if last.ph == "n" and prev[-2:-1] and isinstance(prev[-2], V) and prev[-2].tanween:
                    prev.append(V("i"))         # tanween before wasla: the noon takes a zer
                else:
                    prev.append(V("a" if _is_min(prev) else "i"))
        out.append(units)
    first = out[0][0] if out and out[0] else None
    if isinstance(first, C) and first.count >= 2:
        first.count = 1                         # مِّنْ at the start: nothing before to close
    _heavy_allah(out)
    flat = [(w_i, u) for w_i, w in enumerate(out) for u in w]
    _nasals(flat)
    for (w_a, u), (w_b, nc) in zip(flat, flat[1:]):
        # قُلْ لَّهُمْ: a sakin letter before its own letter doubled in the next word is the
        # first half of that doubling
        if w_a != w_b and isinstance(u, C) and isinstance(nc, C) and u.count == 1 and \
                nc.count == 2 and u.ph == nc.ph:
            nc.count = 1
    if stop:
        _stop(out)
    _madds(out)
    _heavy_vowels(out)
    _qalqala(out)
    return [w for w in out if w]


def _is_min(units):
    return [u.ph if isinstance(u, C) else u.q for u in units] == ["m", "i", "n"]


def _heavy_allah(words):
    """The lam of the name Allah is full after zabar or pesh, thin after zer."""
    prev_q = None
    for w in words:
        for k, u in enumerate(w):
            if isinstance(u, C) and u.ph == "l" and u.count == 2 and k + 2 < len(w):
                nxt, after = w[k + 1], w[k + 2]
                if isinstance(nxt, V) and nxt.q == "a" and nxt.length == 2 and \
                        isinstance(after, C) and after.ph == "h" and prev_q in (None, "a", "u"):
                    nxt.heavy = True
            if isinstance(u, V):
                prev_q = u.q


def _nasals(flat):
    """The ghunna of noon and meem with shadda; then noon sakin and tanween, and meem sakin, by
    the letter after them. Merging into the next word (idghaam), the noon becomes that word's
    first consonant, closing its own syllable ("may yaqūl")."""
    for k, (w_i, u) in enumerate(flat):
        nxt = flat[k + 1] if k + 1 < len(flat) else None
        if isinstance(u, C) and u.ph in ("n", "m") and u.count >= 2 and nxt and \
                isinstance(nxt[1], V):
            u.hold = ("ghunna", GHUNNA)         # نّ مّ: its first half held two counts
    for k, (w_i, u) in enumerate(flat):
        if not isinstance(u, C) or u.ph not in ("n", "m") or u.count != 1:
            continue
        nxt = flat[k + 1] if k + 1 < len(flat) else None
        if nxt is None or not isinstance(nxt[1], C):
            continue
        nw, nc = nxt
        across = nw != w_i
        if u.ph == "n":
            if nc.letter in IZHAAR:
                continue
            if nc.letter in IDGHAAM_GHUNNA and across:
                u.ph, u.letter, u.hold = nc.ph, nc.letter, ("idgham", GHUNNA)
                nc.count, nc.hold = 1, None     # the merged noon is held, then the letter
            elif nc.letter in IDGHAAM_PLAIN and across:
                u.ph, u.letter = nc.ph, nc.letter
                nc.count = 1
            elif nc.letter in IQLAAB:
                u.ph, u.hold = "m", ("iqlab", GHUNNA)
            elif nc.letter in IKHFAA:
                u.ph = "N" if nc.letter in IKHFAA_VELAR else "n"
                u.hold = ("ikhfa", GHUNNA)
        else:
            if nc.letter == "ب":
                u.hold = ("ikhfa", GHUNNA)      # ikhfaa shafawi
            elif nc.letter == "م":
                u.hold = ("idgham", GHUNNA)     # idghaam shafawi, with ghunna
                nc.count, nc.hold = 1, None


def _stop(words):
    """The stop at the end of a phrase: the last vowel falls, two zabar become a long a, two zer
    and two pesh fall with their noon, the round ta is said h."""
    w = words[-1] if words else None
    if not w:
        return
    if len(w) >= 2 and isinstance(w[-1], C) and w[-1].ph == "n" and isinstance(w[-2], V) \
            and w[-2].tanween:
        v = w[-2]
        del w[-1]
        if v.q == "a" and not (len(w) >= 2 and isinstance(w[-2], C) and w[-2].letter == "ة"):
            v.length, v.tanween = 2, False
            return
        del w[-1]
    elif isinstance(w[-1], V) and w[-1].length == 1:
        del w[-1]
    if w and isinstance(w[-1], C) and w[-1].letter == "ة":
        w[-1].ph = "h"


def _madds(words):
    """The longer madd: before a hamza in its own word (muttasil) or at the start of the next
    (munfasil), and before a doubled letter (lazim)."""
    for w_i, w in enumerate(words):
        for k, u in enumerate(w):
            if not isinstance(u, V) or u.length < 2 or u.tanween:
                continue
            nxt = w[k + 1] if k + 1 < len(w) else None
            if isinstance(nxt, C) and nxt.count >= 2 and nxt.count > 0 and nxt.ph != "?":
                u.length = max(u.length, LAZIM)
            elif isinstance(nxt, C) and nxt.ph == "?":
                u.length = max(u.length, MUTTASIL)
            elif nxt is None and w_i + 1 < len(words) and words[w_i + 1] and \
                    isinstance(words[w_i + 1][0], C) and words[w_i + 1][0].ph == "?":
                u.length = max(u.length, MUNFASIL)


def _heavy_vowels(words):
    """The full vowel after a raised letter, and after ra with zabar or pesh; before a raised
    letter without a vowel of its own (sakin or doubled); before a heavy ra without a vowel of
    its own (sakin or at a stop), which is heavy after zabar or pesh."""
    for w in words:
        for k in range(1, len(w)):
            u, prev = w[k], w[k - 1]
            if isinstance(u, V) and isinstance(prev, C) and prev.count > 0 and (
                    prev.letter in HEAVY or (prev.letter in HEAVY_WITH_A_U and u.q in "au")):
                u.heavy = True
        for k, u in enumerate(w):
            if not isinstance(u, C) or u.count == 0 or k == 0:
                continue
            nxt = w[k + 1] if k + 1 < len(w) else None
            own_vowel = isinstance(nxt, V) and u.count == 1
            if own_vowel:
                continue
            before = w[k - 1]
            if u.letter in HEAVY and isinstance(before, V):
                before.heavy = True
            elif u.letter in HEAVY_WITH_A_U and not isinstance(nxt, V):
                # وَانْحَرْ، الْاَبْتَرْ: the vowel before, or before one sakin letter at a stop
                if isinstance(before, C) and before.letter not in "يو" and k >= 2 and nxt is None:
                    before = w[k - 2]
                if isinstance(before, V) and before.q in "au":
                    before.heavy = True


def _qalqala(words):
    """ق ط ب ج د without a vowel after them echo with a short schwa."""
    flat = [u for w in words for u in w if not (isinstance(u, C) and u.count == 0)]
    for k, u in enumerate(flat):
        if isinstance(u, C) and u.letter in QALQALA and u.count > 0:
            nxt = flat[k + 1] if k + 1 < len(flat) else None
            if nxt is None or (isinstance(nxt, C) and nxt.ph != u.ph):
                u.qalqala = True


# ------------------------------------------------------------------ stress and spelling
def _syllables(units):
    """(index of the vowel, weight) of each syllable of a word: 1 light (CV), 2 heavy (CVV,
    CVC), 3 superheavy (CVVC, CVCC). Inside a word the last consonant before a vowel is that
    vowel's onset; a doubled consonant closes the syllable before it."""
    segs = []                                   # "V" with its index, or "C"
    for k, u in enumerate(units):
        if isinstance(u, V):
            segs.append(("V", k, u.length))
        elif u.count > 0:
            segs += [("C", k, 0)] * min(u.count, 2)
    vowels = [j for j, s in enumerate(segs) if s[0] == "V"]
    out = []
    for n, j in enumerate(vowels):
        end = vowels[n + 1] if n + 1 < len(vowels) else len(segs)
        coda = end - j - 1
        if n + 1 < len(vowels):
            coda -= 1
        out.append((segs[j][1], (2 if segs[j][2] >= 2 else 1) + max(0, min(coda, 2))))
    return out


def _stressed(units):
    syl = _syllables(units)
    if not syl:
        return None
    if len(syl) == 1:
        return syl[0][0]
    last, pen = syl[-1], syl[-2]
    if last[1] >= 3:
        return last[0]
    if pen[1] >= 2:
        return pen[0]
    if len(syl) >= 3:
        return syl[-3][0]
    return pen[0]


def _vowel_spelling(v):
    """A long vowel is the engine's long vowel whatever its counts: the builder holds it."""
    return v.q + ("." if v.heavy else "") + (":" if v.length >= 2 else "")


class Sound:
    """One phoneme as the engine reports it among its events (`ph`, its mnemonic without
    stress and length), with what the builder does to it: `hold` (rule, counts) or None;
    `heavy`, the emphatic letter it is said for (ض ظ ص ط), whose colour the builder adds;
    `short`, a short vowel (the utterance's count is measured on these)."""
    __slots__ = ("ph", "hold", "heavy", "short")

    def __init__(self, ph, hold=None, heavy=None, short=False):
        self.ph, self.hold, self.heavy, self.short = ph, hold, heavy, short

    def __repr__(self):
        return f"Sound({self.ph}{'' if self.hold is None else self.hold})"


SHAPED = set("ضظصط")     # said as d, ð, s, t by the engine: the builder darkens them


def spell(words, sounds=None):
    """The phonemes of read words; `sounds`, a list, gets one Sound per phoneme said."""
    parts = []
    for w in words:
        s = _stressed(w)
        out = []
        for k, u in enumerate(w):
            if isinstance(u, V):
                out.append(("'" if k == s else "") + _vowel_spelling(u))
                if sounds is not None:
                    sounds.append(Sound(u.q + ("." if u.heavy else ""), u.hold,
                                        short=u.length == 1))
            elif u.count > 0:
                n = min(u.count, 2)
                out.append(u.ph * n)
                if sounds is not None:
                    heavy = u.letter if u.letter in SHAPED else None
                    sounds += [Sound(u.ph, u.hold if j == 0 else None, heavy) for j in range(n)]
                if u.qalqala:           # a word of no vowel is stressed on its echo
                    out.append(QALQALA_ECHO if s is not None or "'" in "".join(out)
                               else "'" + QALQALA_ECHO)
                    if sounds is not None:
                        sounds.append(Sound(QALQALA_ECHO))
        parts.append("".join(out))
    # a consonant merged across two words (مَنْ يَّقُوْلُ) is one sound: the engine would part
    # the words with a break, so the two are written as one
    said = ""
    for w, p in zip(words, parts):
        if not p:
            continue
        first = next((u for u in w if isinstance(u, C) and u.count > 0 or isinstance(u, V)), None)
        joined = said and isinstance(first, C) and last is not None and last.ph == first.ph
        said += ("" if joined or not said else " ") + p
        last = next((u for u in reversed(w) if isinstance(u, C) and u.count > 0 or
                     isinstance(u, V)), None)
        last = last if isinstance(last, C) and not last.qalqala else None
    return said


# ------------------------------------------------------------------ texts
def phrases(text):
    """A text -> [(words, stop)]: phrases between commas and ayah ends; a phrase of several
    words, or one that ends an ayah, ends in a stop."""
    text = unicodedata.normalize("NFC", text)
    out = []
    text = re.sub(r"[ \t]{2,}", "\n", text.strip())
    for m in re.finditer(rf"([^{PHRASE_BREAKS}]+)([{PHRASE_BREAKS}]?)", text):
        words = [w for w in m.group(1).split() if any(ch not in UNSAID for ch in w)]
        if not words:
            continue
        out.append((words, len(words) > 1 or (m.group(2) and m.group(2) in AYAH_END)))
    if not out:
        raise ReadingError(f"{text!r}: nothing to read")
    return out


def read(text, stop=None):
    """Vowelled Arabic -> espeak-ng phonemes. `stop`: force the stop at the end of every phrase
    on (True) or off (False); by default a phrase of several words stops, a single word or
    syllable is said in full."""
    return plan(text, stop)[0]


def plan(text, stop=None):
    """What `read` gives, and the Sounds of its phonemes in the order the engine says them
    (the pauses between phrases are not among them)."""
    said, sounds = [], []
    for words, default_stop in phrases(text):
        said.append(spell(read_phrase(words, default_stop if stop is None else stop), sounds))
    return f" {PAUSE} ".join(said), sounds


def held(text):
    """The rules the builder holds in the audio of a text: [(rule, counts)], in order."""
    return [s.hold for s in plan(text)[1] if s.hold]


def engine_input(text):
    """What the engine is given for an Arabic text."""
    return f"[[{read(text)}]]"
