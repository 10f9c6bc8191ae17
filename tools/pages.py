"""The scene: main timeline, the 68-page book, every page's controllers, and the shared screens.

The frame of the app (start screen, bars, bookmarks, dialogs, credits, donations, links) is laid
out here; each page and each controller on it by its kind, in tools/kinds/. Names come from
tools/contract.py; looks and words come from content/.
"""
import math

import contract as C
import kinds as K
import layout as L
import settings
import speech as SP
from content_model import ContentError, chart_item, parts_of

W = C.STAGE_W
CW = L.CONTENT_W
CX = L.CONTENT_X


# ====================================================================== entry points
def build_scene(b):
    ui = b.book.ui
    b.page_pl = []          # placements of the book
    b.page_labels = {}
    b.headings_todo = []    # (page, heading clip, sound it runs beside)
    b.indicators = []
    b.idle = set()
    shared_symbols(b, ui)
    main_timeline(b, ui)
    for pg in b.book.pages:
        build_page(b, pg)
    for track, entry in b.book.library.get("tracks", {}).items():
        items = [chart_item(v, f"content/library.json: {track} item {i + 1}")
                 for i, v in enumerate(entry["items"])]
        final = chart_item(entry["final"], f"content/library.json: {track} final") \
            if entry.get("final") else None
        b.add_track(track, items, final, f"content/library.json: {track}", None)
    for name, value in b.book.library.get("sounds", {}).items():
        b.sound(name, value, "content/library.json")
    missing = [s for s in C.all_sounds() if s not in b.sounds]
    if missing:
        raise ContentError(f"content: no text for the sounds {', '.join(missing)}")


def finish(b, plans):
    for pg_n, clip, sound in b.headings_todo:
        heading_clip(b, clip, sound)
    for owner, ind, boxes, n in b.indicators:
        indicator(b, f"{owner}.{ind}", boxes, n)
    book = b.symbols[C.BOOK_SYMBOL]
    book["placements"] = b.page_pl + [L.place("mcBookMe", 0, 0, "mcBookMe")]
    book["labels"] = b.page_labels


# ====================================================================== shared looks
def pill(b, name, label, w=None, h=C.MIN_TAP, style="pill", size=30, font="hindi"):
    if w is None:
        w = max(C.MIN_TAP, L.est_width(label, font, size) + 48)
    return b.button(name, w, h, label, font=font, style=style, size=size), max(w, C.MIN_TAP)


def board(b, name, entry, w=CW, listen=True):
    """A lesson board (takhti): a tappable panel with its title and a few lines of text."""
    title = entry.get("title", "")
    body = entry.get("text", "")
    size = 26
    lines = L.wrap(body, "hindi", size, w - 150) if body else []
    arabic_title = SP.voice_of(title) == "ar"
    body_y = 84 if arabic_title else 64
    h = body_y + 6 + len(lines) * L.line_height("hindi", size) + 14
    h = max(h, 110)
    pl = [L.rect(w, h, L.BOARD, stroke=L.BOARD_EDGE, sw=3, r=18),
          L.rect(w - 16, 6, L.ACCENT, x=8, y=h - 14, r=3),
          (L.centred_text(title, "arabic", L.INK, 20, 6, w - 150, 76, 40, mouse=False)
           if arabic_title else
           L.text(title, "hindi", 34, L.HEAD, 20, 12, w - 150, 52, align="left", mouse=False))]
    if listen:
        pl += [L.circle(36, L.PILL, w - 60, h / 2),
               L.centred_text(b.book.ui["listen"], "hindi", L.PILL_TEXT, w - 96, h / 2 - 30, 72,
                              60, 22, mouse=False)]
    for i, line in enumerate(lines):
        pl.append(L.text(line, "hindi", size, L.TEXT, 20, body_y + i * L.line_height("hindi", size),
                         w - 150, align="left", mouse=False))
    b.sym(name, kind="button", placements=pl)
    return h


def shared_symbols(b, ui):
    # the frame of every page: top and bottom bars, the paper
    pl = [L.rect(W, C.STAGE_H, L.BG),
          L.rect(W - 24, L.BOTTOM - L.TOP - 8, "#fffaf0", x=12, y=L.TOP + 4, stroke=L.TILE_EDGE,
                 sw=2, r=16),
          L.rect(W, L.TOP, L.BAR), L.rect(W, 4, L.ACCENT, y=L.TOP - 4),
          L.rect(W, C.STAGE_H - L.BOTTOM, L.BAR, y=L.BOTTOM), L.rect(W, 4, L.ACCENT, y=L.BOTTOM)]
    b.sym("PageFrame", placements=[dict(p, mouse=False) for p in pl])

    # tiles that show item k on frame k (drills) and the card faces (game)
    letters = ui["letters"]
    if len(letters) != C.LETTERS:
        raise ContentError(f"content/ui.json: {len(letters)} letters, the alphabet has {C.LETTERS}")
    frames_tile(b, "AlifTile", [l[0] for l in letters], 120, 120)
    frames_tile(b, "MatraTile", ui["matra_tiles"], 120, 120)
    frames_tile(b, "AlifBox", [l[0] for l in letters], 100, 140, face=True)

    # help button and credits
    pl, _ = [], None
    hb, hw = pill(b, "mcHelp.btnHelp", ui["help"], w=220)
    b.sym("mcHelp", placements=[L.place(hb, 0, 0, "btnHelp")])
    credits(b, ui)
    # bookmark row
    row = [L.rect(W, 100, "#fffaf0", stroke=L.TILE_EDGE, sw=1),
           L.text("", "latin", 40, L.HEAD, 30, 24, 200, 56, align="left", name="txtPageNumber",
                  mouse=False),
           L.text(ui["bookmark_page"], "hindi", 24, L.TEXT, 30, 4, 200, 30, align="left",
                  mouse=False)]
    ob, _ = pill(b, "BarBgBookRow.btnOpen", ui["open"], w=180)
    db, _ = pill(b, "BarBgBookRow.btnDeleteBook", ui["delete"], w=180, style="soft")
    row += [L.place(ob, 330, 6, "btnOpen"), L.place(db, 540, 6, "btnDeleteBook")]
    b.sym("BarBgBookRow", placements=row)
    donations(b, ui)
    links(b, ui)


def frames_tile(b, name, items, w, h, face=False):
    """A tile whose frame k shows item k; it rests on every frame."""
    pl = [L.rect(w, h, L.TILE, stroke=L.ACCENT if face else L.TILE_EDGE, sw=3, r=14)]
    for k, t in enumerate(items, 1):
        pl.append(L.centred_text(t, "arabic", L.INK, 0, 0, w, h, 72, mouse=False,
                                 **{"from": k, "to": k}))
    b.sym(name, frames=len(items), actions={k: "stop" for k in range(1, len(items) + 1)},
          placements=pl)


def credits(b, ui):
    cr = ui["credits"]
    pl = [L.rect(W, C.STAGE_H, "#0d2b29f8", name="mcBg")]
    b.sym("CreditsScreen.mcHead", placements=[
        L.rect(CW, 110, L.BAR, r=18, stroke=L.ACCENT, sw=3),
        L.centred_text(cr["title"], "hindi", L.BAR_TEXT, 0, 0, CW, 110, 44, mouse=False)])
    pl.append(L.place("CreditsScreen.mcHead", CX, 80, "mcHead"))
    for i, (nm, ar) in enumerate((("pic1", cr["pic1"]), ("pic2", cr["pic2"]))):
        b.sym(f"CreditsScreen.{nm}", placements=[
            L.rect(340, 240, "#fffaf0", r=20, stroke=L.ACCENT, sw=3),
            L.centred_text(ar, "arabic", L.INK, 10, 20, 320, 200, 80, mouse=False)])
        pl.append(L.place(f"CreditsScreen.{nm}", CX + i * 362, 220, nm))
    b.sym("CreditsScreen.nameHafiz", placements=[
        L.rect(CW, 120, L.SOFT, r=18, stroke=L.TILE_EDGE, sw=2),
        L.centred_text(cr["name"], "hindi", L.HEAD, 0, 6, CW, 60, 36, mouse=False),
        L.centred_text(cr["name_sub"], "hindi", L.TEXT, 0, 60, CW, 50, 24, mouse=False)])
    pl.append(L.place("CreditsScreen.nameHafiz", CX, 490, "nameHafiz"))
    y = 650
    for nm in ("btnShareToFriends", "btnRateUs", "btnSendFeedback", "btnOurWork"):
        s, _ = pill(b, f"CreditsScreen.{nm}", cr[nm], w=CW, h=96, size=32)
        pl.append(L.place(s, CX, y, nm))
        y += 112
    b.sym("CreditsScreen.btnMail", placements=[
        L.rect(CW, 96, L.SOFT, r=14, stroke=L.ACCENT, sw=2),
        L.centred_text(cr["btnMail"], "latin", L.HEAD, 0, 0, CW, 96, 30, mouse=False)])
    pl.append(L.place("CreditsScreen.btnMail", CX, y, "btnMail"))
    pl.append(L.centred_text(cr["close_hint"], "hindi", "#ffffff", CX, y + 120, CW, 50, 24,
                             mouse=False))
    b.sym("CreditsScreen", placements=pl)


def donations(b, ui):
    d = ui["donate"]
    pw, ph = 620, 820
    pl = [L.rect(pw, ph, "#fffaf0", r=24, stroke=L.BAR, sw=4),
          L.centred_text(d["paypal_title"], "hindi", L.HEAD, 0, 20, pw, 70, 38, mouse=False)]
    amounts = d["amounts"]
    if len(amounts) != 6:
        raise ContentError("content/ui.json: donate.amounts needs six amounts")
    for i, (label, value) in enumerate(amounts):
        s = b.sym(f"mcPaypal.rb{i + 1}", kind="button", placements=[
            L.rect(pw - 80, 88, L.TILE, r=14, stroke=L.TILE_EDGE, sw=2),
            L.circle(22, "#ffffff", 50, 44, stroke=L.BAR, sw=3),
            L.text(label, "latin", 32, L.INK, 100, 20, pw - 200, 48, align="left", mouse=False)])
        pl.append(L.place(s, 40, 110 + i * 100, f"rb{i + 1}",
                          data={"label": label, "value": value, "group": "colorGrp"}))
    sb, _ = pill(b, "mcPaypal.submit", d["submit"], w=260)
    cb, _ = pill(b, "mcPaypal.btnClose", d["close"], w=260, style="soft")
    pl += [L.place(sb, 40, ph - 120, "submit"), L.place(cb, pw - 300, ph - 120, "btnClose")]
    b.sym("mcPaypal", placements=pl)
    bl = [L.rect(pw, 700, "#fffaf0", r=24, stroke=L.BAR, sw=4),
          L.centred_text(d["bank_title"], "hindi", L.HEAD, 0, 20, pw, 70, 38, mouse=False)]
    y = 120
    for line in d["bank_lines"]:
        font = "hindi" if any(0x0900 <= ord(c) <= 0x097F for c in line) else "latin"
        bl.append(L.text(line, font, 28, L.TEXT, 40, y, pw - 80, 50, align="left", mouse=False))
        y += 60
    bl.append(L.centred_text(d["bank_close"], "hindi", L.HEAD, 0, 620, pw, 60, 26, mouse=False))
    b.sym("mcBankDetails", placements=bl)


def link_clip(b, name, button, label, w, h, style="pill", clip_button=False):
    if clip_button:
        s = b.sym(f"{name}.{button}", placements=[
            L.rect(w, h, "#b3261e", r=16),
            L.centred_text(label, "hindi", "#ffffff", 0, 0, w, h, 30, mouse=False)])
    else:
        s, _ = pill(b, f"{name}.{button}", label, w=w, h=h, style=style, size=28)
    b.sym(name, placements=[L.place(s, 0, 0, button)])


def links(b, ui):
    lk = ui["links"]
    link_clip(b, "mcDownloadPartTwo", "btnDownload", lk["part_two"], CW, 96)
    for nm in ("mcAppLinkA", "mcAppLinkB", "mcAppLinkC"):
        link_clip(b, nm, "btn", lk[nm], 226, 96, style="soft")
    link_clip(b, "mcYouTube", "btnYoutube", lk["youtube"], 346, 96, clip_button=True)
    link_clip(b, "our_other_apps", "btn1", lk["other_apps"], 346, 96, style="soft")
    b.sym("sprite211", placements=[L.rect(346, 96, L.SOFT, r=16, stroke=L.ACCENT, sw=2),
                                   L.centred_text(lk["sprite211"], "hindi", L.HEAD, 0, 0, 346, 96,
                                                  26, mouse=False)])
    # the other-apps strip: window, strip, icon
    mw, mh = C.OTHER_APPS_MASK
    b.sym("mcIcon", placements=[])
    b.sym("AppIcon", placements=[
        L.rect(120, 158, "#ffffff00", name="mcBg"),
        L.place("mcIcon", 0, 0, "mcIcons"),
        L.text("", "hindi", 20, L.TEXT, 0, 124, 120, 30, name="txtLabel")])
    b.sym("mcApps", placements=[L.rect(mw, mh, L.SOFT, name="mcBg"),
                                L.place("mcApps.container", 0, 0, "app_container")])
    b.sym("mcApps.container", placements=[])
    b.sym("mcAppWithMask", placements=[
        L.place("mcApps", 0, 0, "mcApps", mask="mcMask"),
        L.rect(mw, mh, "#000000", name="mcMask", visible=False)])


# ====================================================================== main timeline
def main_timeline(b, ui):
    st = ui["start"]
    pl = [L.rect(W, C.STAGE_H, L.BAR),
          L.rect(W - 60, 700, "#fffaf0", x=30, y=200, r=40, stroke=L.ACCENT, sw=6),
          L.centred_text(st["arabic"], "arabic", L.INK, 30, 240, W - 60, 240, 130, mouse=False),
          L.centred_text(st["title"], "latin", L.HEAD, 30, 500, W - 60, 110, 76, mouse=False),
          L.centred_text(st["subtitle"], "hindi", L.TEXT, 30, 620, W - 60, 80, 36, mouse=False),
          L.circle(110, L.ACCENT, W / 2, 1060),
          L.centred_text(st["play"], "hindi", "#ffffff", W / 2 - 100, 1010, 200, 100, 40,
                         mouse=False)]
    b.sym("mcPlay", placements=pl)
    b.sym("CloseClip", placements=[L.rect(120, 88, "#ffffff22", r=14, stroke="#ffffff", sw=2),
                                   L.centred_text(st["close"], "hindi", "#ffffff", 0, 0, 120, 88,
                                                  28, mouse=False)])
    bar = ui["bar"]
    back, _ = pill(b, "main.btnBack", bar["back"], w=100, style="bar", size=26)
    prev, _ = pill(b, "main.btnPrev", bar["prev"], w=130, style="bar", size=28)
    nxt, _ = pill(b, "main.btnNext", bar["next"], w=130, style="bar", size=28)
    pause, _ = pill(b, "main.btnPause", bar["pause"], w=100, style="bar", size=24)
    # The page number leaves room on its left for the microphone control (made by the app, the
    # round button of record and compare, centred at x 315).
    page_b = b.sym("main.btnPage", kind="button", placements=[
        L.rect(108, 88, "#2b7a74", r=14, stroke=L.ACCENT, sw=2)])
    b.sym("mcLoop", frames=2, actions={1: "stop", 2: "stop"}, placements=[
        L.rect(100, 88, "#2b7a74", r=14),
        L.rect(100, 88, L.ACCENT, r=14, **{"from": 1, "to": 1}),
        L.centred_text(bar["loop_on"], "hindi", "#ffffff", 0, 0, 100, 88, 24, mouse=False,
                       **{"from": 1, "to": 1}),
        L.centred_text(bar["loop_off"], "hindi", "#ffffff", 0, 0, 100, 88, 24, mouse=False,
                       **{"from": 2, "to": 2})])
    page_dialog(b, ui)
    by = L.BOTTOM + 16
    f12 = {"from": 12, "to": 12}
    pl = [L.place("mcPlay", 0, 0, "mcPlay", **{"from": 1, "to": 1}),
          L.place("CloseClip", W - 140, 20, "btnClose", **{"from": 1, "to": 1}),
          L.place(C.BOOK_SYMBOL, 0, 0, "mcCon", **f12),
          L.place(back, 12, 16, "btnBack", **f12),
          L.place(prev, 12, by, "btnPrev", **f12),
          L.place(pause, 158, by, "btnPause", **f12),
          L.place(page_b, 370, by, "btnPage", **f12),
          L.text("01", "latin", 40, "#ffffff", 370, by + 14, 108, 60, name="txtPage",
                 mouse=False, **f12),
          L.place("mcLoop", 492, by, "mcLoop", **f12),
          L.place(nxt, W - 142, by, "btnNext", **f12),
          L.place("mcAlifSnd", 0, 0, "mcAlifBaTaSnd", **f12),
          L.place("mcPageDialog", 0, 0, "mcPageDialog", visible=False, **f12)]
    # the learner's settings: a button in the top bar and the sheet it opens
    pl += settings.sheet(b, ui, f12, pill, SETTINGS_X)
    b.sym("main", frames=C.MAIN_FRAMES, labels=dict(C.MAIN_LABELS),
          actions={1: "stop", 12: "stop"}, placements=pl)
    # the alphabet track: one segment per letter
    letters = ui["letters"]
    items = [{"text": l[0], "say": l[2]} for l in letters]
    b.add_track("mcAlifSnd", [chart_item(i, "content/ui.json: letters") for i in items], None,
                "content/ui.json: letters", None)
    # the book itself: 68 frames; placements and labels are filled in as pages are built
    b.sym(C.BOOK_SYMBOL, frames=C.PAGE_COUNT,
          actions={n: "stop" for n in range(1, C.PAGE_COUNT + 1)})
    b.page_pl.append(L.place("PageFrame", 0, 0, "", mouse=False))
    bookmark_bar(b, ui)


SETTINGS_X = 118   # the settings button, right of the back button in the top bar


def page_dialog(b, ui):
    d = ui["page_dialog"]
    x0, y0, pw, ph = 115, 430, 520, 400
    go, _ = pill(b, "mcPageDialog.btnGo", d["go"], w=200)
    b.sym("mcPageDialog.mcPopBg", placements=[L.rect(W, C.STAGE_H, "#00000088")])
    pl = [L.place("mcPageDialog.mcPopBg", 0, 0, "mcPopBg"),
          L.rect(pw, ph, "#fffaf0", x=x0, y=y0, r=24, stroke=L.BAR, sw=4),
          L.centred_text(d["title"], "hindi", L.HEAD, x0, y0 + 20, pw, 70, 36, mouse=False),
          L.rect(200, 96, "#ffffff", x=x0 + 60, y=y0 + 120, r=12, stroke=L.TILE_EDGE, sw=2),
          L.text("", "latin", 48, L.INK, x0 + 70, y0 + 130, 180, 76, name="txtPage",
                 editable=True, restrict="0-9", maxChars=2),
          L.text("/", "latin", 48, L.TEXT, x0 + 280, y0 + 130, 40, 76, mouse=False),
          L.text("68", "latin", 48, L.TEXT, x0 + 330, y0 + 130, 130, 76, align="left",
                 name="txtMax", mouse=False),
          L.place(go, x0 + (pw - 200) / 2, y0 + 270, "btnGo")]
    b.sym("mcPageDialog", placements=pl)


def bookmark_bar(b, ui):
    bm = ui["bookmarks"]
    mark = b.sym("mcBookMark", frames=10, labels={"gray": 1, "red": 6}, actions={1: "stop", 6: "stop"},
                 placements=[
                     L.rect(92, 88, "#ffffff00"),
                     L.rect(44, 70, L.MARK_GRAY, x=24, y=6, r=6,
                            keys=[{"f": f, "alpha": a} for f, a in
                                  ((1, 1), (2, .8), (3, .5), (4, .3), (5, .1), (6, 0), (7, .2),
                                   (8, .5), (9, .8), (10, 1))]),
                     L.rect(44, 70, L.MARK_RED, x=24, y=6, r=6,
                            keys=[{"f": f, "alpha": 1 - a} for f, a in
                                  ((1, 1), (2, .8), (3, .5), (4, .3), (5, .1), (6, 0), (7, .2),
                                   (8, .5), (9, .8), (10, 1))]),
                     L.circle(10, L.BAR, 46, 60)])
    btn_list, _ = pill(b, "mcBookMe.btnBookmarks", bm["list"], w=100, style="bar", size=24)
    add, _ = pill(b, "mcWinBookList.btnAddBookMark", bm["add"], w=330)
    rem, _ = pill(b, "mcWinBookList.btnRemoveBookmark", bm["remove"], w=330, style="soft")
    close, _ = pill(b, "mcWinBookList.btnCloseBookMarkWin", bm["close"], w=120, style="soft")
    b.sym("mcWinBookList.rows", placements=[])
    win_h = 810
    b.sym("mcWinBookList", placements=[
        L.rect(W, win_h, "#fffaf0", stroke=L.BAR, sw=3),
        L.text(bm["title"], "hindi", 34, L.HEAD, 24, 16, 400, 56, align="left", mouse=False),
        L.place(add, 24, 70, "btnAddBookMark"),
        L.place(rem, 24, 70, "btnRemoveBookmark", visible=False),
        L.place(close, W - 144, 16, "btnCloseBookMarkWin"),
        L.rect(W, 2, L.TILE_EDGE, y=160),
        L.rect(W, 610, "#000000", y=162, name="rowsMask", visible=False),
        L.place("mcWinBookList.rows", 0, 0, "mcCon", mask="rowsMask"),
        L.centred_text(bm["empty"], "hindi", L.TEXT, 0, 780 - 40, W, 40, 22, mouse=False)])
    lang = {"hi": 1, "en": 2}
    b.sym("bookmarkTopBorder", frames=2, labels=lang, actions={1: "stop", 2: "stop"},
          placements=[L.rect(W, 4, L.ACCENT)])
    b.sym("lblBookmarkThisPage", frames=2, labels=lang, actions={1: "stop", 2: "stop"},
          placements=[L.text(bm["label_hi"], "hindi", 16, "#ffffff", 0, 0, 120, 24, mouse=False,
                             **{"from": 1, "to": 1}),
                      L.text(bm["label_en"], "latin", 16, "#ffffff", 0, 0, 120, 24, mouse=False,
                             **{"from": 2, "to": 2})])
    b.sym("mcBookMe", placements=[
        L.place("bookmarkTopBorder", 0, L.TOP - 4, "bookmarkTopBorder", mouse=False),
        L.place(btn_list, 532, 16, "btnBookmarks"),
        L.place(mark, 646, 4, "mcBookMark"),
        L.place("lblBookmarkThisPage", 632, 94, "lblBookmarkThisPage", mouse=False),
        L.place("mcWinBookList", 0, L.TOP, "mcWinBookList", visible=False)])


# ====================================================================== pages
def on(n):
    return {"from": n, "to": n}


def build_page(b, pg):
    n = pg["_n"]
    ch = pg["_chapter"]
    where = pg["_where"]
    if pg["_first"] and ch.get("key") is not None:
        b.page_labels["_" + str(ch["key"])] = n
    if pg.get("label"):
        b.page_labels[pg["label"]] = n
    title = pg.get("title", ch.get("title", ""))
    # the title leaves the bar's left for the back and settings buttons
    b.page_pl.append(L.centred_text(title, "hindi", L.BAR_TEXT, SETTINGS_X + 100, 12,
                                    526 - SETTINGS_X - 100, 96, 34, mouse=False, **on(n)))
    kind = pg.get("kind", "lesson")
    page_kind = K.get(kind, where)
    y = L.CONTENT_Y
    # the page's sub-heading clips come first, at the top of the content
    if pg.get("no1"):
        name = f"p{n}.no1"
        b.subclip(name, pg["no1"], where)
        b.page_pl.append(L.place(name, CX, y, "no1", mouse=False, **on(n)))
        y += 64 + L.GAP
    if pg.get("subtitle"):
        name = f"p{n}.mcSubTitle"
        b.subclip(name, [pg["subtitle"]], where, kind="mcSubTitle", h=C.MIN_TAP)
        b.page_pl.append(L.place(name, CX, y, "mcSubTitle", **on(n)))
        y += C.MIN_TAP + L.GAP
    if kind != "lesson" and (pg.get("examples")):
        raise ContentError(f"{where}: examples belong on lesson pages")
    page_kind.page(b, pg, n, y)
    for inst, track in (pg.get("idle_tracks") or {}).items():
        b.page_pl.append(L.place(track, 0, 0, inst, mouse=False, **on(n)))
        b.idle.add(track)


def controller(b, pg, n, ctl, y):
    """One controller of a lesson page, laid out by its kind (tools/kinds/)."""
    name = ctl.get("controller")
    where = f"{pg['_where']}: {name}"
    for sname, value in (ctl.get("sounds") or {}).items():
        b.sound(sname, value, where)
    if name not in C.CONTROLLERS:
        raise ContentError(f"{where}: unknown controller")
    return K.get(C.kind_of(name), where).controller(b, pg, n, name, ctl, y, where)

def indicator(b, name, boxes, n):
    """A highlight that stands on tile k at label "_k"; at rest (frame 1) it is hidden."""
    bw, bh = boxes[0][2], boxes[0][3]
    keys = [{"f": 1, "visible": False}]
    for k in range(1, n + 1):
        bx, by, _, _ = boxes[k - 1]
        keys.append({"f": k + 1, "x": bx - 4, "y": by - 4, "visible": True})
    w, h, t = bw + 8, bh + 8, 6
    ring = b.sym(f"{name}.ring", placements=[
        L.rect(w, h, "#c8963e26", r=16, mouse=False),
        L.rect(w, t, L.ACCENT, mouse=False), L.rect(w, t, L.ACCENT, y=h - t, mouse=False),
        L.rect(t, h, L.ACCENT, mouse=False), L.rect(t, h, L.ACCENT, x=w - t, mouse=False)])
    b.sym(name, frames=n + 1, labels={f"_{k}": k + 1 for k in range(1, n + 1)},
          actions={k: "stop" for k in range(1, n + 2)},
          placements=[L.place(ring, 0, 0, "", mouse=False, keys=keys)])


def heading_clip(b, clip, sound):
    sub, end = C.HEADING_CLIPS[clip]
    if end is None:
        ms = b.sounds_meta[sound]["ms"] if sound in b.sounds_meta else 4000
        frames = max(24, int(math.ceil(ms / 1000 * C.FPS)) + 6)
        actions = {1: "rest", 2: "haltSub"}
    else:
        frames = end
        actions = {1: "rest", 2: "haltSub", end: "hold"}
    keys = [{"f": 1, "sx": 0.01, "visible": False}]
    step = max(1, frames // 60)
    for f in range(2, frames + 1, step):
        keys.append({"f": f, "sx": round(max(0.01, (f - 1) / (frames - 1)), 3), "visible": True})
    b.sym(clip, frames=frames, actions=actions, placements=[
        L.rect(CW, 8, L.SOFT, r=4, mouse=False),
        L.rect(CW, 8, L.ACCENT, r=4, mouse=False, keys=keys)])

