"""The reading model, rule by rule, on items of the book's own charts and surahs; what the Hindi
voice is given for the Arabic syllables of a spelling."""
import json
import os
import shutil
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import reading as R  # noqa: E402
import speech as SP  # noqa: E402

# (rule, text, phonemes); texts with " |stop" are read with the stop at their end
CASES = [
    # consonants, and the full vowels after the raised letters and ra
    ("consonants", "ثَ، ذَ، شَ، جَ، حَ، خَ", "T'a _:_: D'a _:_: S'a _:_: dZ'a _:_: H'a _:_: X'a."),
    ("consonants", "عَ، غَ، ءَ، هَ", "A'a _:_: Q'a. _:_: ?'a _:_: h'a"),
    ("emphatics", "صَ، ضِ، طُ، ظَ، قِ", "s['a. _:_: dH'i. _:_: t['u. _:_: Z'a. _:_: q'i."),
    ("ra full after zabar and pesh, thin after zer", "رَ، رِ، رُ", "R'a. _:_: R'i _:_: R'u."),
    ("a lone syllable, not the sign's name", "تَ", "t'a"),
    # vowels
    ("short vowels", "بَ، بِ، بُ", "b'a _:_: b'i _:_: b'u"),
    ("alif, yaa and waaw madd", "بَا، بُو، بِي", "b'a: _:_: b'u: _:_: b'i:"),
    ("madd letters written with sukun", "نُوْرُ", "n'u:Ru."),
    ("madd after a raised letter", "خَالِقُ", "X'a.:liqu."),
    ("alif maqsura after standing zabar", "عَلٰى", "A'ala:"),
    ("standing zabar", "هٰذَا", "h'a:Da:"),
    ("standing zer", "بِهٖ", "b'ihi:"),
    ("ulta pesh", "لَهٗ", "l'ahu:"),
    ("standing zabar on alif: hamza and a long a", "آدَمَ", "?'a:dama"),
    ("madda after zabar: the longer madd", "لَآ", "l'a:"),
    ("madda after zer: a hamza and a long a", "بِآيَاتِهِيْ", "bi?a:j'a:tihi:"),
    ("the silent alif after waaw", "قُوْلُوْا", "q'u.:lu:"),
    ("hamza seats", "مُؤْمِنٌ", "m'u?minun"),
    ("hamza seats", "شَانِئَكَ", "Sa:n'i?aka"),
    # sukun, shadda, leen
    ("sukun", "أَفْ، أَكْ", "?'af _:_: ?'ak"),
    ("shadda after its vowel", "أَبَّ", "?'abba"),
    ("shadda on a word's last letter", "كُلُّ", "k'ullu"),
    ("shadda on waaw", "قُوَّةَ", "q'u.wwata"),
    ("ghunna of meem with shadda", "مُحَمَّدُ", "muH'ammadu"),
    ("ghunna of noon with shadda", "إِنَّ، ثُمَّ", "?'inna _:_: T'umma"),
    ("leen, one syllable", "بَوْ، بَيْ", "b'aw _:_: b'aj"),
    ("leen inside a word", "خَوْفِ", "X'a.wfi"),
    # tanween
    ("two zabar, the alif silent", "بًا", "b'an"),
    ("two zabar on yaa", "يًا", "j'an"),
    ("two zer on kaaf", "كٍ", "k'in"),
    ("two pesh", "قٌ، وٌ", "q'u.n _:_: w'un"),
    ("round ta with tanween", "رَحْمَةٌ", "R'a.Hmatun"),
    ("round ta with sukun", "رَحْمَةْ", "R'a.Hmah"),
    ("waaw seating a standing zabar", "الصَّلٰوةَ", "?a.s[s[a.l'a:ta"),
    # the article, alif wasla, the name Allah
    ("hamza of the article said at the start", "اَلْحَمْدُ", "?alH'amdu"),
    ("lam qamari", "الْفِيلِ", "?alf'i:li"),
    ("lam shamsi", "الرَّحْمٰنِ", "?aRRa.Hm'a:ni"),
    ("hamzatul wasl dropped inside a phrase", "بِسْمِ اللّٰهِ", "b'ismi ll'a:h"),
    ("wasl after a long vowel shortens it", "فِي الْعُقَدِ", "f'i lA'uqa.d@-"),
    ("wasl behind waaw, noon with shadda", "وَالنَّاسِ", "wann'a:si"),
    ("Allah full after zabar or pesh", "قُلْ هُوَ اللّٰهُ اَحَدٌ", "q'u.l h'uwa ll'a.:hu ?'aHad@-"),
    # noon sakin and tanween
    ("izhaar", "مِنْ خَيْرٍ", "m'in X'a.jR"),
    ("izhaar before hamza", "مَنْ آمَنَ", "m'an ?'a:man"),
    ("idghaam with ghunna", "مَنْ يَقُولُ", "m'ajjaq'u.:l"),
    ("idghaam with ghunna, tanween into meem", "كَعَصْفٍ مَّأْكُوْلٍ", "kaA'a.s[fimma?k'u:l"),
    ("idghaam with ghunna into waaw", "مِنْ وَالٍ", "m'iww'a:l"),
    ("idghaam with ghunna into noon", "مِنْ نُوْرٍ", "m'inn'u.:R"),
    ("idghaam without ghunna", "مِنْ رَبِّهِمْ", "m'iRR'a.bbihim"),
    ("idghaam without ghunna into lam", "وَلَمْ يَكُنْ لَّهٗ", "w'alam j'akull'ahu:"),
    ("a shadda that closes nothing at the start", "مِّنْ سِجِّيْلٍ", "m'in sidZdZ'i:l"),
    ("iqlaab", "مِنْ بَعْدِ", "m'im b'aAd@-"),
    ("iqlaab inside a word", "أَنْبِئْهُمْ", "?amb'i?hum"),
    ("ikhfaa before qaaf", "مِنْ قَبْلِ", "m'iN q'a.b@-l"),
    ("the small meem of iqlaab and a pause sign are not said", "مِنْۢ بَعْدِ ۚ",
     "m'im b'aAd@-"),
    ("ikhfaa", "إِنْ جَاءَ", "?'in dZ'a:?"),
    ("ikhfaa inside a word", "أَنْتُمْ", "?'antum"),
    ("idghaam only across words", "مِنْ سِجِّيلْ", "m'in sidZdZ'i:l"),
    # meem sakin
    ("meem sakin before baa: ikhfaa shafawi", "تَرْمِيْهِمْ بِحِجَارَةٍ", "ta.Rm'i:him biHidZ'a:Ra.h"),
    ("meem sakin before meem: idghaam shafawi", "لَهُمْ مَا", "l'ahumm'a:"),
    ("meem sakin plain", "عَلَيْهِمْ وَلَا", "Aal'ajhim w'ala:"),
    # qalqala
    ("qalqala", "أَبْ، أَقْ، أَطْ، أَجْ، أَدْ", "?'ab@- _:_: ?'a.q@- _:_: ?'a.t[@- _:_: ?'adZ@- _:_: ?'ad@-"),
    ("qalqala inside a word", "يَجْعَلْ", "j'adZ@-Aal"),
    ("no qalqala on other letters", "أَسْ", "?'as"),
    # the stop
    ("stop: the last vowel falls", "فَعَلَ رَبُّكَ", "f'aAala R'a.bbuk"),
    ("stop: two zabar become a long a", "وَكَانَ اللّٰهُ عَلِيْمًا حَكِيْمًا", "wak'a:na ll'a.:hu Aal'i:man Hak'i:ma:"),
    ("stop: two pesh fall with their noon", "كُفُوًا اَحَدٌ", "k'ufuwan ?'aHad@-"),
    ("stop: round ta said h", "مِنَ الْجِنَّةِ", "m'ina ldZ'innah"),
    ("stop at an ayah's end", "أَلَمْ يَجْعَلْ كَيْدَهُمْ فِي تَضْلِيلٍ ۔ وَأَرْسَلَ",
     "?'alam j'adZ@-Aal k'ajdahum f'i: ta.dHl'i:l _:_: wa?'a.Rsala"),
    ("heavy ra sakin after zabar and pesh, thin after zer", "أَرْ، أُرْ، إِرْ",
     "?'a.R _:_: ?'u.R _:_: ?'iR"),
    ("heavy ra at a stop, after a sakin letter", "الْاَبْتَرْ  وَالْعَصْرْ", "?al?'ab@-ta.R _:_: walA'a.s[R"),
    ("the vowel before a sakin raised letter is full", "أَظْ، أَذْ، أَضْ، أَدْ",
     "?'a.Z _:_: ?'aD _:_: ?'a.dH _:_: ?'ad@-"),
    ("a sakin letter before its own doubled letter", "قُلْ لَّهُمْ", "q'u.ll'ahum"),
    ("a single word is said in full", "أَحَدٌ", "?'aHadun"),
    ("the stop at the sign of an ayah's end", "أَحَدٌ \u06dd", "?'aHad@-"),
    ("two spaces part the words of a chart line", "قَلَمٌ  نُوْرٌ  رَسُوْلٌ",
     "q'a.lamun _:_: n'u:Ru.n _:_: Ra.s'u:lun"),
    ("one space joins them", "غَفُوْرٌ رَّحِيْمٌ", "Qa.f'u:Ru.RRa.H'i:m"),
    ("the stop forced on a single word", "كِتَابًا |stop", "kit'a:ba:"),
]

# every line of the surahs the book reads, each said as one utterance
SURAH_LINES = [
    ("بِسْمِ اللّٰهِ الرَّحْمٰنِ الرَّحِيْمِ", "b'ismi ll'a:hi RRa.Hm'a:ni RRa.H'i:m"),
    ("اَلْحَمْدُ لِلّٰهِ رَبِّ الْعٰلَمِيْنَ", "?alH'amdu lill'a:hi R'a.bbi lAa:lam'i:n"),
    ("مٰلِكِ يَوْمِ الدِّيْنِ", "m'a:liki j'awmi dd'i:n"),
    ("اِيَّاكَ نَعْبُدُ وَاِيَّاكَ نَسْتَعِيْنُ", "?ijj'a:ka n'aAbudu wa?ijj'a:ka nastaA'i:n"),
    ("اِهْدِنَا الصِّرَاطَ الْمُسْتَقِيْمَ", "?'ihdina s[s[i.R'a.:t[a. lmustaq'i.:m"),
    ("صِرَاطَ الَّذِيْنَ اَنْعَمْتَ عَلَيْهِمْ", "s[i.R'a.:t[a. llaD'i:na ?anA'amta Aal'ajhim"),
    ("غَيْرِ الْمَغْضُوْبِ عَلَيْهِمْ وَلَا الضَّآلِّيْنَ",
     "Q'a.jRi lma.QdH'u.:bi Aal'ajhim w'ala dHdHa.:ll'i:n"),
    ("اَللّٰهُ الصَّمَدُ", "?all'a.:hu s[s['a.mad@-"),
    ("لَمْ يَلِدْ وَلَمْ يُوْلَدْ", "l'am j'alid@- w'alam j'u:lad@-"),
    ("اِنَّآ اَعْطَيْنٰكَ الْكَوْثَرَ", "?'inna: ?aAt[a.jn'a:ka lk'awTa.R"),
    ("فَصَلِّ لِرَبِّكَ وَانْحَرْ", "fas['a.lli liR'a.bbika w'anHa.R"),
    ("اِنَّ شَانِئَكَ هُوَ الْاَبْتَرُ", "?'inna Sa:n'i?aka h'uwa l?'ab@-ta.R"),
    ("قُلْ اَعُوْذُ بِرَبِّ الْفَلَقِ", "q'u.l ?aA'u:Du biR'a.bbi lf'ala.q@-"),
    ("وَمِنْ شَرِّ غَاسِقٍ اِذَا وَقَبَ", "w'amin S'aRRi Q'a.:siqi.n ?'iDa: w'aqa.b@-"),
    ("وَمِنْ شَرِّ النَّفّٰثٰتِ فِي الْعُقَدِ", "w'amin S'aRRi nnaffa:T'a:ti f'i lA'uqa.d@-"),
    ("الَّذِيْ يُوَسْوِسُ فِيْ صُدُوْرِ النَّاسِ", "?'allaDi: juw'aswisu f'i: s[u.d'u:Ri nn'a:s"),
    ("مِنْ شَرِّ الْوَسْوَاسِ الْخَنَّاسِ", "m'in S'aRRi lwasw'a:si lXa.nn'a:s"),
]


def read_case(text):
    if text.endswith(" |stop"):
        return R.read(text[:-6], stop=True)
    return R.read(text)


class ReadingModel(unittest.TestCase):
    def test_rules(self):
        for rule, text, want in CASES + [("surah line", t, p) for t, p in SURAH_LINES]:
            with self.subTest(rule=rule, text=text):
                self.assertEqual(read_case(text), want)

    def test_held_rules(self):
        """What the builder holds, by the count: every long vowel (2 counts, 4 before a hamza
        in its word or the next and for madda, 6 before a doubled letter), and the nasal of a
        ghunna, ikhfaa, idghaam with ghunna and iqlaab (2 counts); nothing else."""
        madd = lambda n: ("madd", n)  # noqa: E731
        for text, want in [
            ("بَ", []), ("بَا", [madd(2)]), ("لَآ", [madd(4)]),
            ("جَاءَ", [madd(4)]),                                    # muttasil
            ("السَّمَاۤءِ", [madd(4)]),
            ("اِنَّا اَعْطَيْنَا", [("ghunna", 2), madd(4), madd(2)]),   # munfasil
            ("وَلَا الضَّآلِّيْنَ", [madd(6), madd(2)]),                # lazim
            ("اِنَّ", [("ghunna", 2)]), ("ثُمَّ", [("ghunna", 2)]),
            ("مِنْ شَرِّ", [("ikhfa", 2)]), ("اَنْتُمْ", [("ikhfa", 2)]),
            ("مِنْ بَعْدِ", [("iqlab", 2)]), ("تَرْمِيْهِمْ بِحِجَارَةٍ", [madd(2), ("ikhfa", 2), madd(2)]),
            ("مَنْ يَقُولُ", [("idgham", 2), madd(2)]), ("لَهُمْ مَا", [("idgham", 2), madd(2)]),
            ("مِنْ رَبِّهِمْ", []), ("مِنْ هَادٍ", [madd(2)]),            # no ghunna, izhaar
            ("بَيْتٌ", []), ("اَلْ", []),                               # leen, sukun
        ]:
            with self.subTest(text=text):
                self.assertEqual(R.held(text), want)
        # the Sounds line up with the phonemes the engine says, one a phoneme
        text = "اِنَّآ اَعْطَيْنٰكَ الْكَوْثَرَ"
        said, sounds = R.plan(text)
        self.assertEqual([s.ph for s in sounds][:5], ["?", "i", "n", "n", "a"])
        self.assertEqual([s.hold for s in sounds][2:5], [("ghunna", 2), None, ("madd", 4)])
        self.assertEqual([s.heavy for s in R.plan("طَ صْ")[1]], ["ط", None, "ص"])

    def test_mark_order_does_not_matter(self):
        # shadda typed before or after its vowel, and marks in any order on one letter
        for a, b in [("\u0623\u064e\u0628\u0651\u064e", "\u0623\u064e\u0628\u064e\u0651"),
                     ("\u0643\u064f\u0644\u0651\u064f", "\u0643\u064f\u0644\u064f\u0651")]:
            self.assertEqual(R.read(a), R.read(b))
            self.assertIn("bba" if "\u0628" in a else "llu", R.read(a))

    def test_the_engine_says_what_the_model_reads(self):
        """Phoneme input that the engine echoes back changed would be said changed."""
        if not shutil.which("espeak-ng"):
            self.skipTest("espeak-ng is missing")
        said = [read_case(t) for _, t, _ in CASES] + [p for _, p in SURAH_LINES]
        # one engine run: a line of phoneme input per case, one line of phonemes back per case
        r = subprocess.run(["espeak-ng", "-v", "ar", "-q", "-x"], input="\n\n".join(
            f"[[{p}]]" for p in said) + "\n", capture_output=True, text=True, check=True)
        echoed = [line.strip() for line in r.stdout.splitlines() if line.strip()]
        self.assertEqual(echoed, said)

    def test_the_surah_pages_read(self):
        """Every Arabic text of the chapters that hold surahs reads, and the engine says it."""
        texts = set()

        def walk(v):
            if isinstance(v, str):
                for part in v.split(" | ")[0].split(" = "):
                    if SP.voice_of(part) == "ar" and any(m in part for m in R.VOWEL_MARKS):
                        texts.add(part.strip())
            elif isinstance(v, list):
                for x in v:
                    walk(x)
            elif isinstance(v, dict):
                for x in v.values():
                    walk(x)
        for name in ("11-waqf.json", "13-mashq.json"):
            with open(os.path.join(ROOT, "content", "chapters", name), encoding="utf-8") as f:
                walk(json.load(f))
        said = [R.read(t) for t in sorted(texts)]
        self.assertGreater(len(said), 30)
        if shutil.which("espeak-ng"):
            r = subprocess.run(["espeak-ng", "-v", "ar", "-q", "-x"], input="\n\n".join(
                f"[[{p}]]" for p in said) + "\n", capture_output=True, text=True, check=True)
            self.assertEqual([ln.strip() for ln in r.stdout.splitlines() if ln.strip()], said)

    def test_unreadable_text_is_a_clear_error(self):
        for text, msg in [("bab", "cannot read 'b'"), ("", "nothing to read"),
                          ("\u064eب", "a mark with no letter"), ("، ،", "nothing to read"),
                          ("بسم  قلم", "'بسم' has no vowel marks")]:
            with self.subTest(text=text), self.assertRaisesRegex(R.ReadingError, msg):
                R.read(text)

    def test_engine_input_is_phoneme_input(self):
        self.assertEqual(R.engine_input("بَ"), "[[b'a]]")


class HindiInput(unittest.TestCase):
    CASES = [
        # leen syllables of a spelling, and the reading at its end
        ("बे ज़बर ब, या साकिन बै", "बे ज़बर ब, या साकिन बय्"),
        ("ख़ा ज़बर ख़, वाव साकिन ख़ौ, फ़ा ज़ेर फ़ि: ख़ौफ़ि",
         "ख़ा ज़बर ख़, वाव साकिन ख़व्, फ़ा ज़ेर फ़ि: ख़व्फ़ि"),
        ("हम्ज़ा ज़बर अ, या साकिन ऐ, नून ज़बर न: ऐन", "हम्ज़ा ज़बर अ, या साकिन अय्, नून ज़बर न: अय्नअ"),
        # a reading that ends in zabar keeps its last vowel; one that ends in zer, pesh, a
        # standing vowel or a sukun is read right as written
        ("हम्ज़ा खड़ा ज़बर आ, दाल ज़बर द, मीम ज़बर म: आदम",
         "हम्ज़ा खड़ा ज़बर आ, दाल ज़बर द, मीम ज़बर म: आदमअ"),
        ("काफ़ ज़बर क, या साकिन कै, फ़ा ज़बर फ़: कैफ़", "काफ़ ज़बर क, या साकिन कय्, फ़ा ज़बर फ़: कय्फ़अ"),
        ("लाम खड़ा ज़बर ला, काफ़ ज़ेर कि, नून साकिन किन: लाकिन",
         "लाम खड़ा ज़बर ला, काफ़ ज़ेर कि, नून साकिन किन: लाकिन"),
        ("हा खड़ा ज़बर हा, ज़ाल ज़बर ज़, अलिफ़ ख़ाली ज़ा: हाज़ा", "हा खड़ा ज़बर हा, ज़ाल ज़बर ज़, अलिफ़ ख़ाली ज़ा: हाज़ा"),
        # inside a narration
        ("हिज्जे कीजिए। हम्ज़ा खड़ा ज़बर आ, दाल ज़बर द, मीम ज़बर म: आदम। हर शब्द को छूकर सुनिए।",
         "हिज्जे कीजिए। हम्ज़ा खड़ा ज़बर आ, दाल ज़बर द, मीम ज़बर म: आदमअ। हर शब्द को छूकर सुनिए।"),
        ("वाव लीन। ज़बर के बाद वाव साकिन को नर्मी से मिलाकर पढ़िए, जैसे बौ, तौ, सौ।",
         "वाव लीन। ज़बर के बाद वाव साकिन को नर्मी से मिलाकर पढ़िए, जैसे बव्, तव्, सव्।"),
        # Hindi words stay Hindi: है, और, ऐन (the letter's name), a colon in a sentence
        ("लीन का मतलब है नर्म। वाव साकिन और या साकिन से पहले ज़बर हो।",
         "लीन का मतलब है नर्म। वाव साकिन और या साकिन से पहले ज़बर हो।"),
        ("ऐन ज़बर अ, या साकिन ऐ", "ऐन ज़बर अ, या साकिन अय्"),
        ("लीन के हुरूफ़ दो हैं: वाव साकिन और या साकिन, जब उनसे पहले ज़बर हो",
         "लीन के हुरूफ़ दो हैं: वाव साकिन और या साकिन, जब उनसे पहले ज़बर हो"),
    ]

    def test_inputs(self):
        for text, want in self.CASES:
            with self.subTest(text=text):
                self.assertEqual(SP.hindi_input(text), want)

    def test_the_voice_reads_leen_and_final_vowels(self):
        if not shutil.which("espeak-ng"):
            self.skipTest("espeak-ng is missing")
        r = subprocess.run(["espeak-ng", "-v", "hi", "-q", "-x"],
                           input="\n\n".join(SP.hindi_input(t) for t in ("बे ज़बर ब, या साकिन बै", "या साकिन बौ",
                                                                        "मीम ज़बर म: आदम")) + "\n",
                           capture_output=True, text=True, check=True)
        said = r.stdout
        self.assertNotIn("E:", said)        # ै said [ɛː]
        self.assertNotIn("O:", said)        # ौ said [ɔː]
        self.assertRegex(said, r"a:d@m,?@")  # आदम with its final a


if __name__ == "__main__":
    unittest.main()
