"""Speech for the pack: recordings or espeak-ng, cached by text and voice; PCM assembly; Vorbis.

Everything is 22050 Hz, mono, 16-bit PCM until it is encoded. An utterance is (voice, text):
voice "ar" or "hi". A clip of speech is a list of utterances said one after another with a short
pause between them.
"""
import array
import hashlib
import os
import shutil
import subprocess
import sys
import wave
from concurrent.futures import ThreadPoolExecutor

RATE = 22050
PAUSE_S = 0.30          # between the parts of one clip (spelling, then the syllable)
SPEEDS = {"ar": 120, "hi": 150}   # words per minute; slow enough for a beginner
ENGINE_VERSION = "espeak-ng-1"    # part of every cache key: bump to resynthesise everything
OGG_QUALITY = "1"
ARABIC = (0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF)


class SpeechError(RuntimeError):
    pass


def voice_of(text):
    """The voice for a text: Arabic when it holds Arabic letters and no Devanagari, else Hindi."""
    has_ar = any(any(a <= ord(ch) <= b for a, b in ARABIC) for ch in text)
    has_hi = any(0x0900 <= ord(ch) <= 0x097F for ch in text)
    return "ar" if has_ar and not has_hi else "hi"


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


def trim(pcm, threshold=200):
    """Drops the silence that espeak-ng puts before and after speech (keeps 40 ms each side)."""
    n = len(pcm)
    i = 0
    while i < n and abs(pcm[i]) < threshold:
        i += 1
    j = n
    while j > i and abs(pcm[j - 1]) < threshold:
        j -= 1
    pad = int(RATE * 0.04)
    return pcm[max(0, i - pad):min(n, j + pad)]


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

    # -- cache paths
    def _tts_path(self, voice, text):
        return os.path.join(self.cache, "tts", key_of(ENGINE_VERSION, voice, SPEEDS[voice], text) + ".wav")

    def _rec_path(self, name):
        src = self.recordings[name]
        st = os.stat(src)
        return os.path.join(self.cache, "rec", key_of(name, st.st_size, int(st.st_mtime)) + ".wav")

    def synthesise(self, utterances, recordings=(), progress="speech"):
        """Makes sure every (voice, text) and every named recording is in the cache, in parallel."""
        todo = []
        for voice, text in sorted(set(utterances)):
            path = self._tts_path(voice, text)
            if not os.path.exists(path):
                todo.append(("tts", voice, text, path))
        for name in sorted(set(recordings)):
            path = self._rec_path(name)
            if not os.path.exists(path):
                todo.append(("rec", name, self.recordings[name], path))
        if not todo:
            return 0

        def run(job):
            kind, a, b, path = job
            tmp = path + f".{os.getpid()}.part.wav"
            if kind == "tts":
                _run(["espeak-ng", "-v", a, "-s", str(SPEEDS[a]), "-w", tmp, b])
            else:
                _run(["sox", b, "-r", str(RATE), "-c", "1", "-b", "16", tmp])
            os.replace(tmp, path)

        _in_parallel(self.jobs, run, todo, 25, f"{progress}: {{}}/{len(todo)} synthesised")
        return len(todo)

    def pcm_of(self, voice, text):
        path = self._tts_path(voice, text)
        if path not in self._pcm:
            self._pcm[path] = trim(read_pcm(path))
        return self._pcm[path]

    def recording(self, name):
        path = self._rec_path(name)
        if path not in self._pcm:
            self._pcm[path] = read_pcm(path)
        return self._pcm[path]

    def clip(self, utterances, recording=None):
        """PCM of a list of utterances said in turn (or of the named recording)."""
        if recording and recording in self.recordings:
            return self.recording(recording)
        out = array.array("h")
        gap = array.array("h", bytes(2 * int(RATE * PAUSE_S)))
        for i, (voice, text) in enumerate(utterances):
            if i:
                out.extend(gap)
            out.extend(self.pcm_of(voice, text))
        return out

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
