"""Lesson pages and their controllers: charts of segment buttons, single buttons, boards,
sub-headings, indicators (the wires of tools/contract.py's lesson rows)."""
import math

import contract as C
import layout as L
import pages as P
from content_model import ContentError, chart_item
from kinds import Kind, kind

W = C.STAGE_W
CW = L.CONTENT_W
CX = L.CONTENT_X


# kinds whose own controls already say what the page is and what to do
SELF_EXPLAINING = {"questions", "forms"}


@kind("lesson")
class Lesson(Kind):
    """A lesson page: its controllers in order, the lesson's heading and instruction after its
    heading pictures, then its note and examples; and a lesson controller of such a page."""

    def page(self, b, pg, n, y):
        where = pg["_where"]
        ctls = pg.get("controllers", [])
        if not ctls:
            raise ContentError(f"{where}: a lesson page needs controllers")
        # the lesson's heading and instruction follow its heading pictures
        lead = 0
        while lead < len(ctls) and C.kind_of(ctls[lead].get("controller")) in C.HEADING_KINDS:
            lead += 1
        for i, ctl in enumerate(ctls):
            if i == lead:
                y = intro(b, pg, n, y)
            y = P.controller(b, pg, n, ctl, y)
        if lead == len(ctls):
            y = intro(b, pg, n, y)
        if pg.get("note") or pg.get("examples"):
            examples(b, pg, n, y)

    def controller(self, b, pg, n, name, ctl, y, where):
        return lesson(b, pg, n, name, ctl, y, where)


def intro(b, pg, n, y):
    """The lesson's heading and what to do, above its charts. Every lesson page has one, or a
    board that says both, or a chart whose title says what to do."""
    ctls = pg.get("controllers") or []
    names = {c.get("controller") for c in ctls}
    has_board = any("board" in c for c in ctls)
    titled = any(ch.get("title") for c in ctls for ch in (c.get("charts") or {}).values())
    it = pg.get("intro")
    if not it:
        if has_board or titled or any(C.kind_of(c) in SELF_EXPLAINING for c in names):
            return y
        raise ContentError(f"{pg['_where']}: a lesson page needs \"intro\" (its heading and what "
                           "to do), a board or a chart with a title")
    if not it.get("heading") or not it.get("text"):
        raise ContentError(f"{pg['_where']}: \"intro\" needs \"heading\" and \"text\"")
    pl = [L.rect(6, 40, L.ACCENT, x=CX, y=y + 2, r=3, mouse=False),
          L.text(it["heading"], "hindi", 30, L.HEAD, CX + 18, y, CW - 18, 44, align="left",
                 mouse=False)]
    lines, h = L.lines_block(it["text"], "hindi", 24, L.TEXT, CX + 18, y + 44, CW - 18,
                             align="left")
    pl += lines
    b.sym(f"p{n}.intro", placements=pl)
    b.page_pl.append(L.place(f"p{n}.intro", 0, 0, "", mouse=False, **P.on(n)))
    return y + 44 + h + L.GAP


def examples(b, pg, n, y):
    """A note and a chart of examples that show, not speak (the page's buttons speak)."""
    where = pg["_where"]
    pl = []
    y += 6
    if pg.get("note"):
        lines, h = L.lines_block(pg["note"], "hindi", 28, L.TEXT, CX + 10, y, CW - 20)
        pl += lines
        y += h + L.GAP
    ex = pg.get("examples") or []
    if ex:
        items = [chart_item(v, f"{where}: example {i + 1}") for i, v in enumerate(ex)]
        avail = L.CONTENT_BOTTOM - y
        # the examples take the rest of the page, so that it is not left half empty
        boxes, used = L.grid(len(items), CX, y, CW, avail, cols=pg.get("example_cols"),
                             max_h=230)
        for it, (bx, by, bw, bh) in zip(items, boxes):
            cap = it.get("caption")
            top_h = bh * 0.68 if cap else bh
            pl.append(L.rect(bw, bh, L.SOFT, x=bx, y=by, r=16, mouse=False))
            pl.append(L.centred_text(it["text"], "arabic", L.INK, bx, by, bw, top_h, 80,
                                     mouse=False))
            if cap:
                pl.append(L.centred_text(cap, "hindi", L.TEXT, bx, by + top_h - 6, bw,
                                         bh - top_h, 26, mouse=False))
        y += used
    if y > L.CONTENT_BOTTOM + 1:
        raise ContentError(f"{where}: the examples run {y - L.CONTENT_BOTTOM:.0f} units past the "
                           "bottom of the page")
    b.sym(f"p{n}.examples", placements=pl)
    b.page_pl.append(L.place(f"p{n}.examples", 0, 0, "", mouse=False, **P.on(n)))


def lesson(b, pg, n, name, ctl, y0, where):
    entry = C.needs(name)
    scroll = C.scrolls(name)
    pl = []
    y = y0
    labels = ctl.get("labels", {})
    singles = [s for s in entry["buttons"]]
    # a controller's own sub-title that it does not wire still shows, as on its sister pages
    singles += [c for c in entry["clips"] if c == "mcSubTitle" and c not in singles]
    # the lesson board spans the width
    for bname in (C.BOARD1, C.BOARD):
        if bname in singles:
            singles.remove(bname)
            if "board" not in ctl:
                raise ContentError(f"{where}: needs \"board\" (title and text of {bname})")
            h = P.board(b, f"{name}.{bname}", ctl["board"])
            pl.append(L.place(f"{name}.{bname}", CX, y, bname))
            y += h + L.GAP
            if pg.get("heading_clip"):
                clip = pg["heading_clip"]
                b.page_pl.append(L.place(clip, CX, y, "mcHeadSnd", mouse=False, **P.on(n)))
                b.headings_todo.append((n, clip, C.board_sound(name)))
                y += 14
    # the other single buttons, as pills in rows
    x = CX
    row_h = 0
    for s in singles:
        label = labels.get(s)
        if label is None:
            raise ContentError(f"{where}: needs labels.{s}")
        if s == "mcSubTitle" or s == "mcIcon" or s == "mcHead_1":
            sym = own_clip(b, name, s, label, ctl)
            w = b._last_w
        else:
            sym, w = P.pill(b, f"{name}.{s}", label, size=28)
        if x + w > CX + CW:
            x = CX
            y += row_h + L.GAP
            row_h = 0
        pl.append(L.place(sym, x, y, s))
        x += w + L.GAP
        row_h = max(row_h, C.MIN_TAP)
    if row_h:
        y += row_h + L.GAP
    # charts
    conts = list(entry["containers"].items())
    charts = ctl.get("charts", {})
    for cname, _ in conts:
        if cname not in charts:
            raise ContentError(f"{where}: needs charts.{cname}")
    bottom = L.CONTENT_BOTTOM
    avail = bottom - y
    def rows_of(c):
        cnt = len(charts[c]["items"]) + (1 if charts[c].get("final") else 0)
        c0 = charts[c].get("cols") or min(6, max(2, math.ceil(math.sqrt(cnt))))
        return math.ceil(cnt / c0)
    total_rows = sum(rows_of(c) for c, _ in conts) or 1
    for cname, inst in conts:
        ch = charts[cname]
        if ch.get("title"):
            pl.append(L.centred_text(ch["title"], "hindi", L.HEAD, CX, y, CW, 44, 28,
                                     mouse=False))
            y += 44
        cnt = len(ch["items"]) + (1 if ch.get("final") else 0)
        h = (avail - 50 * len(conts)) * rows_of(cname) / total_rows
        if scroll:
            rows = math.ceil(cnt / (ch.get("cols") or 3))
            h = ch.get("rows_h", 150) * rows + L.GAP * (rows - 1)
            ch = dict(ch, max_h=ch.get("rows_h", 150))
        else:
            # tiles grow into the page's free height rather than leave it blank below the chart
            ch = dict(ch, max_h=ch.get("max_h", 230))
        place_, boxes, used = b.chart(name, cname, ch, (CX, y, CW, h), where, n,
                                      big=ch.get("size", 64))
        pl.append(place_)
        if C.indicator(name) and C.indicator(name)[1] == cname:
            ind = C.indicator(name)[0]
            b.indicators.append((name, ind, boxes, cnt))
            pl.append(L.place(f"{name}.{ind}", 0, 0, ind, mouse=False))
        b.page_pl.append(L.place(ch["track"], 0, 0, inst, mouse=False, **P.on(n)))
        y += used + L.GAP
    if not scroll and y > L.CONTENT_BOTTOM + 1:
        raise ContentError(f"{where}: the page runs {y - L.CONTENT_BOTTOM:.0f} units past its "
                           f"bottom; fewer columns or a smaller size")
    if scroll:
        y += 160
        pl.insert(0, L.rect(W, y, "#ffffff00", mouse=False))
    b.sym(name, placements=pl)
    if scroll:
        b.page_pl.append(L.rect(W, L.BOTTOM - y0, "#000000", y=y0, name="mcMask", **P.on(n)))
        b.page_pl.append(L.place(name, 0, 0, "clip", mask="mcMask", **P.on(n)))
    else:
        b.page_pl.append(L.place(name, 0, 0, "", **P.on(n)))
    return y


def own_clip(b, owner, inst, label, ctl):
    """Clips of a controller that take taps: its own sub-title, icon, heading picture."""
    w = max(C.MIN_TAP, L.est_width(label, "hindi", 28) + 60)
    name = f"{owner}.{inst}"
    if inst == "mcIcon":
        w = 120
        keys = [{"f": f, "sx": 1 + 0.15 * math.sin(f / 24 * math.pi * 2),
                 "sy": 1 + 0.15 * math.sin(f / 24 * math.pi * 2)} for f in range(1, 25)]
        b.sym(name, frames=24, actions={24: "stop"}, placements=[
            L.rect(w, 88, L.SOFT, r=14, stroke=L.ACCENT, sw=2),
            L.place(f"{name}.dot", 60, 44, "", keys=keys),
            L.centred_text(label, "hindi", L.HEAD, 0, 50, w, 38, 20, mouse=False)])
        b.sym(f"{name}.dot", placements=[L.circle(18, L.ACCENT, 0, -8)])
    else:
        b.sym(name, placements=[L.rect(w, 88, L.SOFT, r=14, stroke=L.ACCENT, sw=2),
                                L.centred_text(label, "hindi", L.HEAD, 0, 0, w, 88, 28,
                                               mouse=False)])
    b._last_w = w
    return name
