"""espeak-ng as a library (libespeak-ng, through ctypes): the sound of an utterance and where
each of its phonemes starts in it.

    pcm, events = synth("ar", 120, "[[?'inna]]")   # events: [("?", 1455), ("i", 1905), ...]

The sound is the same, sample for sample, as `espeak-ng -v VOICE -s RATE -w` makes for the same
input (the command line runs this library with the same flags). One process holds one engine:
the library keeps its state in globals, so callers in parallel use processes, not threads.
"""
import array
import ctypes
import ctypes.util

RATE = 22050

_AUDIO_OUTPUT_SYNCHRONOUS = 2
_INITIALIZE_PHONEME_EVENTS = 0x0001
_CHARS_UTF8, _PHONEMES, _ENDPAUSE = 0x1, 0x100, 0x1000   # the command line's flags
_EVENT_LIST_TERMINATED, _EVENT_PHONEME = 0, 7
_PARAM_RATE = 1
PAUSES = ("_", "_:", "_!", "_!!")     # events for silence, not phonemes of the text


class EngineError(RuntimeError):
    pass


class _Id(ctypes.Union):
    _fields_ = [("number", ctypes.c_int), ("name", ctypes.c_char_p), ("string", ctypes.c_char * 8)]


class _Event(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("unique_identifier", ctypes.c_uint),
                ("text_position", ctypes.c_int), ("length", ctypes.c_int),
                ("audio_position", ctypes.c_int), ("sample", ctypes.c_int),
                ("user_data", ctypes.c_void_p), ("id", _Id)]


_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int,
                             ctypes.POINTER(_Event))


class _Engine:
    def __init__(self):
        name = ctypes.util.find_library("espeak-ng") or "libespeak-ng.so.1"
        try:
            self.lib = ctypes.CDLL(name)
        except OSError as e:
            raise EngineError(f"libespeak-ng cannot be loaded ({e}): apt-get install "
                              f"libespeak-ng1") from None
        rate = self.lib.espeak_Initialize(_AUDIO_OUTPUT_SYNCHRONOUS, 0, None,
                                          _INITIALIZE_PHONEME_EVENTS)
        if rate != RATE:
            raise EngineError(f"libespeak-ng speaks at {rate} Hz, the pack is made at {RATE}")
        self.pcm = array.array("h")
        self.events = []
        self._cb = _CALLBACK(self._collect)      # kept: the library holds only the pointer
        self.lib.espeak_SetSynthCallback(self._cb)
        self.lib.espeak_Synth.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                          ctypes.c_void_p, ctypes.c_void_p]
        self.voice = None

    def _collect(self, wav, n, events):
        if n > 0 and wav:
            self.pcm.frombytes(ctypes.string_at(wav, 2 * n))
        i = 0
        while events[i].type != _EVENT_LIST_TERMINATED:
            e = events[i]
            if e.type == _EVENT_PHONEME:
                self.events.append((e.id.string.decode("ascii", "replace"), e.sample))
            i += 1
        return 0

    def synth(self, voice, rate, text):
        if voice != self.voice:
            if self.lib.espeak_SetVoiceByName(voice.encode()) != 0:
                raise EngineError(f"espeak-ng has no voice {voice!r}")
            self.voice = voice
        self.lib.espeak_SetParameter(_PARAM_RATE, rate, 0)
        self.pcm, self.events = array.array("h"), []
        data = text.encode("utf-8")
        err = self.lib.espeak_Synth(data, len(data) + 1, 0, 0, 0,
                                    _CHARS_UTF8 | _PHONEMES | _ENDPAUSE, None, None)
        if err != 0 or self.lib.espeak_Synchronize() != 0:
            raise EngineError(f"espeak-ng could not say {text!r} (error {err})")
        return self.pcm, self.events


_engine = None


def synth(voice, rate, text):
    """(PCM at RATE, [(phoneme, first sample)]) of one utterance; pauses are among the events."""
    global _engine
    if _engine is None:
        _engine = _Engine()
    return _engine.synth(voice, rate, text)
