"""What the builder does to the engine's Arabic speech before it is packed: the lengths the rules
hold, by the count, and the dark colour of the emphatic letters.

The engine says the phonemes of the reading model but does not hold them: a ghunna's noon or a
madd's vowel comes out hardly longer than a plain one, and ض ظ ص ط come out as د ذ س ت. From
where each phoneme starts in the audio (`engine.synth`'s events) this module

- measures the utterance's count: the median length of its short vowels (`count_of`);
- holds each span the model marks (`reading.Sound.hold`) for its counts, pitch kept: the steady
  middle of the sound is stretched by waveform-similarity overlap-add (WSOLA), each grain
  taken where it continues the one before, so there is no dip or click at the joins
  (`lengthen`);
- darkens the emphatic letters: the spectral envelope of the consonant and of the vowels next
  to it is warped towards the lowered second formant (and the lower hiss of ص) that emphasis
  gives (`darken`).

Numbers are samples at engine.RATE (22050 Hz) unless they say ms.
"""
import numpy as np

import engine

RATE = engine.RATE

# -- lengthening
GRAIN = 512                 # WSOLA grain (23 ms): two to four periods of the voice
HOP = GRAIN // 2
SEEK = 160                  # how far a grain may move to continue the one before (7 ms)
STEADY = 0.2                # the fifth at each end of a held sound is its transition: kept
SOUNDING_DB = 30            # a held span's quieter ends than this below its peak are not held
OVER = 1.25                 # a held span lasts its counts to this many times them

# -- the emphatic colour: frequency maps (Hz -> Hz) of the spectral envelope
VOWEL_WARP = ((0, 0), (500, 540), (800, 860), (1100, 960), (1600, 1260), (2300, 1900),
              (3000, 2750), (4000, 3850), (RATE / 2, RATE / 2))
HISS_WARP = ((0, 0), (800, 860), (1600, 1260), (3000, 2700), (5000, 4200), (8000, 7000),
             (RATE / 2, RATE / 2))
BEFORE_MS, AFTER_MS = 40, 90    # how far into the vowels on each side the colour reaches
FFT = 512
FFT_HOP = 128
LPC_ORDER = 20
MAX_GAIN_DB = 15


class ShapingError(ValueError):
    pass


def align(sounds, events, length):
    """[(start, end)] in samples of each of the model's Sounds, from the engine's events (which
    must name the same phonemes in the same order; pauses are skipped). A sound ends where the
    next event starts."""
    timed = [(ph, at) for ph, at in events]
    spans, k = [], 0
    for i, (ph, at) in enumerate(timed):
        if ph in engine.PAUSES:
            continue
        if k >= len(sounds) or sounds[k].ph != ph:
            want = sounds[k].ph if k < len(sounds) else "nothing"
            raise ShapingError(f"the engine said {ph!r} where the model has {want!r} (sound "
                               f"{k + 1})")
        end = timed[i + 1][1] if i + 1 < len(timed) else length
        spans.append((at, max(at, end)))
        k += 1
    if k != len(sounds):
        raise ShapingError(f"the engine said {k} phonemes, the model has {len(sounds)}")
    return spans


def count_of(sounds, spans):
    """The utterance's count in samples: the median length of its short vowels, or None."""
    lens = sorted(b - a for s, (a, b) in zip(sounds, spans) if s.short)
    if not lens:
        return None
    m = len(lens)
    return lens[m // 2] if m % 2 else (lens[m // 2 - 1] + lens[m // 2]) / 2


# ---------------------------------------------------------------- lengthening
def lengthen(pcm, holds):
    """Holds spans longer. `holds`: [(start, end, samples wanted)], apart and in order. Returns
    (new pcm as int16 array, a function mapping an input sample position to the output)."""
    x = np.asarray(pcm, dtype=np.float64)
    knots = [(0.0, 0.0)]            # (input, output) where the map bends
    shift = 0.0
    for a, b, want in holds:
        # a span is held in its steady middle; one the engine made too long is shortened
        # there too, keeping its transitions
        edge = STEADY if want > b - a else STEADY / 2
        c0, c1 = a + edge * (b - a), b - edge * (b - a)
        extra = max(want - (b - a), -0.9 * (c1 - c0))
        if abs(extra) < 1:
            continue
        knots += [(c0, c0 + shift), (c1, c1 + shift + extra)]
        shift += extra
    if shift == 0:
        return np.asarray(pcm, dtype=np.int16), lambda t: t
    n_out = int(round(len(x) + shift))
    k_in = np.array([k[0] for k in knots] + [len(x)])
    k_out = np.array([k[1] for k in knots] + [n_out])

    def to_in(t):                       # beyond either end the map goes on at slope one
        if t < 0:
            return float(t)
        if t > n_out:
            return float(len(x) + t - n_out)
        return float(np.interp(t, k_out, k_in))

    def to_out(t):
        return float(np.interp(t, k_in, k_out))

    win = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(GRAIN) / GRAIN)    # sums to 1 at HOP
    pad = GRAIN + SEEK
    xp = np.concatenate([np.zeros(pad), x, np.zeros(2 * pad)])
    out = np.zeros(n_out + 3 * GRAIN)
    prev = None
    for t_out in range(-HOP, n_out + HOP, HOP):
        nominal = int(round(to_in(t_out))) + pad
        if prev is None:
            pos = nominal
        else:
            natural = prev + HOP
            if abs(natural - nominal) <= 1 and _slope_one(t_out, k_out, k_in):
                pos = natural                   # nothing held here: the sound as it was
            else:
                pos = _best(xp, natural, nominal)
        o = t_out + GRAIN
        if 0 <= o:
            out[o:o + GRAIN] += win * xp[pos:pos + GRAIN]
        prev = pos
    y = out[GRAIN:GRAIN + n_out]
    return np.clip(np.round(y), -32768, 32767).astype(np.int16), to_out


def _slope_one(t_out, k_out, k_in):
    """Whether the map is the identity's slope around this grain (no held span near it)."""
    a, b = float(np.interp(t_out - GRAIN, k_out, k_in)), float(np.interp(t_out + 2 * GRAIN,
                                                                         k_out, k_in))
    return abs((b - a) - 3 * GRAIN) < 1e-6


def _best(xp, natural, nominal):
    """The grain start within SEEK of `nominal` whose sound best continues the grain at
    `natural` (normalised cross-correlation)."""
    ref = xp[natural:natural + GRAIN]
    lo = max(0, nominal - SEEK)
    seg = xp[lo:nominal + SEEK + GRAIN]
    if len(seg) < GRAIN + 1 or not ref.any():
        return nominal
    corr = np.correlate(seg, ref, mode="valid")
    energy = np.convolve(seg * seg, np.ones(GRAIN), mode="valid")
    score = corr / np.sqrt(np.maximum(energy, 1e-9))
    return lo + int(np.argmax(score))


# ---------------------------------------------------------------- the emphatic colour
def darken(pcm, regions):
    """Warps the spectral envelope where emphatic letters are said. `regions`: [(start, end)] of
    each emphatic consonant, with the vowel before it ending at start and the one after it
    starting at end. Returns int16 PCM; outside the regions the sound is unchanged."""
    x = np.asarray(pcm, dtype=np.float64)
    if not regions or len(x) < 2 * FFT:
        return np.asarray(pcm, dtype=np.int16)
    n = len(x)
    before, after = BEFORE_MS * RATE // 1000, AFTER_MS * RATE // 1000
    vowel_w = np.zeros(n)       # how much of the vowel warp each sample gets
    hiss_w = np.zeros(n)
    for a, b in regions:
        a, b = max(0, a), min(n, b)
        hiss_w[a:b] = 1.0
        vowel_w[a:b] = np.maximum(vowel_w[a:b], 1.0)
        lo = max(0, a - before)
        vowel_w[lo:a] = np.maximum(vowel_w[lo:a], np.linspace(0, 1, a - lo, endpoint=False))
        hi = min(n, b + after)
        vowel_w[b:hi] = np.maximum(vowel_w[b:hi], np.linspace(1, 0, hi - b))
    win = np.sqrt(0.5 - 0.5 * np.cos(2 * np.pi * np.arange(FFT) / FFT))    # root Hann
    freqs = np.fft.rfftfreq(FFT, 1 / RATE)
    inv_vowel = _inverse(VOWEL_WARP, freqs)
    inv_hiss = _inverse(HISS_WARP, freqs)
    y = x.copy()
    norm = np.zeros(n)
    acc = np.zeros(n)
    touched = np.zeros(n, dtype=bool)
    for start in range(0, n - FFT + 1, FFT_HOP):
        mid = start + FFT // 2
        wv, wh = vowel_w[mid], hiss_w[mid]
        frame = x[start:start + FFT] * win
        if wv > 0 or wh > 0:
            spec = np.fft.rfft(frame)
            env = _envelope(frame, freqs)
            if env is not None:
                src = inv_hiss if wh >= wv else inv_vowel
                w = max(wv, wh)
                warped = np.interp(src, freqs, env)
                gain_db = np.clip(20 * np.log10(warped / env) * w, -MAX_GAIN_DB, MAX_GAIN_DB)
                frame = np.fft.irfft(spec * 10 ** (gain_db / 20), FFT)
            touched[start:start + FFT] = True
        acc[start:start + FFT] += frame * win
        norm[start:start + FFT] += win * win
    full = (norm > 0.999) & touched
    y[full] = acc[full] / norm[full]
    return np.clip(np.round(y), -32768, 32767).astype(np.int16)


def _inverse(warp, freqs):
    """For each output frequency, the input frequency the warp maps onto it."""
    src = [k[0] for k in warp]
    dst = [k[1] for k in warp]
    return np.interp(freqs, dst, src)


def _envelope(frame, freqs):
    """The LPC spectral envelope of a windowed frame at `freqs`, or None for silence."""
    r = np.correlate(frame, frame, mode="full")[len(frame) - 1:len(frame) + LPC_ORDER]
    if r[0] <= 1e-3 * len(frame):
        return None
    r = r.copy()
    r[0] *= 1.0001                              # a little white noise: a stable filter
    a = np.zeros(LPC_ORDER + 1)
    a[0] = 1.0
    err = r[0]
    for i in range(1, LPC_ORDER + 1):          # Levinson-Durbin
        k = -(r[i] + np.dot(a[1:i], r[i - 1:0:-1])) / err
        a[1:i + 1] = a[1:i + 1] + k * np.concatenate([a[i - 1:0:-1], [1.0]])
        err *= 1 - k * k
        if err <= 0:
            return None
    z = np.exp(-1j * 2 * np.pi * np.outer(freqs / RATE, np.arange(LPC_ORDER + 1)))
    return np.sqrt(err) / np.maximum(np.abs(z @ a), 1e-9)


# ---------------------------------------------------------------- one utterance
def shape(pcm, sounds, events, short_count=None):
    """The builder's work on one Arabic utterance: PCM from the engine, the model's Sounds and
    the engine's events. `short_count`: the count (samples) to use when the utterance has no
    short vowel of its own. Returns (int16 PCM, count in samples, [(rule, counts, start, end)]
    of the held spans in the returned PCM)."""
    spans = align(sounds, events, len(pcm))
    count = count_of(sounds, spans) or short_count
    if count is None and any(s.hold for s in sounds):
        raise ShapingError("no short vowel to measure a count by")
    regions = _merge([spans[i] for i, s in enumerate(sounds) if s.heavy])
    x = darken(pcm, regions) if regions else np.asarray(pcm, dtype=np.int16)
    holds = [(_sounding(x, *spans[i]), s.hold) for i, s in enumerate(sounds) if s.hold]
    y, to_out = lengthen(x, [(a, b, _wanted(b - a, counts * count))
                             for (a, b), (_, counts) in holds])
    out = [(rule, counts, int(round(to_out(a))), int(round(to_out(b))))
           for (a, b), (rule, counts) in holds]
    return y, count, out


def _sounding(x, a, b):
    """The part of a phoneme's span that sounds: a nasal's span before a stop runs on into the
    stop's silent closure, which is not held."""
    step = RATE // 200                                  # 5 ms
    if b - a < 4 * step:
        return a, b
    levels = [float(np.sqrt(np.mean(np.asarray(x[k:k + step], dtype=np.float64) ** 2)))
              for k in range(a, b - step + 1, step)]
    floor = max(levels) * 10 ** (-SOUNDING_DB / 20)
    on = [k for k, v in enumerate(levels) if v >= floor]
    return a + on[0] * step, min(b, a + (on[-1] + 1) * step)


def _wanted(length, target):
    """A held span's length: at least its counts, at most OVER times them (the engine lengthens
    a stressed or final long vowel well past two counts)."""
    return int(round(min(max(length, target), OVER * target)))


def _merge(regions):
    out = []
    for a, b in sorted(regions):
        if out and a <= out[-1][1]:
            out[-1] = (out[-1][0], max(out[-1][1], b))
        else:
            out.append((a, b))
    return out
