"""The builder's work on the engine's Arabic speech: spans held by the count with the pitch kept
and no dip or click at the joins, the emphatic colour, and the engine's phoneme events lined up
with the reading model."""
import os
import sys
import unittest

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import reading as R  # noqa: E402
import shaping as S  # noqa: E402

RATE = S.RATE


def voice_like(seconds, f0=120.0, seed=1):
    """A steady voiced sound: harmonics of f0 under a vowel-like envelope, a little jitter."""
    t = np.arange(int(seconds * RATE)) / RATE
    rng = np.random.default_rng(seed)
    phase = 2 * np.pi * np.cumsum(f0 * (1 + 0.003 * rng.standard_normal(len(t)))) / RATE
    x = sum(np.cos(k * phase) / k * (3.0 if 11 <= k <= 14 else 1.0) for k in range(1, 30))
    return (6000 * x / np.max(np.abs(x))).astype(np.int16)


def period(x):
    """The fundamental period (samples) of a voiced stretch, by autocorrelation."""
    x = np.asarray(x, dtype=np.float64) - np.mean(x)
    ac = np.correlate(x, x, mode="full")[len(x) - 1:]
    lo, hi = RATE // 400, RATE // 60
    return lo + int(np.argmax(ac[lo:hi]))


def levels_db(x, a, b, frame=882):
    x = np.asarray(x, dtype=np.float64)
    return [20 * np.log10(np.sqrt(np.mean(x[k:k + frame] ** 2)) + 1)
            for k in range(a, b - frame + 1, frame)]


class Lengthen(unittest.TestCase):
    def test_a_held_span_lasts_what_it_is_asked_pitch_kept_without_dip_or_click(self):
        x = voice_like(0.6)
        a, b = int(0.2 * RATE), int(0.3 * RATE)
        want = int(0.35 * RATE)
        y, to_out = S.lengthen(x, [(a, b, want)])
        self.assertEqual(len(y), len(x) + want - (b - a))
        self.assertAlmostEqual(to_out(b) - to_out(a), want, delta=1)
        self.assertAlmostEqual(to_out(len(x)), len(y), delta=1)
        # what comes before the span is the sound itself, sample for sample
        np.testing.assert_array_equal(y[:a], x[:a])
        held = y[int(to_out(a)):int(to_out(b))]
        self.assertAlmostEqual(period(held), period(x[a:b]), delta=2)
        # its level as steady as the sound's own (no dip where grains join)
        lv, own = levels_db(y, int(to_out(a)), int(to_out(b))), levels_db(x, a, b)
        self.assertLess(max(lv) - min(lv), max(own) - min(own) + 1.0, lv)
        second = lambda v: np.max(np.abs(np.diff(np.asarray(v, dtype=np.float64), 2)))  # noqa
        self.assertLess(second(y), 1.2 * second(x))

    def test_shortened_when_far_too_long_and_untouched_without_holds(self):
        x = voice_like(1.0)
        y, to_out = S.lengthen(x, [(2000, 18000, 8000)])
        self.assertAlmostEqual(to_out(18000) - to_out(2000), 8000, delta=1)
        lv, own = levels_db(y, 4000, 8000), levels_db(x, 4000, 8000)
        self.assertLess(max(lv) - min(lv), max(own) - min(own) + 1.0)
        same, ident = S.lengthen(x, [])
        np.testing.assert_array_equal(same, x)
        self.assertEqual(ident(123), 123)

    def test_the_wanted_length_keeps_to_the_counts(self):
        self.assertEqual(S._wanted(100, 300), 300)          # held out to its counts
        self.assertEqual(S._wanted(330, 300), 330)          # long enough: as it is
        self.assertEqual(S._wanted(900, 300), 375)          # far too long: down to 1.25 times


class Darken(unittest.TestCase):
    def test_the_colour_stays_in_its_region_and_lowers_the_spectrum_there(self):
        x = voice_like(0.8)
        a, b = int(0.3 * RATE), int(0.4 * RATE)
        y = S.darken(x, [(a, b)])
        reach = S.AFTER_MS * RATE // 1000 + S.FFT
        np.testing.assert_array_equal(y[:a - S.BEFORE_MS * RATE // 1000 - S.FFT],
                                      x[:a - S.BEFORE_MS * RATE // 1000 - S.FFT])
        np.testing.assert_array_equal(y[b + reach:], x[b + reach:])

        def centroid(v):
            s = np.abs(np.fft.rfft(np.asarray(v, dtype=np.float64) * np.hanning(len(v)))) ** 2
            f = np.fft.rfftfreq(len(v), 1 / RATE)
            band = (f > 500) & (f < 4000)
            return (s[band] * f[band]).sum() / s[band].sum()
        self.assertLess(centroid(y[a:b]), 0.9 * centroid(x[a:b]))
        self.assertAlmostEqual(period(y[a:b]), period(x[a:b]), delta=2)


class Align(unittest.TestCase):
    def test_events_line_up_with_the_sounds_or_fail_by_name(self):
        sounds = R.plan("اِنَّ")[1]
        events = [("_:", 0), ("?", 100), ("i", 300), ("n", 900), ("n", 1500), ("a", 2000),
                  ("_:", 2600), ("_", 3000)]
        self.assertEqual(S.align(sounds, events, 3000),
                         [(100, 300), (300, 900), (900, 1500), (1500, 2000), (2000, 2600)])
        self.assertEqual(S.count_of(sounds, S.align(sounds, events, 3000)), 600)
        with self.assertRaisesRegex(S.ShapingError, "said 'm' where the model has 'n'"):
            S.align(sounds, events[:3] + [("m", 900)] + events[4:], 3000)
        with self.assertRaisesRegex(S.ShapingError, "said 4 phonemes, the model has 5"):
            S.align(sounds, events[:5] + events[6:], 3000)


class TheEngine(unittest.TestCase):
    """The engine's own speech, held: the ghunna of اِنَّ and the madd of لَآ against لَا."""

    @classmethod
    def setUpClass(cls):
        try:
            import engine
            engine.synth("ar", 120, "[[b'a]]")
        except Exception as e:          # noqa: BLE001 (no library: nothing to hear)
            raise unittest.SkipTest(f"libespeak-ng: {e}")
        cls.engine = engine

    def said(self, text, short=None):
        phonemes, sounds = R.plan(text)
        pcm, events = self.engine.synth("ar", 120, f"[[{phonemes}]]")
        return S.shape(pcm, sounds, events, short) + (len(pcm),)

    def test_held_by_the_count(self):
        y, count, held, n = self.said("اِنَّ")
        (rule, counts, a, b), = held
        self.assertEqual((rule, counts), ("ghunna", 2))
        self.assertGreaterEqual(b - a, 2 * count - 1)
        self.assertGreater(len(y) - n, 0.5 * count)           # held out, longer than said
        self.assertGreater(min(levels_db(y, a + (b - a) // 5, b - (b - a) // 5)), 50)
        short = self.said("لَ")[1]
        long2 = self.said("لَا", short)
        long4 = self.said("لَآ", short)
        d2, d4 = (h[2][0][3] - h[2][0][2] for h in (long2, long4))
        self.assertGreaterEqual(d4, 4 * short - 1)
        self.assertGreater(d4 - d2, 1.4 * short)              # well over a count more


if __name__ == "__main__":
    unittest.main()
