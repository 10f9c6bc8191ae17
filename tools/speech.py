"""Speech for the pack: recordings or espeak-ng, cached by what the engine is given; PCM
assembly; Vorbis.

Everything is 22050 Hz, mono, 16-bit PCM until it is encoded. An utterance is (voice, text):
voice "ar" or "hi". A clip of speech is a list of utterances said one after another with a short
pause between them. The engine never guesses at Arabic: it is given the phonemes of the reading
model (tools/reading.py) as phoneme input; a Hindi text is given as written, except the Arabic
syllables and readings of a spelling (see `hindi_input`). One engine run per utterance makes the
sound and reports the phonemes it said (`-x`); both are cached under a key of the input.

An Arabic utterance is made by the engine's library (tools/engine.py), which also tells where
each phoneme starts, and then held and coloured by tools/shaping.py: the ghunna, ikhfaa,
idghaam, iqlaab and madd spans last their counts, and the emphatic letters are darkened. Its
count and held spans are cached beside its sound (`timing_of`).
"""
import array
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import wave
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

import reading

RATE = 22050
PAUSE_S = 0.30          # between the parts of one clip (spelling, then the syllable)
SPEEDS = {"ar": 120, "hi": 150}   # words per minute; slow enough for a beginner
ENGINE_VERSION = "espeak-ng-2"    # part of every cache key: bump to resynthesise everything
SHAPING_VERSION = "shaping-5"     # part of an Arabic utterance's key: bump when shaping.py changes
OGG_QUALITY = "1"
ARABIC = (0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF)


class SpeechError(RuntimeError):
    pass


def voice_of(text):
    """The voice for a text: Arabic when it holds Arabic letters and no Devanagari, else Hindi."""
    has_ar = any(any(a <= ord(ch) <= b for a, b in ARABIC) for ch in text)
    has_hi = any(0x0900 <= ord(ch) <= 0x097F for ch in text)
    return "ar" if has_ar and not has_hi else "hi"


# -- what the Hindi voice is given
# A spelling (हिज्जे) names each letter with its sign and then the syllable read so far
# ("बे साकिन अब"), and may end in the word's reading (": आदम"). Those syllables and readings are
# Arabic written in Devanagari, and the Hindi voice reads them as Hindi: ऐ/औ as [ɛː]/[ɔː] where the
# Arabic is the leen "ay"/"aw", and a final consonant without its vowel where the Arabic word
# ends in zabar. Only those words are rewritten, into Devanagari that the voice reads right.
SIGN_WORDS = ("ज़बर", "ज़ेर", "पेश", "साकिन", "ख़ाली", "तशदीद", "मद्दा")
LEEN = {"ै": "य्", "ौ": "व्"}
LEEN_ALONE = {"ऐ": "अय्", "औ": "अव्"}
_CONSONANT = re.compile("[क-हक़-य़]़?$")
_CV_LEEN = re.compile("^[क-हक़-य़]़?[ैौ]$")


# Words whose written form the Hindi voice reads wrong whatever the rules above do: it drops a
# vowel that the word keeps (murakkabaat, ja'alahu). Given as written here, they are said right.
SAID_AS = {
    "मुरक्कबात": "मुरक्कबआत",
    "जअलहू": "जअलअ हू", "ख़लक़हू": "ख़लक़अ हू", "नसरहू": "नसरअ हू", "अख़ज़हू": "अख़ज़अ हू",
}


def leen_word(word):
    """बौ -> बव्, ऐनि -> अय्नि: the diphthong letters as a vowel and a consonant."""
    for a, b in LEEN_ALONE.items():
        if word.startswith(a):
            word = b + word[1:]
    return "".join(LEEN.get(ch, ch) for ch in word)


def hindi_input(text):
    """The text the Hindi voice is given for a Hindi text (the text itself when nothing in it
    is Arabic written in Devanagari)."""
    out = []
    for sentence in re.split("(।)", text):
        out.append(_hindi_sentence(sentence, "लीन" in text))
    return "".join(out)


def _hindi_sentence(s, about_leen):
    tokens = re.split(r"(\s+|[,:?!])", s)
    words = [(k, t) for k, t in enumerate(tokens) if t and not t.isspace() and t not in ",:?!"]
    caption = None
    if ":" in tokens:
        colon = tokens.index(":")
        piece = "".join(tokens[:colon]).split(",")[-1].split()
        if piece and len(piece) <= 4 and any(w in SIGN_WORDS for w in piece):
            caption = (colon, piece)
    for j, (k, w) in enumerate(words):
        nxt = tokens[k + 1] if k + 1 < len(tokens) else ""
        prev = words[j - 1][1] if j else ""
        piece_end = nxt in (",", ":", "?", "!", "") or (nxt.isspace() and k + 2 >= len(tokens))
        in_caption = caption is not None and k > caption[0] and \
            all(t not in (",", "?", "!") for t in tokens[caption[0]:k])
        example = about_leen and "जैसे" in [t for _, t in words[:j]] and _CV_LEEN.match(w)
        if (prev == "साकिन" and piece_end) or in_caption or example:
            w = leen_word(w)
        w = SAID_AS.get(w, w)
        if in_caption and piece_end and _CONSONANT.search(w):
            last = caption[1]
            if len(last) >= 2 and last[-2] == "ज़बर" and (len(last) < 3 or last[-3] not in
                                                        ("खड़ा", "खड़े", "खड़ी", "दो")):
                w += "अ"                # the zabar of the word's last letter is said
        tokens[k] = w
    return "".join(tokens)


def input_of(voice, text):
    """Exactly what the engine is given for an utterance."""
    if voice == "ar":
        return reading.engine_input(text)
    return hindi_input(text)


def key_of(*parts):
    h = hashlib.sha1()
    for p in parts:
        h.update(str(p).encode("utf-8"))
        h.update(b"\0")
    return h.hexdigest()[:20]


def read_pcm(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != RATE:
            raise SpeechError(f"{path}: expected {RATE} Hz mono 16-bit")
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
        if sys.byteorder == "big":
            data.byteswap()
        return data


def write_wav(path, pcm):
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        out = pcm
        if sys.byteorder == "big":
            out = array.array("h", pcm)
            out.byteswap()
        w.writeframes(out.tobytes())
    os.replace(tmp, path)


TRIM_PAD = int(RATE * 0.04)


def speech_bounds(pcm, threshold=200):
    """(first, last + 1) sample of the speech in PCM: where it first and last reaches the
    threshold."""
    n = len(pcm)
    i = 0
    while i < n and abs(pcm[i]) < threshold:
        i += 1
    j = n
    while j > i and abs(pcm[j - 1]) < threshold:
        j -= 1
    return i, j


def trim(pcm, threshold=200):
    """Drops the silence that espeak-ng puts before and after speech (keeps 40 ms each side)."""
    i, j = speech_bounds(pcm, threshold)
    return pcm[max(0, i - TRIM_PAD):min(len(pcm), j + TRIM_PAD)]


class Speech:
    """Synthesises and caches utterances; finds recordings in the voice folder."""

    def __init__(self, cache_dir, voice_dir, jobs=None):
        self.cache = cache_dir
        self.voice_dir = voice_dir
        self.jobs = jobs or os.cpu_count() or 2
        os.makedirs(os.path.join(cache_dir, "tts"), exist_ok=True)
        os.makedirs(os.path.join(cache_dir, "rec"), exist_ok=True)
        os.makedirs(os.path.join(cache_dir, "ogg"), exist_ok=True)
        self._pcm = {}
        self._inputs = {}
        self._queue, self._copies = [], []
        self.recordings = {}
        if os.path.isdir(voice_dir):
            for f in sorted(os.listdir(voice_dir)):
                stem, ext = os.path.splitext(f)
                if ext.lower() in (".wav", ".ogg", ".mp3", ".flac", ".opus") and stem not in self.recordings:
                    self.recordings[stem] = os.path.join(voice_dir, f)
        for tool in ("espeak-ng", "sox", "oggenc"):
            if not shutil.which(tool):
                raise SpeechError(f"{tool} is missing: apt-get install espeak-ng sox vorbis-tools")
        # another engine release may say the same input otherwise: it keys the cache too
        self.engine = _run(["espeak-ng", "--version"]).strip()

    # -- cache paths
    def input_of(self, voice, text):
        key = (voice, text)
        if key not in self._inputs:
            self._inputs[key] = input_of(voice, text)
        return self._inputs[key]

    def _tts_path(self, voice, text):
        # two Arabic texts may read alike and hold differently (لَا, لَآ): the holds key it too
        shaped = (SHAPING_VERSION, self._holds_of(text)) if voice == "ar" else ()
        return os.path.join(self.cache, "tts", key_of(ENGINE_VERSION, self.engine, voice,
                                                      SPEEDS[voice], self.input_of(voice, text),
                                                      *shaped) + ".wav")

    def _holds_of(self, text):
        key = ("held", text)
        if key not in self._inputs:
            self._inputs[key] = repr([(s.ph, s.hold, s.heavy) for s in reading.plan(text)[1]])
        return self._inputs[key]

    def phonemes_of(self, voice, text):
        """What the engine reported (`-x`) for the input of an utterance, clauses joined by a
        space."""
        with open(self._tts_path(voice, text)[:-4] + ".x", encoding="utf-8") as f:
            return f.read()

    def _rec_path(self, name):
        src = self.recordings[name]
        st = os.stat(src)
        return os.path.join(self.cache, "rec", key_of(name, st.st_size, int(st.st_mtime)) + ".wav")

    def synthesise(self, utterances, recordings=(), progress="speech"):
        """Makes sure every (voice, text) and every named recording is in the cache, in parallel."""
        todo, paths = [], set()
        arabic = []
        for voice, text in sorted(set(utterances)):
            path = self._tts_path(voice, text)
            # two texts that read alike share one input, so one run
            if path not in paths and not (os.path.exists(path) and
                                          os.path.exists(path[:-4] + ".x") and
                                          (voice != "ar" or os.path.exists(path[:-4] + ".json"))):
                paths.add(path)
                if voice == "ar":
                    arabic.append((text, path))
                else:
                    todo.append(("tts", voice, self.input_of(voice, text), path))
        for name in sorted(set(recordings)):
            path = self._rec_path(name)
            if not os.path.exists(path):
                todo.append(("rec", name, self.recordings[name], path))
        if arabic:
            # the engine's library keeps its state in globals: one engine a process
            with ProcessPoolExecutor(max_workers=self.jobs) as pool:
                done = 0
                for _ in pool.map(_arabic_job, arabic, chunksize=8):
                    done += 1
                    if done % 25 == 0 or done == len(arabic):
                        sys.stderr.write(f"\r{progress}: {done}/{len(arabic)} Arabic said and held")
                        sys.stderr.flush()
                sys.stderr.write("\n")
        if not todo:
            return len(arabic)

        def run(job):
            kind, a, b, path = job
            tmp = path + f".{os.getpid()}.part.wav"
            if kind == "tts":
                said = _run(["espeak-ng", "-v", a, "-s", str(SPEEDS[a]), "-x", "-w", tmp, b])
                phonemes = " ".join(line.strip() for line in said.splitlines() if line.strip())
                with open(tmp + ".x", "w", encoding="utf-8") as f:
                    f.write(phonemes)
                os.replace(tmp + ".x", path[:-4] + ".x")
            else:
                _run(["sox", b, "-r", str(RATE), "-c", "1", "-b", "16", tmp])
            os.replace(tmp, path)

        _in_parallel(self.jobs, run, todo, 25, f"{progress}: {{}}/{len(todo)} synthesised")
        return len(todo) + len(arabic)

    def pcm_of(self, voice, text):
        path = self._tts_path(voice, text)
        if path not in self._pcm:
            raw = read_pcm(path)
            i, j = speech_bounds(raw)
            lead = i - max(0, i - TRIM_PAD)
            timing = {"start": lead, "end": lead + (j - i), "count": None, "held": None}
            if voice == "ar":
                with open(path[:-4] + ".json", encoding="utf-8") as f:
                    meta = json.load(f)
                timing["count"] = meta["count"]
                # the last sound's span runs on into the engine's pause: its speech ends at j
                timing["held"] = [(r, c, max(0, a - i), min(b, j) - i)
                                  for r, c, a, b in meta["held"]]
            self._pcm[path] = (trim(raw), timing)
        return self._pcm[path][0]

    def timing_of(self, voice, text):
        """Where the speech of an utterance starts and ends in `pcm_of` (samples), its count
        (samples, Arabic only) and its held spans [(rule, counts, start, end)] in samples from
        the start of its speech."""
        self.pcm_of(voice, text)
        return self._pcm[self._tts_path(voice, text)][1]

    def recording(self, name):
        path = self._rec_path(name)
        if path not in self._pcm:
            self._pcm[path] = read_pcm(path)
        return self._pcm[path]

    def clip(self, utterances, recording=None):
        """PCM of a list of utterances said in turn (or of the named recording)."""
        return self.clip_timed(utterances, recording)[0]

    def clip_timed(self, utterances, recording=None):
        """(PCM, parts) of a list of utterances said in turn (or of the named recording): a
        part for each utterance, {"start", "end"} of its speech in the PCM, and its "count"
        and "held" (as `timing_of`; None for Hindi and recordings)."""
        if recording and recording in self.recordings:
            pcm = self.recording(recording)
            i, j = speech_bounds(pcm)
            return pcm, [{"start": i, "end": j, "count": None, "held": None}]
        out = array.array("h")
        gap = array.array("h", bytes(2 * int(RATE * PAUSE_S)))
        parts = []
        for i, (voice, text) in enumerate(utterances):
            if i:
                out.extend(gap)
            t = self.timing_of(voice, text)
            parts.append({**t, "start": len(out) + t["start"], "end": len(out) + t["end"]})
            out.extend(self.pcm_of(voice, text))
        return out, parts

    def encode(self, pcm, out_path, serial):
        """Queues PCM for Ogg Vorbis encoding into out_path, through a cache keyed by the PCM;
        `finish_encoding` runs the queue in parallel."""
        digest = hashlib.sha1(pcm.tobytes()).hexdigest()[:24]
        cached = os.path.join(self.cache, "ogg", f"{digest}-{serial}{OGG_QUALITY}.ogg")
        if not os.path.exists(cached):
            wav = cached + ".wav"
            write_wav(wav, pcm)
            self._queue.append((wav, cached, serial))
        self._copies.append((cached, out_path))

    def finish_encoding(self):
        todo, self._queue = self._queue, []

        def run(job):
            wav, cached, serial = job
            _run(["oggenc", "-Q", "-q", OGG_QUALITY, "--serial", str(serial), "-o",
                  cached + ".part", wav])
            os.replace(cached + ".part", cached)
            os.remove(wav)

        if todo:
            _in_parallel(self.jobs, run, todo, 10, f"vorbis: {{}}/{len(todo)} encoded")
        for cached, out_path in self._copies:
            shutil.copyfile(cached, out_path)
        self._copies = []


def _arabic_job(job):
    """One Arabic utterance, in a worker process: the engine's sound held and coloured
    (shaping.py), the phonemes it reports, and the count and held spans, into the cache."""
    import engine
    import shaping
    text, path = job
    phonemes, sounds = reading.plan(text)
    given = f"[[{phonemes}]]"
    pcm, events = engine.synth("ar", SPEEDS["ar"], given)
    short = None
    if not any(s.short for s in sounds):
        # no short vowel of its own: the count is the engine's short vowel in the same place
        plain = [reading.Sound(s.ph, short=s.short or bool(s.hold and s.hold[0] == "madd"))
                 for s in sounds]
        pcm2, ev2 = engine.synth("ar", SPEEDS["ar"], re.sub(r"([aiu]\.?):", r"\1", given))
        short = shaping.count_of(plain, shaping.align(plain, ev2, len(pcm2)))
    try:
        out, count, held = shaping.shape(pcm, sounds, events, short)
    except shaping.ShapingError as e:
        raise SpeechError(f"{text!r}: {e}") from None
    said = _run(["espeak-ng", "-v", "ar", "-s", str(SPEEDS["ar"]), "-q", "-x", given])
    tmp = path + f".{os.getpid()}.part"
    with open(tmp + ".x", "w", encoding="utf-8") as f:
        f.write(" ".join(line.strip() for line in said.splitlines() if line.strip()))
    with open(tmp + ".json", "w", encoding="utf-8") as f:
        json.dump({"count": count, "held": held}, f)
    write_wav(tmp + ".wav", array.array("h", out.tobytes()))
    os.replace(tmp + ".x", path[:-4] + ".x")
    os.replace(tmp + ".json", path[:-4] + ".json")
    os.replace(tmp + ".wav", path)


def fit(pcm, seconds):
    """Speeds PCM up (by dropping samples evenly, tempo kept simple) so that it lasts at most
    `seconds`; used only when a fixed frame span is shorter than its speech."""
    limit = int(seconds * RATE)
    if len(pcm) <= limit:
        return pcm
    if len(pcm) > limit * 1.6:
        return None
    return tempo(pcm, len(pcm) / limit, limit)


def tempo(pcm, factor, limit):
    """Time compression by overlap-add of 30 ms grains (keeps the pitch)."""
    grain = int(RATE * 0.03)
    hop_out = grain // 2
    hop_in = hop_out * factor
    out = array.array("h", bytes(2 * (limit + grain)))
    win = [0.5 - 0.5 * __import__("math").cos(2 * 3.141592653589793 * i / grain) for i in range(grain)]
    acc = [0.0] * (limit + grain)
    pos_out = 0
    pos_in = 0.0
    n = len(pcm)
    while pos_out < limit:
        s = int(pos_in)
        for i in range(grain):
            j = s + i
            if j >= n:
                break
            acc[pos_out + i] += pcm[j] * win[i]
        pos_out += hop_out
        pos_in += hop_in
    for i in range(limit):
        v = int(acc[i])
        out[i] = max(-32768, min(32767, v))
    return out[:limit]


def _in_parallel(jobs, fn, items, every, line):
    """Runs fn on every item on `jobs` threads, rewriting the progress `line` (with {} for the
    count done) every `every` items and at the end."""
    done = 0
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for _ in pool.map(fn, items):
            done += 1
            if done % every == 0 or done == len(items):
                sys.stderr.write("\r" + line.format(done))
                sys.stderr.flush()
    sys.stderr.write("\n")


def _run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise SpeechError(f"{' '.join(cmd[:3])} failed: {r.stderr.decode(errors='replace')[:300]}")
    return r.stdout.decode("utf-8", errors="replace")
