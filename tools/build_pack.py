#!/usr/bin/env python3
"""Builds the content pack from content/: speech, sound tracks, laid-out pages, scene.json.

    python3 tools/build_pack.py --out build/pack [--cache build/speech-cache] [--jobs N]

Standard library only; needs espeak-ng, sox and oggenc (vorbis-tools) on the PATH. The output
is the same for the same content: every timing, layout and encoder setting is derived from the
content and the recorded or synthesised speech.
"""
import argparse
import array
import json
import math
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contract as C  # noqa: E402
import layout as L  # noqa: E402
import speech as SP  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONTS = {
    "arabic": "/usr/share/fonts/opentype/fonts-hosny-amiri/AmiriQuran.ttf",
    "hindi": "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
    "latin": "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
}
FPS = C.FPS
LEAD_S = 0.08            # silence before the speech of a segment
TAIL_FRAMES = 6          # silence after it, before the segment's end frame
# A segment whose window holds more silence after its speech than REPEAT_AFTER_S leaves it for
# its end frame SKIP_AFTER_S after the speech ("speechEnd"): a repeat follows the speech, not
# the silence that the table's frames leave.
REPEAT_AFTER_S = 0.5
SKIP_AFTER_S = 0.15


from content_model import ContentError, chart_item, load_json, parts_of  # noqa: E402


class Book:
    """The content of the whole book, read from content/."""

    def __init__(self, content_dir):
        self.dir = content_dir
        self.ui = load_json(os.path.join(content_dir, "ui.json"))
        self.library = load_json(os.path.join(content_dir, "library.json"))
        chapters_dir = os.path.join(content_dir, "chapters")
        self.chapters = []
        self.pages = []
        for fn in sorted(os.listdir(chapters_dir)):
            if not fn.endswith(".json"):
                continue
            ch = load_json(os.path.join(chapters_dir, fn))
            ch["_file"] = "content/chapters/" + fn
            self.chapters.append(ch)
            for i, pg in enumerate(ch.get("pages", [])):
                pg["_where"] = f"{ch['_file']} page {i + 1}"
                pg["_chapter"] = ch
                pg["_first"] = i == 0
                self.pages.append(pg)
        if len(self.pages) != C.PAGE_COUNT:
            raise ContentError(f"content/chapters: {len(self.pages)} pages, the book has "
                               f"{C.PAGE_COUNT}")
        for n, pg in enumerate(self.pages, 1):
            pg["_n"] = n


def chapter_table(book, page_labels):
    """Each row of the chapter index and the pages it covers: a chapter its own pages, an extra
    row (the game) the one page it opens. The app counts the items heard over these pages."""
    rows = []
    for ch in book.chapters:
        if ch.get("key") is None:
            continue
        ns = [pg["_n"] for pg in ch.get("pages", [])]
        rows.append({"key": str(ch["key"]), "first": min(ns), "last": max(ns)})
        for extra in ch.get("index_extra", []):
            n = page_labels.get("_" + extra["key"])
            if n is None:
                raise ContentError(f"{ch['_file']}: index row {extra['key']} opens no page")
            rows.append({"key": extra["key"], "first": n, "last": n})
    return rows


# ====================================================================== the builder
class Builder:
    def __init__(self, book, sp):
        self.book = book
        self.sp = sp
        self.symbols = {}
        self.sounds = {}        # name -> (parts, recording name)
        self.tracks = {}        # track -> {"segments": [parts], "longest": k or None}
        self.track_pages = {}   # track -> page number
        self.subclips = {}      # symbol -> [(label, parts)] for no1 / mcSubTitle clips
        self.heading_runs = {}  # heading clip -> sound name it runs beside
        self.used_tracks = set()
        self.shown = {}         # (sound, segment or None) -> text on screen
        self.sound_pages = {}   # sound or sub-heading clip -> page number
        self._pages_by_where = {pg["_where"]: pg["_n"] for pg in book.pages}
        self.timing = {}        # (sound, segment or None) -> its window, speech, counts, held

    # -------------------------------------------------------------- helpers
    def sym(self, name, frames=1, kind="clip", placements=None, labels=None, actions=None,
            stream=None):
        if name in self.symbols:
            raise ContentError(f"symbol {name} made twice")
        s = {"kind": kind, "frames": frames}
        if labels:
            s["labels"] = labels
        if stream:
            s["stream"] = stream
        if actions:
            s["actions"] = {str(k): v for k, v in sorted(actions.items())}
        s["placements"] = [q for p in (placements or []) for q in L.solid_border(p)]
        self.symbols[name] = s
        return name

    def sound(self, name, value, where):
        parts = parts_of(value, f"{where}: sound {name}")
        if not parts and name not in self.sp.recordings:
            raise ContentError(f"{where}: sound {name} has no text")
        if name in self.sounds and self.sounds[name][0] != parts:
            raise ContentError(f"{where}: sound {name} is given two different texts")
        self.sounds[name] = (parts, name)
        self.sound_pages.setdefault(name, self.page_of(where))

    def page_of(self, where):
        """The page a `where` of the content names ("content/chapters/F page K: ..."), or None."""
        m = re.match(r"content/chapters/\S+ page \d+", where or "")
        return self._pages_by_where.get(m.group(0)) if m else None

    def button(self, name, w, h, label, font="hindi", style="pill", size=None, sub=None,
               wrap=False, break_after=None):
        """A button symbol: a rounded tile with its label centred; with `wrap`, an Arabic label
        too long for one line at a readable size takes two lines (the first `break_after`
        words, or the most even halves)."""
        w, h = max(w, C.MIN_TAP), max(h, C.MIN_TAP)
        fill, edge, ink = {
            "pill": (L.PILL, None, L.PILL_TEXT), "tile": (L.TILE, L.TILE_EDGE, L.INK),
            "final": (L.TILE_FINAL, L.ACCENT, L.INK), "soft": (L.SOFT, L.TILE_EDGE, L.HEAD),
            "bar": ("#2b7a74", None, L.BAR_TEXT), "board": (L.BOARD, L.BOARD_EDGE, L.HEAD),
        }[style]
        pl = [L.rect(w, h, fill, stroke=edge, sw=2 if edge else 0, r=14)]
        if sub:
            top_h = h * 0.66
            pl.append(L.centred_text(label, font, ink, 0, 2, w, top_h, size or 64, mouse=False))
            pl.append(L.centred_text(sub, "hindi", L.TEXT, 0, top_h - 4, w, h - top_h, 22,
                                     mouse=False))
        elif wrap and font == "arabic" and len(label.split()) > 1 and \
                L.fit_size(label, font, w - 8, h, min(size or 64, int(h / 2.4))) < \
                0.8 * min(size or 64, int(h / 2.4)):
            # two lines share the height: a line's glyphs sit about 1.2 em below its top
            lines, hl = L.halves(label, font, break_after), (h - 8) / 2
            fs = min(L.fit_size(t, font, w - 16, 10 ** 6, min(size or 64, int(hl / 2.0)))
                     for t in lines)
            for i, line in enumerate(lines):
                mid = 4 + i * hl + hl / 2
                pl.append(L.text(line, font, fs, ink, 4, mid - 1.2 * fs, w - 8,
                                 L.line_height(font, fs), mouse=False))
        else:
            pl.append(L.centred_text(label, font, ink, 0, 0, w, h, size or 34, mouse=False))
        return self.sym(name, kind="button", placements=pl)

    # -------------------------------------------------------------- tracks
    def add_track(self, track, items, final, where, page):
        if track not in C.TRACKS:
            raise ContentError(f"{where}: unknown track {track}")
        if track in self.tracks:
            raise ContentError(f"{where}: track {track} is already used on page "
                               f"{self.track_pages.get(track)}")
        _, n, has_final = C.TRACKS[track]
        segs = [it["speech"] for it in items]
        if len(segs) != n:
            raise ContentError(f"{where}: track {track} has {n} segments, the chart has "
                               f"{len(segs)} items")
        if has_final and not final:
            raise ContentError(f"{where}: track {track} needs a \"final\" item (segment {n + 1})")
        if final and not has_final:
            raise ContentError(f"{where}: track {track} has no final hold; drop \"final\"")
        if final:
            segs.append(final["speech"])
        for k, it in enumerate(items + ([final] if final else [])):
            self.shown[(track, k + 1)] = it.get("text")
        self.tracks[track] = {"segments": segs}
        if page:
            self.track_pages[track] = page

    def chart(self, owner, cname, chart, box, where, page, style_cols=None, big=64,
              caption_size=22):
        """A container of tile buttons btn1..btnN (+ the final one); returns placement."""
        items = [chart_item(v, f"{where}: {cname} item {i + 1}")
                 for i, v in enumerate(chart.get("items", []))]
        final = None
        if chart.get("final") == "all":
            said = [t for it in items for v, t in it["speech"] if v == "ar"]
            final = {"text": self.book.ui["final_label"], "speech": [("ar", " ، ".join(said))]}
        elif chart.get("final"):
            final = chart_item(chart["final"], f"{where}: {cname} final")
        self.add_track(chart["track"], items, final, f"{where}: {cname}", page)
        x, y, w, h = box
        n = len(items) + (1 if final else 0)
        cols = chart.get("cols") or style_cols
        boxes, used = L.grid(n, x, y, w, h, cols=cols, max_h=chart.get("max_h", 170))
        pl = []
        for i, it in enumerate(items + ([final] if final else [])):
            k = i + 1
            bx, by, bw, bh = boxes[i]
            is_final = final is not None and i == len(items)
            font = "hindi" if SP.voice_of(it["text"]) == "hi" else "arabic"
            name = self.button(f"{owner}.{cname}.{k}", bw, bh, it["text"], font=font,
                               style="final" if is_final else "tile",
                               size=chart.get("size", big if font == "arabic" else 30),
                               sub=it.get("caption"), wrap=chart.get("wrap", False),
                               break_after=it.get("break_after"))
            # a line of the Quran carries its reference, which the checker verifies
            extra = {"data": {"quran": it["quran"]}} if it.get("quran") else {}
            pl.append(L.place(name, bx - x, by - y, f"btn{k}", **extra))
        cont = self.sym(f"{owner}.{cname}", placements=pl)
        return L.place(cont, x, y, cname), boxes, used

    # -------------------------------------------------------------- frames of tracks
    def plan_track(self, track, needs):
        """End frames of every segment, from the frames its speech needs and the fixed rows.

        A segment's length counts its frames from its label to its end frame, both included,
        so segment k ends at end[k-1] + length[k] with end[0] = 1 (label "_1" on frame 2).
        Between two fixed end frames the free segments share the frames in proportion to what
        their speech needs."""
        fixed = C.TELLING.get(track, {})
        lengths = C.TELLING_LENGTHS.get(track, {})
        m = len(needs)
        want = [max(C.SEGMENT_MIN_FRAMES, n) for n in needs]
        for k, v in lengths.items():
            if k != "max":
                want[k - 1] = v
        if "max" in lengths:
            longest = max(range(m), key=lambda i: needs[i])
            if needs[longest] > lengths["max"]:
                raise ContentError(f"track {track}: segment {longest + 1} needs "
                                   f"{needs[longest]} frames, more than {lengths['max']}")
            want[longest] = lengths["max"]
        ends = [None] * (m + 1)
        ends[0] = 1
        for k, e in fixed.items():
            if k > m:
                raise ContentError(f"track {track}: fixed end of segment {k}, it has {m}")
            ends[k] = e
        prev = 0
        for a in sorted(k for k in fixed) + [None]:
            if a is None:
                for i in range(prev + 1, m + 1):
                    ends[i] = ends[i - 1] + want[i - 1]
                break
            if a > prev + 1:
                ws = want[prev:a]
                scale = (ends[a] - ends[prev]) / sum(ws)
                cum = 0
                for i in range(prev + 1, a):
                    cum += ws[i - prev - 1]
                    ends[i] = ends[prev] + int(round(cum * scale))
            prev = a
        return ends[1:]

    def build_track_audio(self, out_dir):
        plans = {}
        for t_i, track in enumerate(sorted(self.tracks)):
            segs = self.tracks[track]["segments"]
            timed = [self.sp.clip_timed(p, recording=f"{track}_{k + 1}")
                     for k, p in enumerate(segs)]
            pcms = [t[0] for t in timed]
            needs = [math.ceil((LEAD_S + len(p) / SP.RATE) * FPS) + TAIL_FRAMES + 1 for p in pcms]
            ends = self.plan_track(track, needs)
            frames = ends[-1]
            total = int(round(frames / FPS * SP.RATE))
            buf = array.array("h", bytes(2 * total))
            starts = [2] + [e + 1 for e in ends[:-1]]
            skips = {}
            for k, (st, en, pcm) in enumerate(zip(starts, ends, pcms)):
                span = (en - st) / FPS - LEAD_S - 0.04
                scale = 1.0
                if len(pcm) / SP.RATE > span:
                    self.fitted.append((track, k + 1, len(pcm) / SP.RATE / span))
                    fitted = SP.fit(pcm, span)
                    if fitted is None:
                        raise ContentError(f"track {track} segment {k + 1}: speech of "
                                           f"{len(pcm) / SP.RATE:.2f} s does not fit its "
                                           f"{en - st + 1} frames")
                    scale = len(fitted) / len(pcm)
                    pcm = fitted
                off = int(round(((st - 1) / FPS + LEAD_S) * SP.RATE))
                buf[off:off + len(pcm)] = pcm
                parts = [_scaled(p, off, scale) for p in timed[k][1]]
                last = parts[-1]["speech"][1] / 1000
                leave = en
                if (en - 1) / FPS - last > REPEAT_AFTER_S:
                    leave = math.ceil((last + SKIP_AFTER_S) * FPS) + 1
                    if st < leave < en:
                        skips[leave] = "speechEnd"
                    else:
                        leave = en
                self.timing[(track, k + 1)] = _timing(parts, st, leave)
            self.sp.encode(buf, os.path.join(out_dir, "audio", f"{track}.ogg"), 1000 + t_i)
            plans[track] = (starts, ends, frames, skips)
            self.sounds_meta[track] = {"file": f"audio/{track}.ogg",
                                       "ms": int(round(frames * 1000 / FPS))}
        return plans

    def track_symbols(self, plans):
        for track, (variant, n, has_final) in C.TRACKS.items():
            if track not in plans:
                raise ContentError(f"track {track} is not in the content: give it a chart "
                                   f"or list it in content/library.json")
            starts, ends, frames, skips = plans[track]
            labels = {f"_{k + 1}": s for k, s in enumerate(starts)}
            actions = {1: "rest", **skips}
            for k, e in enumerate(ends):
                actions[e] = "finalHold" if has_final and k == n else "segmentEnd"
            self.sym(track, frames=frames, labels=labels, actions=actions, stream=track)

    # -------------------------------------------------------------- sub-heading clips
    def subclip(self, name, headings, where, title_w=C.STAGE_W - 2 * L.MARGIN, h=64,
                kind="no1"):
        """A clip at rest on frame 1 whose spoken headings start at frame 2 and at labels."""
        self.subclips[name] = [(hd.get("label"), parts_of(hd["say"], f"{where}: {kind}"))
                               for hd in headings]
        for k, hd in enumerate(headings):
            self.shown[(name, k + 1)] = hd.get("title")
        self.sound_pages[name] = self.page_of(where)
        title = headings[0]["title"]
        self._subclip_look[name] = (title, title_w, h)

    def build_subclips(self, out_dir):
        for s_i, name in enumerate(sorted(self.subclips)):
            heads = self.subclips[name]
            timed = [self.sp.clip_timed(p) for _, p in heads]
            pcms = [t[0] for t in timed]
            frame = 2
            labels, actions = {}, {1: "stop"}
            starts = []
            for (label, _), pcm in zip(heads, pcms):
                ln = math.ceil((LEAD_S + len(pcm) / SP.RATE) * FPS) + TAIL_FRAMES
                if label:
                    labels[label] = frame
                starts.append(frame)
                frame += ln
                actions[frame - 1] = "stop"
            frames = frame - 1
            buf = array.array("h", bytes(2 * int(round(frames / FPS * SP.RATE))))
            ends = [s - 1 for s in starts[1:]] + [frames]
            for k, (st, en, pcm) in enumerate(zip(starts, ends, pcms)):
                off = int(round(((st - 1) / FPS + LEAD_S) * SP.RATE))
                buf[off:off + len(pcm)] = pcm
                self.timing[(name, k + 1)] = _timing([_scaled(p, off) for p in timed[k][1]],
                                                     st, en)
            self.sp.encode(buf, os.path.join(out_dir, "audio", f"{name}.ogg"), 3000 + s_i)
            self.sounds_meta[name] = {"file": f"audio/{name}.ogg",
                                      "ms": int(round(frames * 1000 / FPS))}
            title, w, h = self._subclip_look[name]
            pl = [L.rect(w, h, L.SOFT, r=12, stroke=L.ACCENT, sw=2),
                  L.rect(10, h - 20, L.ACCENT, x=w - 22, y=10, r=4),
                  L.centred_text(title, "hindi", L.HEAD, 0, 0, w - 30, h, 32, mouse=False)]
            self.sym(name, frames=frames, labels=labels, actions=actions, stream=name,
                     placements=pl)

    # -------------------------------------------------------------- sounds
    def build_sounds(self, out_dir):
        for s_i, name in enumerate(sorted(self.sounds)):
            parts, rec = self.sounds[name]
            pcm, timed = self.sp.clip_timed(parts, recording=rec)
            lead = bytes(2 * int(SP.RATE * 0.05))
            buf = array.array("h", lead)
            buf.extend(pcm)
            buf.extend(array.array("h", bytes(2 * int(SP.RATE * 0.15))))
            self.timing[(name, None)] = _timing([_scaled(p, len(lead) // 2) for p in timed],
                                                1, len(buf) / SP.RATE * FPS + 1)
            self.sp.encode(buf, os.path.join(out_dir, "audio", f"{name}.ogg"), 5000 + s_i)
            self.sounds_meta[name] = {"file": f"audio/{name}.ogg",
                                      "ms": int(round(len(buf) * 1000 / SP.RATE))}


    # -------------------------------------------------------------- the speech manifest
    def speech_manifest(self):
        """speech.json: for every packaged sound and every segment of a track or sub-heading
        clip, what is shown, what is said, exactly what the engine was given and the phonemes
        it reported. A segment said as several utterances lists voice, said, input and
        phonemes in order."""
        entries = []

        def entry(sound, segment, page, parts, rec):
            e = {"sound": sound, "segment": segment, "page": page,
                 "shown": self.shown.get((sound, segment))}
            if rec in self.sp.recordings:
                voices = [v for v, _ in parts] or ["ar"]
                rows = [(v, t, "recording", None) for v, t in parts] or [(voices[0], None,
                                                                          "recording", None)]
            else:
                rows = [(v, t, self.sp.input_of(v, t), self.sp.phonemes_of(v, t))
                        for v, t in parts]
            one = len(rows) == 1
            for i, key in enumerate(("voice", "said", "input", "phonemes")):
                vals = [r[i] for r in rows]
                e[key] = vals[0] if one else vals
            if rec in self.sp.recordings:
                e["input"], e["phonemes"] = "recording", None
            t = self.timing[(sound, segment)]
            e["window"] = t["window"]
            for key in ("speech", "countMs", "held"):
                e[key] = t[key][0] if one or len(t[key]) == 1 else t[key]
            entries.append(e)

        for name in sorted(self.sounds):
            parts, rec = self.sounds[name]
            entry(name, None, self.sound_pages.get(name), parts, rec)
        for track in sorted(self.tracks):
            for k, parts in enumerate(self.tracks[track]["segments"]):
                entry(track, k + 1, self.track_pages.get(track), parts, f"{track}_{k + 1}")
        for name in sorted(self.subclips):
            for k, (_, parts) in enumerate(self.subclips[name]):
                entry(name, k + 1, self.sound_pages.get(name), parts, None)
        return entries


def _scaled(part, offset, scale=1.0):
    """A clip part (samples in its clip) -> its speech in the sound file (ms), its count (ms)
    and held spans (ms from the start of its speech)."""
    ms = 1000 / SP.RATE

    def at(v):
        return int(round((offset + v * scale) * ms))

    held = None if part["held"] is None else [
        {"rule": r, "counts": c, "ms": [int(round(a * scale * ms)), int(round(b * scale * ms))]}
        for r, c, a, b in part["held"]]
    count = None if part["count"] is None else round(part["count"] * scale * ms, 1)
    return {"speech": [at(part["start"]), at(part["end"])], "countMs": count, "held": held}


def _timing(parts, first_frame, leave_frame):
    """A segment's (or sound's) entry in the manifest's timing: its window, from its label to
    the frame where the track leaves it (ms in its sound file), and its parts' fields."""
    return {"window": [int(round((first_frame - 1) * 1000 / FPS)),
                       int(round((leave_frame - 1) * 1000 / FPS))],
            "speech": [p["speech"] for p in parts], "countMs": [p["countMs"] for p in parts],
            "held": [p["held"] for p in parts]}


# ====================================================================== entry point
def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "pack"))
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    ap.add_argument("--cache", default=None, help="speech cache (default: build/speech-cache)")
    ap.add_argument("--jobs", type=int, default=None)
    args = ap.parse_args(argv)
    cache = args.cache or os.path.join(os.path.dirname(os.path.abspath(args.out)), "speech-cache")
    t0 = time.time()
    try:
        import fontcover
        import pages
        for role, path in FONTS.items():
            if os.path.exists(path):
                L.COVER[role] = fontcover.coverage(path)
        book = Book(args.content)
        sp = SP.Speech(cache, os.path.join(args.content, "voice"), args.jobs)
        b = Builder(book, sp)
        b.sounds_meta = {}
        b.fitted = []
        b._subclip_look = {}
        pages.build_scene(b)
        # speech
        utter, recs = set(), set()
        for parts, rec in b.sounds.values():
            if rec in sp.recordings:
                recs.add(rec)
            else:
                utter.update(parts)
        for track, t in b.tracks.items():
            for k, p in enumerate(t["segments"]):
                rec = f"{track}_{k + 1}"
                if rec in sp.recordings:
                    recs.add(rec)
                else:
                    utter.update(p)
        for heads in b.subclips.values():
            for _, p in heads:
                utter.update(p)
        sp.synthesise(utter, recs)
        tmp = args.out + ".tmp"
        if os.path.exists(tmp):
            shutil.rmtree(tmp)
        os.makedirs(os.path.join(tmp, "audio"))
        os.makedirs(os.path.join(tmp, "fonts"))
        plans = b.build_track_audio(tmp)
        b.track_symbols(plans)
        b.build_subclips(tmp)
        b.build_sounds(tmp)
        sp.finish_encoding()
        with open(os.path.join(tmp, "speech.json"), "w", encoding="utf-8") as f:
            json.dump(b.speech_manifest(), f, ensure_ascii=False, indent=0)
            f.write("\n")
        pages.finish(b, plans)
        for role, src in FONTS.items():
            if not os.path.exists(src):
                raise ContentError(f"font {src} is missing: apt-get install fonts-hosny-amiri "
                                   f"fonts-noto-core")
            shutil.copyfile(src, os.path.join(tmp, "fonts", os.path.basename(src)))
        # the other-apps list and its logos (the folder's tools stay out of the pack)
        adv = os.path.join(ROOT, "self_advert")
        os.makedirs(os.path.join(tmp, "self_advert"))
        if os.path.exists(os.path.join(adv, "app_list.xml")):
            shutil.copyfile(os.path.join(adv, "app_list.xml"),
                            os.path.join(tmp, "self_advert", "app_list.xml"))
        if os.path.isdir(os.path.join(adv, "logo")):
            shutil.copytree(os.path.join(adv, "logo"), os.path.join(tmp, "self_advert", "logo"),
                            ignore=lambda d, names: [n for n in names
                                                     if not n.lower().endswith((".png", ".jpg"))])
        scene = {
            "version": 1, "fps": FPS,
            "stage": {"width": C.STAGE_W, "height": C.STAGE_H, "color": L.BG},
            "root": "main",
            "fonts": {r: "fonts/" + os.path.basename(p) for r, p in FONTS.items()},
            "sounds": {k: b.sounds_meta[k] for k in sorted(b.sounds_meta)},
            "symbols": {k: b.symbols[k] for k in sorted(b.symbols)},
            "tables": {**C.tables(), "chapters": chapter_table(book, b.page_labels)},
        }
        with open(os.path.join(tmp, "scene.json"), "w", encoding="utf-8") as f:
            json.dump(scene, f, ensure_ascii=False, indent=None, separators=(",", ":"))
            f.write("\n")
        if os.path.exists(args.out):
            shutil.rmtree(args.out)
        os.replace(tmp, args.out)
    except (ContentError, SP.SpeechError, ValueError) as e:
        sys.stderr.write(f"build_pack: {e}\n")
        return 1
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(args.out) for f in fs)
    for track, k, factor in b.fitted:
        print(f"build_pack: {track} segment {k}: speech sped up {factor:.2f} times to fit its "
              f"fixed frames")
    print(f"build_pack: {args.out}: {len(b.symbols)} symbols, {len(b.sounds_meta)} sounds, "
          f"{size / 1e6:.1f} MB in {time.time() - t0:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
