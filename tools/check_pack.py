#!/usr/bin/env python3
"""Checks a built content pack against what the app's code relies on.

    python3 tools/check_pack.py build/pack [--no-audio]

Exits 0 when the pack is complete, 1 with one line per fault otherwise; each line names the
page (and its label) and the instance path. The names, labels, counts and frames it checks come
from tools/contract.py. Audio is decoded with sox and every segment of every track, and every
packaged sound, must hold speech.
"""
import argparse
import array
import json
import math
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contract as C  # noqa: E402
import reading  # noqa: E402

SILENCE_RMS = 60          # 16-bit units; espeak-ng speech is in the thousands
DECODE_RATE = 8000


class Pack:
    def __init__(self, path):
        self.dir = path
        with open(os.path.join(path, "scene.json"), encoding="utf-8") as f:
            self.scene = json.load(f)
        self.symbols = self.scene.get("symbols", {})
        self.sounds = self.scene.get("sounds", {})
        self.errors = []

    def err(self, where, msg):
        self.errors.append(f"{where}: {msg}")

    def sym(self, name):
        return self.symbols.get(name)

    def frames(self, name):
        s = self.sym(name)
        return int(s.get("frames", 1)) if s else 0

    def children(self, name, frame=None):
        """Named placements of a symbol shown on `frame` (any frame when None): name -> placement."""
        s = self.sym(name)
        out = {}
        if not s:
            return out
        total = int(s.get("frames", 1))
        for p in s.get("placements", []):
            lo, hi = p.get("from", 1), p.get("to", total)
            if frame is not None and not (lo <= frame <= hi):
                continue
            if p.get("name"):
                out.setdefault(p["name"], p)
        return out

    def kind_of(self, placement):
        if "symbol" in placement:
            s = self.sym(placement["symbol"])
            return s.get("kind", "clip") if s else None
        for k in ("shape", "text", "bitmap"):
            if k in placement:
                return k
        return None

    def labels(self, name):
        s = self.sym(name)
        return dict(s.get("labels", {})) if s else {}

    def actions(self, name):
        s = self.sym(name)
        return {int(k): v for k, v in s.get("actions", {}).items()} if s else {}


def page_where(pack, n):
    labels = [l for l, f in pack.labels(C.BOOK_SYMBOL).items() if f == n]
    return f"page {n}" + (f" ({', '.join(sorted(labels))})" if labels else "")


def need_children(pack, where, symbol, names, frame=None, path=""):
    kids = pack.children(symbol, frame)
    for n in names:
        if n not in kids:
            pack.err(where, f"{path}{n} is missing (in {symbol})")
    return kids


def bounds(pack, name, depth=0):
    """Width and height of a symbol's drawn content on frame 1 (shapes, texts, bitmaps)."""
    s = pack.sym(name)
    if not s or depth > 6:
        return 0, 0
    x0 = y0 = math.inf
    x1 = y1 = -math.inf
    for p in s.get("placements", []):
        if p.get("from", 1) > 1:
            continue
        x, y = p.get("x", 0), p.get("y", 0)
        sx, sy = p.get("sx", 1), p.get("sy", 1)
        if "shape" in p:
            sh = p["shape"]
            if sh.get("type") == "circle":
                r = sh.get("r", 0)
                box = (x - r * sx, y - r * sy, x + r * sx, y + r * sy)
            else:
                box = (x, y, x + sh.get("w", 0) * sx, y + sh.get("h", 0) * sy)
        elif "text" in p:
            box = (x, y, x + p["text"].get("w", 0) * sx, y + p["text"].get("h", 0) * sy)
        elif "bitmap" in p:
            box = (x, y, x + p["bitmap"].get("w", 0) * sx, y + p["bitmap"].get("h", 0) * sy)
        else:
            w, h = bounds(pack, p.get("symbol", ""), depth + 1)
            box = (x, y, x + w * sx, y + h * sy)
        x0, y0, x1, y1 = min(x0, box[0]), min(y0, box[1]), max(x1, box[2]), max(y1, box[3])
    return (0, 0) if x0 == math.inf else (x1 - x0, y1 - y0)


# ============================================================================ checks
def check_basics(pack):
    sc = pack.scene
    if sc.get("fps") != C.FPS:
        pack.err("scene", f"fps is {sc.get('fps')}, the tracks are timed at {C.FPS}")
    st = sc.get("stage", {})
    if (st.get("width"), st.get("height")) != (C.STAGE_W, C.STAGE_H):
        pack.err("scene", f"stage is {st.get('width')} x {st.get('height')}")
    if sc.get("root") not in pack.symbols:
        pack.err("scene", f"root symbol {sc.get('root')} is missing")
    for role in ("arabic", "hindi", "latin"):
        f = sc.get("fonts", {}).get(role)
        if not f or not os.path.exists(os.path.join(pack.dir, f)):
            pack.err("scene", f"font for {role} is missing")
    for name, snd in pack.sounds.items():
        if not os.path.exists(os.path.join(pack.dir, snd.get("file", ""))):
            pack.err(f"sound {name}", f"file {snd.get('file')} is missing")
    for name in C.all_sounds():
        if name not in pack.sounds:
            pack.err(f"sound {name}", "is not packaged")
    if not os.path.exists(os.path.join(pack.dir, "self_advert", "app_list.xml")):
        pack.err("self_advert", "app_list.xml is not copied into the pack")


def check_main(pack):
    root = pack.scene.get("root", "main")
    if pack.frames(root) != C.MAIN_FRAMES:
        pack.err("main timeline", f"has {pack.frames(root)} frames, needs {C.MAIN_FRAMES}")
    for label, f in C.MAIN_LABELS.items():
        if pack.labels(root).get(label) != f:
            pack.err("main timeline", f"label \"{label}\" must be on frame {f}")
    for frame, kids in C.MAIN_CHILDREN.items():
        have = pack.children(root, frame)
        for inst, what in kids.items():
            p = have.get(inst)
            if not p:
                pack.err(f"main timeline frame {frame}", f"{inst} is missing")
            elif what in ("button", "text"):
                if pack.kind_of(p) != what:
                    pack.err(f"main timeline frame {frame}", f"{inst} must be a {what}")
            elif p.get("symbol") != what:
                pack.err(f"main timeline frame {frame}", f"{inst} must be symbol {what}, "
                         f"is {p.get('symbol')}")
    dlg = need_children(pack, "mcPageDialog", "mcPageDialog", C.PAGE_DIALOG_CHILDREN)
    entry = dlg.get("txtPage", {}).get("text")
    if entry is not None and (not entry.get("editable") or entry.get("restrict") != "0-9"):
        pack.err("mcPageDialog", "txtPage must be an editable entry restricted to 0-9")
    if pack.frames("mcLoop") != 2:
        pack.err("mcLoop", "needs 2 frames (looping on, looping off)")


def check_bookmark_bar(pack, n, where, bar_symbol):
    def walk(sym, tree, path):
        kids = pack.children(sym)
        for inst, sub in tree.items():
            if inst not in kids:
                pack.err(where, f"{path}{inst} is missing")
            elif sub:
                walk(kids[inst].get("symbol", ""), sub, f"{path}{inst}/")
    walk(bar_symbol, C.BOOKMARK_BAR, "mcBookMe/")
    kids = pack.children(bar_symbol)
    mark = kids.get("mcBookMark", {}).get("symbol")
    if mark:
        labels = pack.labels(mark)
        acts = pack.actions(mark)
        for l in C.BOOKMARK_MARK_LABELS:
            if l not in labels:
                pack.err(where, f"mcBookMe/mcBookMark lacks label \"{l}\"")
            elif acts.get(labels[l]) != "stop":
                pack.err(where, f"mcBookMe/mcBookMark must rest (\"stop\") on \"{l}\"")
    for cap in ("bookmarkTopBorder", "lblBookmarkThisPage"):
        s = kids.get(cap, {}).get("symbol")
        if s and C.LANG_LABEL not in pack.labels(s):
            pack.err(where, f"mcBookMe/{cap} lacks the language label \"{C.LANG_LABEL}\"")


def track_segments(pack, track):
    """Segment count (repeating), final hold flag and (start, end) frames, from the symbol."""
    acts = pack.actions(track)
    ends = sorted(f for f, a in acts.items() if a == "segmentEnd")
    holds = sorted(f for f, a in acts.items() if a == "finalHold")
    return ends, holds


def check_tracks(pack):
    for track, (variant, n, has_final) in C.TRACKS.items():
        where = f"track {track}"
        s = pack.sym(track)
        if not s:
            pack.err(where, "is missing")
            continue
        acts = pack.actions(track)
        if acts.get(1) != "rest":
            pack.err(where, "frame 1 must be \"rest\"")
        ends, holds = track_segments(pack, track)
        if len(ends) != n:
            pack.err(where, f"has {len(ends)} segment ends, needs {n}")
        if len(holds) != (1 if has_final else 0):
            pack.err(where, f"has {len(holds)} final hold frames, needs {1 if has_final else 0}")
        if holds and ends and holds[0] < ends[-1]:
            pack.err(where, "its final hold must come after the last segment end")
        all_ends = ends + holds
        labels = pack.labels(track)
        starts = [2] + [e + 1 for e in all_ends[:-1]]
        for k, st in enumerate(starts, 1):
            if labels.get(f"_{k}") != st:
                pack.err(where, f"label \"_{k}\" must be on frame {st} (after the previous "
                         f"segment end), is on {labels.get(f'_{k}')}")
        extra = [l for l in labels if re.fullmatch(r"_\d+", l) and int(l[1:]) > len(all_ends)]
        for l in extra:
            pack.err(where, f"label \"{l}\" has no segment")
        for k, e in C.TELLING.get(track, {}).items():
            if len(all_ends) >= k and all_ends[k - 1] != e:
                what = "final hold" if has_final and k == n + 1 else f"segment {k}"
                pack.err(where, f"{what} must end at frame {e}, ends at {all_ends[k - 1]}")
        lens = [e - st + 1 for st, e in zip(starts, all_ends)]
        for k, want in C.TELLING_LENGTHS.get(track, {}).items():
            if k == "max":
                if lens and max(lens) != want:
                    pack.err(where, f"its longest segment must be {want} frames, is {max(lens)}")
            elif len(lens) >= k and lens[k - 1] != want:
                pack.err(where, f"segment {k} must be {want} frames, is {lens[k - 1]}")
        for k, ln in enumerate(lens, 1):
            if not C.SEGMENT_MIN_FRAMES <= ln <= C.SEGMENT_MAX_FRAMES:
                pack.err(where, f"segment {k} is {ln} frames, outside {C.SEGMENT_MIN_FRAMES} to "
                         f"{C.SEGMENT_MAX_FRAMES}")
        if all_ends and int(s.get("frames", 1)) < all_ends[-1]:
            pack.err(where, "has fewer frames than its last segment end")
        stream = s.get("stream")
        if not stream or stream not in pack.sounds:
            pack.err(where, "has no packaged stream")
    for clip, (sub, end) in C.HEADING_CLIPS.items():
        where = f"heading clip {clip}"
        if not pack.sym(clip):
            pack.err(where, "is missing")
            continue
        acts = pack.actions(clip)
        if acts.get(1) not in ("rest", "stop"):
            pack.err(where, "frame 1 must hold it (\"rest\")")
        if acts.get(2) != "haltSub":
            pack.err(where, "frame 2 must be \"haltSub\"")
        holds = [f for f, a in acts.items() if a in ("hold", "stop") and f > 2]
        if end is None:
            if holds:
                pack.err(where, f"must play past its last frame, holds at {holds[0]}")
        else:
            if holds != [end]:
                pack.err(where, f"must hold at frame {end}, holds at {holds or 'no frame'}")
            if pack.frames(clip) < end:
                pack.err(where, f"has {pack.frames(clip)} frames, ends at {end}")


def check_tables(pack):
    """The pack carries the contract's wiring tables, and each wiring row agrees with what the
    contract says of its controller (containers and their tracks, buttons, sounds, indicators,
    sub-heading labels)."""
    want = C.tables()
    got = pack.scene.get("tables")
    if got is None:
        pack.err("tables", "the pack has no wiring tables")
        return
    for name, table in want.items():
        if got.get(name) != table:
            pack.err("tables", f"table {name} differs from the contract's")
    for ctl, row in C.WIRING.items():
        where = f"wiring {ctl}"
        c = C.CONTROLLERS.get(ctl)
        if c is None:
            pack.err(where, "is not a controller of the contract")
            continue
        for w in row["wires"]:
            inst, act, arg = w["instance"], w["act"], w["arg"]
            if act == "segment":
                if c["containers"].get(inst) != arg:
                    pack.err(where, f"{inst} plays {arg}, the contract's containers say "
                             f"{c['containers'].get(inst)}")
                if w["clip"] and C.INDICATORS.get(ctl) != (w["clip"], inst):
                    pack.err(where, f"indicator {w['clip']} of {inst} is not in the contract's indicators")
                continue
            if inst not in c["buttons"] and inst not in c["page"]:
                pack.err(where, f"{inst} is not among the controller's buttons")
            if act in ("single", "board", "boardHolds", "headReplay") and arg not in c["sounds"]:
                pack.err(where, f"{inst} plays {arg}, which is not among the controller's sounds")
            if act == "subHeading" and w["clip"] == "no1":
                start = arg if arg else 2
                if start not in C.NO1_STARTS.get(ctl, []):
                    pack.err(where, f"{inst} starts no1 at {start!r}, which the contract's starts lack")
        if row["narration"] and row["narration"] != c["narration"]:
            pack.err(where, f"narration {row['narration']} differs from the controller's {c['narration']}")


def check_book(pack):
    book = C.BOOK_SYMBOL
    if pack.frames(book) != C.PAGE_COUNT:
        pack.err("book", f"has {pack.frames(book)} pages, needs {C.PAGE_COUNT}")
        return
    labels = pack.labels(book)
    if labels.get(C.GAME_LABEL) is None:
        pack.err("book", f"no page carries the game label \"{C.GAME_LABEL}\"")
    acts = pack.actions(book)
    for n in range(1, C.PAGE_COUNT + 1):
        if acts.get(n) != "stop":
            pack.err(page_where(pack, n), "the book must hold on every page (\"stop\")")
            break
    for n in range(1, C.PAGE_COUNT + 1):
        where = page_where(pack, n)
        kids = pack.children(book, n)
        bar = kids.get("mcBookMe")
        if not bar:
            pack.err(where, "mcBookMe is missing")
        elif n == 1:
            check_bookmark_bar(pack, n, where, bar["symbol"])
        if n in C.SCROLL_PAGES:
            for inst in ("clip", "mcMask"):
                if inst not in kids:
                    pack.err(where, f"{inst} is missing (a scrolling page)")
            if kids.get("clip", {}).get("symbol") != C.SCROLL_PAGES[n]:
                pack.err(where, f"clip must be {C.SCROLL_PAGES[n]}")
        if n == C.PAGE_COUNT:
            for inst, what in C.LAST_PAGE_CHILDREN.items():
                p = kids.get(inst)
                if not p:
                    pack.err(where, f"{inst} is missing")
                elif what == "button" and pack.kind_of(p) != "button":
                    pack.err(where, f"{inst} must be a button")
                elif what != "button" and p.get("symbol") != what:
                    pack.err(where, f"{inst} must be symbol {what}")
        check_page_controllers(pack, n, where, book)
    # the index: one button per chapter, each to a page label
    idx = pack.children("mcIndexChapter")
    btns = idx.get("mcChaptersBtn")
    if not btns:
        pack.err("page 1", "clip/mcChaptersBtn is missing")
    else:
        chapter_btns = pack.children(btns["symbol"])
        for inst, p in chapter_btns.items():
            if pack.kind_of(p) != "button":
                continue
            label = C.button_label(inst)
            if label not in labels:
                pack.err("page 1", f"clip/mcChaptersBtn/{inst} opens \"{label}\", which no page "
                         "carries")
        if "btn" + C.GAME_LABEL[1:] not in chapter_btns:
            pack.err("page 1", f"clip/mcChaptersBtn has no button for the game "
                     f"(btn{C.GAME_LABEL[1:]})")


def page_tracks(pack, kids):
    return {inst: kids[inst].get("symbol") for inst in ("mcSound1", "mcSound2") if inst in kids}


def check_page_controllers(pack, n, where, book):
    kids = pack.children(book, n)
    placed = [p.get("symbol") for p in pack.sym(book)["placements"]
              if p.get("from", 1) <= n <= p.get("to", C.PAGE_COUNT) and p.get("symbol")]
    tracks = page_tracks(pack, kids)
    for inst, t in tracks.items():
        if t not in C.TRACKS:
            pack.err(where, f"{inst} is {t}, not a sound track")
    for ctl in placed:
        if ctl in C.CONTROLLERS:
            check_controller(pack, n, where, ctl, kids, tracks)
        elif ctl in C.REPLAYING_HEADINGS:
            frame, _ = C.REPLAYING_HEADINGS[ctl]
            need_children(pack, where, ctl, ["mcHead"], path=f"{ctl}/")
            if pack.frames(ctl) < frame:
                pack.err(where, f"{ctl} needs at least {frame} frames")
        elif ctl in C.SPEAKING_PICTURE and pack.frames(ctl) < 2:
            pack.err(where, f"{ctl} needs a frame 2")
    head = kids.get("mcHeadSnd")
    if head:
        clip = head.get("symbol")
        if clip not in C.HEADING_CLIPS:
            pack.err(where, f"mcHeadSnd is {clip}, not a heading clip")
        elif C.HEADING_CLIPS[clip][0] not in kids:
            pack.err(where, f"mcHeadSnd ({clip}) halts {C.HEADING_CLIPS[clip][0]}, which the page "
                     "lacks")
    no1 = kids.get("no1")
    if no1:
        acts = pack.actions(no1["symbol"])
        if acts.get(1) != "stop":
            pack.err(where, "no1 must rest on frame 1 (\"stop\")")
        if pack.frames(no1["symbol"]) < 2:
            pack.err(where, "no1 needs a frame 2")
    sub = kids.get("mcSubTitle")
    if sub and pack.actions(sub.get("symbol", "")).get(1) != "stop" and \
            pack.frames(sub.get("symbol", "")) > 1:
        pack.err(where, "mcSubTitle must rest on frame 1 (\"stop\")")


def check_controller(pack, n, where, ctl, page_kids, tracks):
    entry = C.CONTROLLERS[ctl]
    kids = pack.children(ctl)
    path = f"{ctl}/" if n not in C.SCROLL_PAGES else "clip/"
    for inst in list(entry["containers"]) + entry["buttons"] + entry["clips"]:
        if inst not in kids:
            pack.err(where, f"{path}{inst} is missing")
    for inst in entry["buttons"]:
        p = kids.get(inst)
        if p and inst not in ("mcSubTitle", "mcIcon", "mcHead_1") and \
                pack.kind_of(p) != "button":
            pack.err(where, f"{path}{inst} must be a button")
    for inst in entry["page"]:
        if inst not in page_kids:
            pack.err(where, f"{ctl} needs {inst} on its page")
    for sname in entry["sounds"]:
        if sname not in pack.sounds:
            pack.err(where, f"{ctl} plays sound {sname}, which is not packaged")
    for cont, track_inst in entry["containers"].items():
        p = kids.get(cont)
        if not p:
            continue
        track = tracks.get(track_inst)
        if not track:
            pack.err(where, f"{path}{cont} plays {track_inst}, which the page lacks")
            continue
        labels = pack.labels(track)
        buttons = [i for i, q in pack.children(p["symbol"]).items() if pack.kind_of(q) == "button"]
        if not buttons:
            pack.err(where, f"{path}{cont} holds no buttons")
        for b in buttons:
            if C.button_label(b) not in labels:
                pack.err(where, f"{path}{cont}/{b} plays \"{C.button_label(b)}\", which "
                         f"{track_inst} ({track}) lacks")
        if ctl in C.INDICATORS and C.INDICATORS[ctl][1] == cont:
            ind = kids.get(C.INDICATORS[ctl][0])
            if ind:
                il = pack.labels(ind["symbol"])
                for b in buttons:
                    if C.button_label(b) not in il:
                        pack.err(where, f"{path}{C.INDICATORS[ctl][0]} lacks "
                                 f"\"{C.button_label(b)}\"")
    no1 = page_kids.get("no1")
    for start in C.NO1_STARTS.get(ctl, []):
        if not no1:
            break
        if start == 2:
            continue
        if start not in pack.labels(no1["symbol"]):
            pack.err(where, f"no1 lacks the label \"{start}\" that {ctl} starts")
    if ctl in C.QUESTION_PAGES:
        for inst in C.QUESTION_BUTTONS + ["btnHead"]:
            if inst in kids and pack.kind_of(kids[inst]) != "button":
                pack.err(where, f"{path}{inst} must be a button")
    if ctl in ("mcCharsForms", "mcCharsExtraForms"):
        check_inner_book(pack, where, ctl, kids)
    if ctl in C.DRILLS:
        check_drill(pack, where, ctl, kids, page_kids)
    if ctl == "mcGameContainer":
        check_game(pack, where, kids)
        if pack.labels(C.BOOK_SYMBOL).get(C.GAME_LABEL) != n:
            pack.err(where, f"the game's page must carry \"{C.GAME_LABEL}\"")


def check_inner_book(pack, where, ctl, kids):
    inner = kids.get("mcCon", {}).get("symbol")
    if not inner:
        return
    total = pack.frames(inner)
    if total < C.INNER_BOOK_MIN_PAGES:
        pack.err(where, f"{ctl}/mcCon has {total} inner pages, needs {C.INNER_BOOK_MIN_PAGES}")
    table = C.FORMS_PAGES if ctl == "mcCharsForms" else {
        k: (f"btnSnd{k}", s) for k, s in C.FORMS2_PAGES.items()}
    for page, (btn, sound) in table.items():
        if btn not in pack.children(inner, page):
            pack.err(where, f"{ctl}/mcCon inner page {page} lacks {btn}")
        if sound not in pack.sounds:
            pack.err(where, f"{ctl} inner page {page} plays {sound}, which is not packaged")
    acts = pack.actions(inner)
    if acts.get(1) != "stop":
        pack.err(where, f"{ctl}/mcCon must rest on inner page 1 (\"stop\")")


def check_drill(pack, where, ctl, kids, page_kids):
    track_inst, pool = C.DRILLS[ctl]
    holder = kids.get("mcRandomAlim")
    if not holder:
        return
    tiles = [p for p in pack.sym(holder["symbol"])["placements"] if p.get("symbol")]
    if len(tiles) > pool:
        pack.err(where, f"{ctl}/mcRandomAlim has {len(tiles)} tiles, the pool has {pool}")
    for p in tiles:
        if pack.frames(p["symbol"]) < pool:
            pack.err(where, f"{ctl}/mcRandomAlim/{p.get('name')} shows {pack.frames(p['symbol'])} "
                     f"items, needs {pool}")
            break
    if track_inst == "mcSound1":
        t = page_kids.get("mcSound1", {}).get("symbol")
        if not t:
            pack.err(where, f"{ctl} speaks through mcSound1, which the page lacks")
        elif C.TRACKS.get(t, (0, 0))[1] < pool:
            pack.err(where, f"{ctl}'s mcSound1 ({t}) has fewer than {pool} segments")


def check_game(pack, where, kids):
    g = kids.get("mcMatchGame", {}).get("symbol")
    if not g:
        return
    if pack.frames(g) != C.GAME_FRAMES:
        pack.err(where, f"mcMatchGame has {pack.frames(g)} frames, needs {C.GAME_FRAMES}")
    labels = pack.labels(g)
    for l, f in C.GAME_LABELS.items():
        if labels.get(l) != f:
            pack.err(where, f"mcMatchGame label \"{l}\" must be on frame {f}")
    need_children(pack, where, g, C.GAME_MENU, 1, "mcMatchGame/")
    for frame, (cards, back) in C.GAME_BOARDS.items():
        have = need_children(pack, where, g, [f"tile{i}" for i in range(1, cards + 1)] +
                             [back, "mcDim", "mcWin"], frame, f"mcMatchGame frame {frame}/")
        if f"tile{cards + 1}" in have:
            pack.err(where, f"mcMatchGame frame {frame} has more than {cards} cards")
        for i in range(1, cards + 1):
            p = have.get(f"tile{i}")
            if p and p.get("symbol") != C.CARD[0]:
                pack.err(where, f"mcMatchGame frame {frame}/tile{i} must be a {C.CARD[0]}")
        win = have.get("mcWin")
        if win:
            need_children(pack, where, win["symbol"], ["btnReastart"], path="mcWin/")
    card, parts = C.CARD
    ck = need_children(pack, where, card, parts, path=f"{card}/")
    if pack.frames(card) < 2:
        pack.err(where, f"{card} needs frames 1 (face down) and 2 (face up)")
    face = ck.get("mcAlif", {}).get("symbol")
    if face and pack.frames(face) < C.CARD_FACE[1]:
        pack.err(where, f"{card}/mcAlif shows {pack.frames(face)} letters, needs {C.CARD_FACE[1]}")
    fun = ck.get("mcFun", {}).get("symbol")
    if fun:
        fl, fa = pack.labels(fun), pack.actions(fun)
        prev_end = 1
        for label, end in C.CARD_FUN.items():
            if label not in fl:
                pack.err(where, f"{card}/mcFun lacks label \"{label}\"")
            elif not prev_end < fl[label] <= end:
                pack.err(where, f"{card}/mcFun label \"{label}\" must lie after frame {prev_end}")
            if fa.get(end) != "stop":
                pack.err(where, f"{card}/mcFun must stop at frame {end} (end of \"{label}\")")
            prev_end = end
        if fa.get(1) != "stop":
            pack.err(where, f"{card}/mcFun must rest on frame 1")


def check_screens(pack):
    for sym, kids in C.SCREENS.items():
        if sym not in pack.symbols:
            pack.err(f"symbol {sym}", "is missing")
            continue
        need_children(pack, f"symbol {sym}", sym, kids)
    row, kids = C.BOOKMARK_ROW
    if row not in pack.symbols:
        pack.err(f"symbol {row}", "is missing")
    else:
        need_children(pack, f"symbol {row}", row, kids)
    pp = pack.children("mcPaypal")
    for i in range(1, 7):
        p = pp.get(f"rb{i}")
        if p and not p.get("data", {}).get("value"):
            pack.err("symbol mcPaypal", f"rb{i} has no value")


def check_tap_sizes(pack):
    """Every button, and every clip that code wires for taps, is at least MIN_TAP square as
    placed (its placement's scale included)."""
    for name, s in sorted(pack.symbols.items()):
        if s.get("kind") != "button":
            continue
        w, h = bounds(pack, name)
        if w + 0.5 < C.MIN_TAP or h + 0.5 < C.MIN_TAP:
            pack.err(f"button {name}", f"is {w:.0f} x {h:.0f}, smaller than {C.MIN_TAP} x "
                     f"{C.MIN_TAP}")
    seen = set()
    for parent, s in sorted(pack.symbols.items()):
        for p in s.get("placements", []):
            inst, sym = p.get("name", ""), p.get("symbol")
            if not sym or not (inst in C.TAP_CLIPS or re.fullmatch(C.TAP_TILE, inst)):
                continue
            key = (sym, round(p.get("sx", 1), 3), round(p.get("sy", 1), 3))
            if key in seen:
                continue
            seen.add(key)
            w, h = bounds(pack, sym)
            w, h = w * p.get("sx", 1), h * p.get("sy", 1)
            if w + 0.5 < C.MIN_TAP or h + 0.5 < C.MIN_TAP:
                pack.err(f"{parent}/{inst}", f"takes taps and is {w:.0f} x {h:.0f}, smaller than "
                         f"{C.MIN_TAP} x {C.MIN_TAP}")


def tap_targets(pack, symbol, frame, ox, oy, sx, sy, path, out, depth=0):
    """Stage rectangles of the visible tap targets under a symbol shown at `frame`."""
    s = pack.sym(symbol)
    if not s or depth > 8:
        return
    total = int(s.get("frames", 1))
    for p in s.get("placements", []):
        if not p.get("from", 1) <= frame <= p.get("to", total) or p.get("visible") is False:
            continue
        if not p.get("symbol"):
            continue
        x, y = ox + p.get("x", 0) * sx, oy + p.get("y", 0) * sy
        psx, psy = sx * p.get("sx", 1), sy * p.get("sy", 1)
        inst = p.get("name", "")
        child = pack.sym(p["symbol"])
        if child is None:
            continue
        if child.get("kind") == "button" or inst in C.TAP_CLIPS or re.fullmatch(C.TAP_TILE, inst):
            w, h = bounds(pack, p["symbol"])
            out.append((f"{path}{inst or p['symbol']}", (x, y, w * psx, h * psy)))
        else:
            tap_targets(pack, p["symbol"], 1, x, y, psx, psy, f"{path}{inst or p['symbol']}/",
                        out, depth + 1)


def check_layout(pack):
    """On every page the tap targets stay on the stage, off the two bars, and apart."""
    for n in range(1, C.PAGE_COUNT + 1):
        where = page_where(pack, n)
        targets = []
        tap_targets(pack, C.BOOK_SYMBOL, n, 0, 0, 1, 1, "", targets)
        scroll = n in C.SCROLL_PAGES
        for name, (x, y, w, h) in targets:
            if x < -0.5 or x + w > C.STAGE_W + 0.5:
                pack.err(where, f"{name} runs off the side of the page")
            if name.startswith("mcBookMe/"):
                continue
            if not scroll and (y < C.TOP_BAR - 0.5 or y + h > C.BOTTOM_BAR + 0.5):
                pack.err(where, f"{name} runs under the top or bottom bar")
        for i in range(len(targets)):
            for j in range(i + 1, len(targets)):
                (na, a), (nb, b) = targets[i], targets[j]
                if a[0] < b[0] + b[2] - 0.5 and b[0] < a[0] + a[2] - 0.5 and \
                        a[1] < b[1] + b[3] - 0.5 and b[1] < a[1] + a[3] - 0.5:
                    pack.err(where, f"{na} overlaps {nb}")


# ---------------------------------------------------------------------------- speech
MANIFEST_KEYS = ("sound", "segment", "page", "shown", "voice", "said", "input", "phonemes")


def check_speech(pack):
    """speech.json: an entry for every packaged sound and every segment of every track; every
    Arabic utterance given to the engine as the reading model's phonemes, and the engine saying
    exactly those (a sound it cannot say right needs a recording or another text)."""
    path = os.path.join(pack.dir, "speech.json")
    try:
        with open(path, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as e:
        pack.err("speech.json", f"cannot be read: {e}")
        return
    if not isinstance(entries, list):
        pack.err("speech.json", "must be a list of entries")
        return
    seen = {}
    for i, e in enumerate(entries):
        where = f"speech.json entry {i + 1}"
        if not isinstance(e, dict) or any(k not in e for k in MANIFEST_KEYS):
            pack.err(where, f"needs the fields {', '.join(MANIFEST_KEYS)}")
            continue
        seg = e["segment"]
        where = f"speech.json {e['sound']}" + (f" segment {seg}" if seg is not None else "")
        seen.setdefault(e["sound"], set()).add(seg)
        if e["input"] == "recording":
            continue
        many = isinstance(e["voice"], list)
        rows = list(zip(e["voice"], e["said"], e["input"], e["phonemes"])) if many else \
            [(e["voice"], e["said"], e["input"], e["phonemes"])]
        if many and not all(isinstance(e[k], list) and len(e[k]) == len(rows)
                            for k in ("said", "input", "phonemes")):
            pack.err(where, "voice, said, input and phonemes must be lists of one length")
            continue
        for j, (voice, said, given, phonemes) in enumerate(rows, 1):
            part = f" utterance {j}" if many else ""
            if voice not in ("ar", "hi"):
                pack.err(where, f"{part} voice must be \"ar\" or \"hi\", is {voice!r}")
            if voice != "ar":
                continue
            try:
                want = reading.read(said)
            except reading.ReadingError as err:
                pack.err(where + part, f"the reading model cannot read it: {err}")
                continue
            if given != f"[[{want}]]":
                pack.err(where + part, f"{said!r} was given to the engine as {given!r}, not as "
                         f"the model's phonemes [[{want}]]")
            elif phonemes != want:
                pack.err(where + part, f"{said!r}: the engine said {phonemes!r}, the model "
                         f"reads {want!r}")
    for name in pack.sounds:
        sym = pack.sym(name)
        segs = sorted(int(l[1:]) for l in pack.labels(name) if re.fullmatch(r"_\d+", l)) \
            if sym and name in C.TRACKS else []
        got = seen.get(name, set())
        if segs:
            missing = [k for k in segs if k not in got]
            if missing:
                pack.err(f"speech.json {name}", f"has no entry for segment "
                         f"{', '.join(map(str, missing))}")
        elif not got:
            pack.err(f"speech.json {name}", "has no entry")


# ---------------------------------------------------------------------------- the Quran
def quran_lines(pack, symbol, frame, path, out, depth=0):
    """(path, reference, text shown) of every tile under a symbol that names its verses."""
    s = pack.sym(symbol)
    if not s or depth > 8:
        return
    total = int(s.get("frames", 1))
    shown = [p for p in s.get("placements", [])
             if p.get("symbol") and p.get("from", 1) <= frame <= p.get("to", total)]
    marked = [p for p in shown if (p.get("data") or {}).get("quran") is not None]
    for p in shown:
        inst = f"{path}{p.get('name') or p['symbol']}"
        ref = (p.get("data") or {}).get("quran")
        if ref is None and marked and pack.kind_of(p) == "button":
            # a chart of the Quran names the verses of every line, so none goes unchecked
            out.append((inst, None, ""))
        elif ref is not None:
            shown = " ".join(q["text"]["text"] for q in pack.sym(p["symbol"]).get("placements", [])
                             if q.get("text", {}).get("font") == "arabic")
            out.append((inst, ref, shown))
        else:
            quran_lines(pack, p["symbol"], 1, inst + "/", out, depth + 1)


def check_quran(pack, path):
    """Every line that names its verses has their letters, as the verified text has them."""
    import quran_text as Q
    lines = []
    for n in range(1, C.PAGE_COUNT + 1):
        found = []
        quran_lines(pack, C.BOOK_SYMBOL, n, "", found)
        lines += [(n, *f) for f in found]
    if not lines:
        return
    try:
        verified = Q.QuranText(path or Q.DEFAULT_PATH)
    except (OSError, ValueError, KeyError) as e:
        pack.err("Quranic text", f"the verified text cannot be read ({e}); `make deps` installs "
                 "it (npm quran-json)")
        return
    def number(inst):
        m = re.search(r"btn(\d+)$", inst)
        return int(m.group(1)) if m else 0
    lines.sort(key=lambda t: (t[0], t[1].rsplit("/", 1)[0], number(t[1])))
    before = None   # the page, chart and verses of the line above
    for n, inst, ref, shown in lines:
        where = f"{page_where(pack, n)}, line {number(inst) or '?'} ({inst}" + \
            (f", {ref})" if ref is not None else ")")
        if ref is None:
            pack.err(where, "names no verse, while the other lines of its chart do")
            before = None
            continue
        text = verified.text(ref)
        if text is None:
            pack.err(where, f"\"{ref}\" names no verse of the verified text")
            before = None
            continue
        fault = Q.compare(shown, text)
        if fault:
            pack.err(where, f"{fault}; the line reads \"{shown}\"")
        # the lines of one surah in one chart follow its verses, none left out
        sura, first, last = Q.verses_of(ref)
        chart = (n, inst.rsplit("/", 1)[0])
        if before and before[:2] == chart and before[2] == sura and first != before[3] + 1:
            pack.err(where, f"follows {sura}:{before[3]}: the verses run out of order or one is "
                     "left out")
        before = (*chart, sura, last)


# ---------------------------------------------------------------------------- audio
def decode(path):
    r = subprocess.run(["sox", path, "-t", "raw", "-r", str(DECODE_RATE), "-e", "signed", "-b",
                        "16", "-c", "1", "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        return None
    a = array.array("h")
    a.frombytes(r.stdout[: len(r.stdout) // 2 * 2])
    if sys.byteorder == "big":
        a.byteswap()
    return a


def rms(samples):
    if not samples:
        return 0.0
    return math.sqrt(sum(x * x for x in samples) / len(samples))


def sox_rms(path):
    r = subprocess.run(["sox", path, "-n", "stat"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    m = re.search(r"RMS\s+amplitude:\s+([0-9.eE+-]+)", r.stderr.decode(errors="replace"))
    return float(m.group(1)) * 32768 if m else None


def check_audio(pack, jobs=None):
    streams = {}
    for track in C.TRACKS:
        s = pack.sym(track)
        if s and s.get("stream") in pack.sounds:
            streams[s["stream"]] = track
    names = sorted(pack.sounds)

    def one(name):
        path = os.path.join(pack.dir, pack.sounds[name].get("file", ""))
        if not os.path.exists(path):
            return name, None, None
        if name in streams:
            return name, decode(path), None
        return name, None, sox_rms(path)

    with ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 2) as pool:
        results = list(pool.map(one, names))
    for name, pcm, level in results:
        if name in streams:
            if pcm is None:
                pack.err(f"sound {name}", "cannot be decoded")
                continue
            track = streams[name]
            ends, holds = track_segments(pack, track)
            all_ends = ends + holds
            starts = [2] + [e + 1 for e in all_ends[:-1]]
            for k, (st, en) in enumerate(zip(starts, all_ends), 1):
                a = int((st - 1) / C.FPS * DECODE_RATE)
                b = int((en - 1) / C.FPS * DECODE_RATE)
                if rms(pcm[a:b]) < SILENCE_RMS:
                    pack.err(f"track {track}", f"segment {k} (frames {st} to {en}) is silent")
                # its speech ends before its end frame: else it is cut off there, or runs on
                # into the next segment
                tail = pcm[max(a, int((en - 2) / C.FPS * DECODE_RATE)):
                           int(en / C.FPS * DECODE_RATE)]
                if rms(tail) >= SILENCE_RMS:
                    pack.err(f"track {track}", f"segment {k} (frames {st} to {en}) is still "
                             f"speaking at its end frame")
            ms = len(pcm) * 1000 / DECODE_RATE
            want = pack.frames(track) * 1000 / C.FPS
            if ms + 100 < all_ends[-1] * 1000 / C.FPS if all_ends else False:
                pack.err(f"track {track}", f"its stream lasts {ms:.0f} ms, shorter than its "
                         f"{want:.0f} ms of frames")
        elif level is None:
            pack.err(f"sound {name}", "cannot be read")
        elif level < SILENCE_RMS:
            pack.err(f"sound {name}", "is silent")


# ---------------------------------------------------------------------------- lengths and windows
HELD_RULES = ("ghunna", "ikhfa", "idgham", "iqlab", "madd")
HELD_SLACK = (0.9, 1.35)    # a held span lasts its counts times these (the builder: 1 to 1.25)
COUNT_MS = (40, 400)        # a count (the utterance's short vowel) outside these is no count
REPEAT_AFTER_MS = 500       # a repeat comes at most this long after its segment's speech
HELD_DIP_DB = 18            # a held sound never falls this far below its own median level


def _manifest(pack):
    try:
        with open(os.path.join(pack.dir, "speech.json"), encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError):
        return []           # check_speech reports it
    return [e for e in entries if isinstance(e, dict)] if isinstance(entries, list) else []


def _utterances(e):
    """[(index, voice, said, countMs, held, speech)] of an entry, lists or not."""
    many = isinstance(e.get("voice"), list)
    n = len(e["voice"]) if many else 1

    def field(key, i):
        v = e.get(key)
        return v[i] if many and isinstance(v, list) and len(v) == n else (None if many else v)
    return [(i, field("voice", i), field("said", i), field("countMs", i), field("held", i),
             field("speech", i)) for i in range(n)]


def _entry_where(e):
    return f"speech.json {e.get('sound')}" + (f" segment {e['segment']}"
                                              if e.get("segment") is not None else "")


def held_spans(pack):
    """Every Arabic utterance holds what the reading model finds in it (ghunna, ikhfaa,
    idghaam, iqlaab, madd), each span its counts of the utterance's count, inside its speech.
    Returns [(where, sound, start ms, end ms in its file)] for the audio check."""
    found = []
    for e in _manifest(pack):
        if e.get("input") == "recording" or "voice" not in e:
            continue
        where = _entry_where(e)
        many = isinstance(e["voice"], list)
        for i, voice, said, count, held, speech in _utterances(e):
            if voice != "ar" or not isinstance(said, str):
                continue
            part = f" utterance {i + 1}" if many else ""
            try:
                want = reading.held(said)
            except reading.ReadingError:
                continue                        # check_speech reports it
            if not isinstance(count, (int, float)) or not COUNT_MS[0] <= count <= COUNT_MS[1]:
                pack.err(where + part, f"countMs is {count!r}, not a count of {COUNT_MS[0]} to "
                         f"{COUNT_MS[1]} ms")
                continue
            if not isinstance(held, list) or not isinstance(speech, list) or len(speech) != 2:
                pack.err(where + part, "needs held (a list) and speech ([start, end])")
                continue
            got = [(h.get("rule"), h.get("counts")) for h in held if isinstance(h, dict)]
            if got != want:
                pack.err(where + part, f"{said!r} holds {got}, the model's rules are {want}")
                continue
            for h, (rule, counts) in zip(held, want):
                a, b = (h.get("ms") or [None, None])[:2]
                if not all(isinstance(v, (int, float)) for v in (a, b)):
                    pack.err(where + part, f"the {rule} span has no ms")
                    continue
                lo, hi = HELD_SLACK[0] * counts * count, HELD_SLACK[1] * counts * count
                if not lo <= b - a <= hi:
                    pack.err(where + part, f"the {rule} of {counts} counts lasts {b - a} ms, not "
                             f"{counts} x {count} ms")
                if a < 0 or speech[0] + b > speech[1] + 1:
                    pack.err(where + part, f"the {rule} span {a}-{b} ms lies outside its speech")
                    continue
                found.append((where + part, e["sound"], speech[0] + a, speech[0] + b))
    return found


def repeat_windows(pack):
    """Every segment of every track says where its window is used ([label, the frame the track
    leaves it], ms) and where its speech is; the window matches the track's frames, holds the
    speech, and ends at most REPEAT_AFTER_MS after it. Returns [(where, sound, speech end,
    window end)] for the audio check."""
    fps = C.FPS
    out = []
    by_key = {(e.get("sound"), e.get("segment")): e for e in _manifest(pack)}
    for track in C.TRACKS:
        s = pack.sym(track)
        if not s:
            continue
        acts = pack.actions(track)
        labels = pack.labels(track)
        for label, first in sorted(labels.items(), key=lambda kv: kv[1]):
            if not re.fullmatch(r"_\d+", label):
                continue
            k = int(label[1:])
            where = f"speech.json {track} segment {k}"
            e = by_key.get((track, k))
            if e is None:
                continue                        # check_speech reports it
            leave = next((f for f in sorted(acts) if f > first and
                          acts[f] in ("segmentEnd", "finalHold", "speechEnd")), None)
            win, speech = e.get("window"), e.get("speech")
            if isinstance(speech, list) and speech and isinstance(speech[0], list):
                speech = [speech[0][0], speech[-1][1]]
            if not (isinstance(win, list) and len(win) == 2 and isinstance(speech, list) and
                    len(speech) == 2):
                pack.err(where, "needs window and speech ([start, end] in ms)")
                continue
            if leave is None:
                continue                        # check_tracks reports it
            want = [round((first - 1) * 1000 / fps), round((leave - 1) * 1000 / fps)]
            if [round(v) for v in win] != want:
                pack.err(where, f"window {win} is not its frames {first} to {leave} ({want})")
                continue
            if not win[0] <= speech[0] <= speech[1] <= win[1]:
                pack.err(where, f"its speech {speech} runs outside its window {win}")
            elif win[1] - speech[1] > REPEAT_AFTER_MS:
                pack.err(where, f"its repeat comes {win[1] - speech[1]} ms after its speech "
                         f"ends (at most {REPEAT_AFTER_MS})")
            out.append((where, track, speech[1], win[1]))
    return out


def check_lengths(pack, audio=True, jobs=None):
    """The held spans and the windows of the manifest, and, with `audio`, in the sound files:
    a held span sounds all through, with no dip; nothing sounds between a segment's speech end
    and the frame its window ends on (the speech is not cut, and no silence is waited through)."""
    spans = held_spans(pack)
    windows = repeat_windows(pack)
    if not audio:
        return
    names = sorted({sound for _, sound, _, _ in spans + windows} & set(pack.sounds))

    def one(name):
        return name, decode(os.path.join(pack.dir, pack.sounds[name].get("file", "")))

    with ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 2) as pool:
        pcm = dict(pool.map(one, names))
    frame = DECODE_RATE // 100                  # 10 ms
    for where, sound, a, b in spans:
        x = pcm.get(sound)
        if x is None:
            continue
        # its steady middle, where it is held: the fifth at each end is its transition
        i, j = int((a + (b - a) / 5) * DECODE_RATE / 1000), int((b - (b - a) / 5) * DECODE_RATE / 1000)
        levels = [rms(x[k:k + frame]) for k in range(i, j - frame + 1, frame)]
        if not levels:
            continue
        median = sorted(levels)[len(levels) // 2]
        floor = max(SILENCE_RMS, median * 10 ** (-HELD_DIP_DB / 20))
        low = [n for n, v in enumerate(levels) if v < floor]
        if low:
            pack.err(where, f"its held span at {a}-{b} ms of {sound} dips to silence at "
                     f"{(i + frame * low[0]) * 1000 // DECODE_RATE} ms")
    for where, sound, end, leave in windows:
        x = pcm.get(sound)
        if x is None:
            continue
        i, j = int((end + 60) * DECODE_RATE / 1000), int(leave * DECODE_RATE / 1000)
        loud = [k for k in range(i, j - frame + 1, frame) if rms(x[k:k + frame]) >= SILENCE_RMS]
        if loud:
            pack.err(where, f"sounds at {loud[0] * 1000 // DECODE_RATE} ms, after the end of its "
                     f"speech at {end} ms")


def check(path, audio=True, jobs=None, quran=None):
    """All checks; returns the list of faults (empty when the pack is complete)."""
    try:
        pack = Pack(path)
    except (OSError, ValueError) as e:
        return [f"{path}: cannot read scene.json: {e}"]
    check_basics(pack)
    check_tables(pack)
    check_main(pack)
    check_tracks(pack)
    check_book(pack)
    check_screens(pack)
    check_tap_sizes(pack)
    check_layout(pack)
    check_speech(pack)
    check_lengths(pack, audio, jobs)
    check_quran(pack, quran)
    if audio:
        check_audio(pack, jobs)
    return pack.errors


def main(argv=None):
    ap = argparse.ArgumentParser(description="checks a content pack")
    ap.add_argument("pack")
    ap.add_argument("--no-audio", action="store_true", help="skip decoding the audio")
    ap.add_argument("--jobs", type=int, default=None)
    ap.add_argument("--quran", default=None,
                    help="the verified text (default: build/npm/node_modules/quran-json/dist/"
                    "quran.json)")
    args = ap.parse_args(argv)
    errors = check(args.pack, audio=not args.no_audio, jobs=args.jobs, quran=args.quran)
    for e in errors:
        print(e)
    if errors:
        print(f"check_pack: {len(errors)} faults in {args.pack}", file=sys.stderr)
        return 1
    print(f"check_pack: {args.pack} is complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
