"""Reading content/: speech texts and chart items, with errors that name the file and item."""
import json
import os

import speech as SP

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class ContentError(Exception):
    pass


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise ContentError(f"{os.path.relpath(path, ROOT)}: {e}")


def parts_of(value, where):
    """Speech written in content -> list of (voice, text)."""
    if value is None:
        return []
    if isinstance(value, str):
        value = [value]
    if not isinstance(value, list) or not all(isinstance(v, str) and v.strip() for v in value):
        raise ContentError(f"{where}: speech must be a text or a list of texts")
    return [(SP.voice_of(v), v.strip()) for v in value]


def chart_item(v, where):
    """A chart item: "TEXT", "TEXT = SAID", "TEXT | SPELLING" or an object with text, say,
    spell, caption."""
    if isinstance(v, str):
        d = {}
        s = v
        if " | " in s:
            s, d["spell"] = [x.strip() for x in s.split(" | ", 1)]
        if " = " in s:
            s, d["say"] = [x.strip() for x in s.split(" = ", 1)]
        d["text"] = s.strip()
    elif isinstance(v, dict) and "text" in v:
        d = dict(v)
    else:
        raise ContentError(f"{where}: an item is a text or an object with \"text\"")
    say = parts_of(d.get("say", d["text"]), where)
    if d.get("spell") and ":" in d["spell"] and "caption" not in d:
        # a word's spelling ends with its reading ("…: आदम"), which the tile shows too
        d["caption"] = d["spell"].rsplit(":", 1)[1].strip()
    if d.get("spell"):
        say = parts_of(d["spell"], where) + say
    if d.get("then"):
        say = say + parts_of(d["then"], where)
    d["speech"] = say
    return d


