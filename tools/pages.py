"""The scene: main timeline, the 68-page book, every page's controllers, and the shared screens.

Each builder below turns one kind of content (a lesson controller, a drill, the game, a question
page ...) into symbols and placements. Names come from tools/contract.py; looks and words come
from content/.
"""
import math

import contract as C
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
    if kind == "index":
        index_page(b, pg, n)
    elif kind == "read":
        read_page(b, pg, n, y)
    elif kind == "last":
        last_page(b, pg, n, y)
    else:
        ctls = pg.get("controllers", [])
        if not ctls:
            raise ContentError(f"{where}: a lesson page needs controllers")
        # the lesson's heading and instruction follow its heading pictures
        lead = 0
        while lead < len(ctls) and (ctls[lead].get("controller") in C.REPLAYING_HEADINGS or
                                    ctls[lead].get("controller") in C.SPEAKING_PICTURE):
            lead += 1
        for i, ctl in enumerate(ctls):
            if i == lead:
                y = intro(b, pg, n, y)
            y = controller(b, pg, n, ctl, y)
        if lead == len(ctls):
            y = intro(b, pg, n, y)
        if pg.get("note") or pg.get("examples"):
            examples(b, pg, n, y)
    for inst, track in (pg.get("idle_tracks") or {}).items():
        b.page_pl.append(L.place(track, 0, 0, inst, mouse=False, **on(n)))
        b.idle.add(track)


# pages whose own controls already say what the page is and what to do
SELF_EXPLAINING = set(C.QUESTION_PAGES) | {"mcCharsForms", "mcCharsExtraForms"}


def intro(b, pg, n, y):
    """The lesson's heading and what to do, above its charts. Every lesson page has one, or a
    board that says both, or a chart whose title says what to do."""
    ctls = pg.get("controllers") or []
    names = {c.get("controller") for c in ctls}
    has_board = any("board" in c for c in ctls)
    titled = any(ch.get("title") for c in ctls for ch in (c.get("charts") or {}).values())
    it = pg.get("intro")
    if not it:
        if has_board or titled or names & SELF_EXPLAINING:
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
    b.page_pl.append(L.place(f"p{n}.intro", 0, 0, "", mouse=False, **on(n)))
    return y + 44 + h + L.GAP


def controller(b, pg, n, ctl, y):
    name = ctl.get("controller")
    where = f"{pg['_where']}: {name}"
    for sname, value in (ctl.get("sounds") or {}).items():
        b.sound(sname, value, where)
    if name in C.REPLAYING_HEADINGS or name in C.SPEAKING_PICTURE:
        return heading_picture(b, n, name, ctl, y, where)
    if name not in C.CONTROLLERS:
        raise ContentError(f"{where}: unknown controller")
    if name in C.QUESTION_PAGES:
        return question_page(b, n, name, ctl, y, where)
    if name in ("m4", "m4matra"):
        return drill(b, n, name, ctl, y, where)
    if name == "mcGameContainer":
        return game(b, n, ctl, y, where)
    if name in ("mcCharsForms", "mcCharsExtraForms"):
        return forms_page(b, n, name, ctl, y, where)
    return lesson(b, pg, n, name, ctl, y, where)


def lesson(b, pg, n, name, ctl, y0, where):
    entry = C.CONTROLLERS[name]
    scroll = n in C.SCROLL_PAGES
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
            h = board(b, f"{name}.{bname}", ctl["board"])
            pl.append(L.place(f"{name}.{bname}", CX, y, bname))
            y += h + L.GAP
            if pg.get("heading_clip"):
                clip = pg["heading_clip"]
                b.page_pl.append(L.place(clip, CX, y, "mcHeadSnd", mouse=False, **on(n)))
                sound = entry["sounds"][0] if entry["sounds"] else None
                b.headings_todo.append((n, clip, sound))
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
            sym, w = pill(b, f"{name}.{s}", label, size=28)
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
        if name in C.INDICATORS and C.INDICATORS[name][1] == cname:
            ind = C.INDICATORS[name][0]
            b.indicators.append((name, ind, boxes, cnt))
            pl.append(L.place(f"{name}.{ind}", 0, 0, ind, mouse=False))
        b.page_pl.append(L.place(ch["track"], 0, 0, inst, mouse=False, **on(n)))
        y += used + L.GAP
    if not scroll and y > L.CONTENT_BOTTOM + 1:
        raise ContentError(f"{where}: the page runs {y - L.CONTENT_BOTTOM:.0f} units past its "
                           f"bottom; fewer columns or a smaller size")
    if scroll:
        y += 160
        pl.insert(0, L.rect(W, y, "#ffffff00", mouse=False))
    b.sym(name, placements=pl)
    if scroll:
        b.page_pl.append(L.rect(W, L.BOTTOM - y0, "#000000", y=y0, name="mcMask", **on(n)))
        b.page_pl.append(L.place(name, 0, 0, "clip", mask="mcMask", **on(n)))
    else:
        b.page_pl.append(L.place(name, 0, 0, "", **on(n)))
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


def heading_picture(b, n, name, ctl, y, where):
    label = ctl.get("title", "")
    if name == "mcharkaaat":
        frames, actions = 2, {2: "stop"}
    elif name == "excercise":
        frames, actions = 12, {2: "stop"}
    else:
        frames, actions = 72, {62: "stop"}
    head = b.sym(f"{name}.mcHead", placements=[
        L.rect(CW, 88, L.BOARD, r=16, stroke=L.BOARD_EDGE, sw=3),
        L.centred_text(label, "hindi", L.HEAD, 0, 0, CW - (280 if ctl.get("sign") else 120), 88,
                       34, mouse=False),
        L.circle(30, L.PILL, CW - 56, 44),
        L.centred_text(b.book.ui["listen"], "hindi", L.PILL_TEXT, CW - 86, 14, 60, 60, 19, mouse=False)])
    if name == "yaddastkhail":      # fades in over its first second, then holds at 62
        keys = [{"f": f, "alpha": round(min(1.0, 0.3 + 0.7 * f / 24), 2)} for f in range(1, 26, 2)]
    elif name == "excercise":       # rests on frame 2; a click plays a short pulse and back
        keys = [{"f": 1, "alpha": 1}, {"f": 4, "alpha": 0.6}, {"f": 7, "alpha": 1},
                {"f": 10, "alpha": 0.6}, {"f": 12, "alpha": 1}]
    else:
        keys = []
    pl = [L.place(head, CX, y, "mcHead", **({"keys": keys} if keys else {}))]
    if ctl.get("sign"):
        # the sign stands between the title and the listen circle, clear of both
        pl.append(L.centred_text(ctl["sign"], "arabic", L.INK, CX + CW - 270, y, 170, 88, 40,
                                 mouse=False))
    b.sym(name, frames=frames, actions=actions, placements=pl)
    b.page_pl.append(L.place(name, 0, 0, "", **on(n)))
    return y + 88 + L.GAP


def drill(b, n, name, ctl, y, where):
    pool = C.DRILLS[name][1]
    tile = "AlifTile" if name == "m4" else "MatraTile"
    if ctl.get("track"):
        items = [chart_item(v, f"{where} item {i + 1}") for i, v in enumerate(ctl["items"])]
        b.add_track(ctl["track"], items, None, where, n)
        b.page_pl.append(L.place(ctl["track"], 0, 0, "mcSound1", mouse=False, **on(n)))
    if ctl.get("hint"):
        pl_hint = L.centred_text(ctl["hint"], "hindi", L.TEXT, CX, y, CW, 50, 26, mouse=False)
        y += 50
    else:
        pl_hint = None
    boxes, used = L.grid(pool, CX, y, CW, L.CONTENT_BOTTOM - y, cols=ctl.get("cols"), max_h=200)
    tiles = []
    for k, (bx, by, bw, bh) in enumerate(boxes, 1):
        s = min(bw / 120, bh / 120)
        tiles.append(L.place(tile, bx + (bw - 120 * s) / 2 - CX, by - y + (bh - 120 * s) / 2,
                             f"tile{k}", sx=round(s, 3), sy=round(s, 3)))
    holder = b.sym(f"{name}.mcRandomAlim", placements=tiles)
    pl = ([pl_hint] if pl_hint else []) + [L.place(holder, CX, y, "mcRandomAlim")]
    b.sym(name, placements=pl)
    b.page_pl.append(L.place(name, 0, 0, "", **on(n)))
    return y + used + L.GAP


def question_page(b, n, name, ctl, y, where):
    qs = ctl.get("questions")
    if not qs or len(qs) != 6:
        raise ContentError(f"{where}: needs six questions")
    sounds = C.QUESTION_PAGES[name]
    pl = []
    hb, _ = pill(b, f"{name}.btnHead", ctl["title"], w=CW, h=96, size=34)
    pl.append(L.place(hb, CX, y, "btnHead"))
    y += 96 + L.GAP
    row_h = (L.CONTENT_BOTTOM - y - 5 * L.GAP) / 6
    cw = (CW - L.GAP) / 2
    for i, q in enumerate(qs):
        for j, (kind, txt) in enumerate((("Q", q["q"]), ("Ans", q["a"]))):
            inst = f"btn{kind}{i + 1}"
            sname = sounds[i + 6 * j]
            b.sound(sname, q["say_q" if j == 0 else "say_a"], where)
            size = 22
            lines = L.wrap(txt, "hindi", size, cw - 24)
            while len(lines) * L.line_height("hindi", size) > row_h - 8 and size > 15:
                size -= 1
                lines = L.wrap(txt, "hindi", size, cw - 24)
            lh = L.line_height("hindi", size)
            top = (row_h - len(lines) * lh) / 2
            spl = [L.rect(cw, row_h, L.BOARD if j == 0 else L.TILE, r=14,
                          stroke=L.BOARD_EDGE if j == 0 else L.TILE_EDGE, sw=2)]
            for li, line in enumerate(lines):
                spl.append(L.text(line, "hindi", size, L.HEAD if j == 0 else L.TEXT, 12,
                                  top + li * lh, cw - 24, lh, align="left", mouse=False))
            s = b.sym(f"{name}.{inst}", kind="button", placements=spl)
            pl.append(L.place(s, CX + j * (cw + L.GAP), y + i * (row_h + L.GAP), inst))
    b.sym(name, placements=pl)
    b.page_pl.append(L.place(name, 0, 0, "", **on(n)))
    return L.CONTENT_BOTTOM


def forms_page(b, n, name, ctl, y, where):
    ui = b.book.ui
    inner = "mcForms" if name == "mcCharsForms" else "mcForms2"
    pages = ctl.get("inner_pages", [])
    if len(pages) < C.INNER_BOOK_MIN_PAGES:
        raise ContentError(f"{where}: the inner book needs {C.INNER_BOOK_MIN_PAGES} inner pages")
    pl = []
    mb, mw = pill(b, f"{name}.btnMufradaat", ctl["labels"]["btnMufradaat"], w=CW, size=30)
    pl.append(L.place(mb, CX, y, "btnMufradaat"))
    y += 88 + L.GAP
    top = y
    nav_y = L.CONTENT_BOTTOM - 88
    ipl = [L.rect(CW, nav_y - top - L.GAP, "#ffffff", r=18, stroke=L.TILE_EDGE, sw=2)]
    ih = nav_y - top - L.GAP
    scripted = C.FORMS_PAGES if inner == "mcForms" else {
        k: (f"btnSnd{k}", s) for k, s in C.FORMS2_PAGES.items()}
    for k, ip in enumerate(pages, 1):
        f = on(k)
        ipl.append(L.centred_text(ip["title"], "hindi", L.HEAD, 0, 14, CW, 60, 36, mouse=False,
                                  **f))
        if inner == "mcForms":
            letter = ip["letter"]
            forms = letter_forms(letter, ip.get("joins", True))
            heads = ui["form_heads"]
            boxes, _ = L.grid(4, 20, 90, CW - 40, 370, cols=2)
            for (bx, by, bw, bh), form, head in zip(boxes, forms, heads):
                ipl.append(L.rect(bw, bh, L.TILE, x=bx, y=by, r=14, stroke=L.TILE_EDGE, sw=2,
                                  mouse=False, **f))
                ipl.append(L.centred_text(form, "arabic", L.INK, bx, by, bw, bh - 44, 100,
                                          mouse=False, **f))
                ipl.append(L.centred_text(head, "hindi", L.TEXT, bx, by + bh - 48, bw, 44, 24,
                                          mouse=False, **f))
            ex_y = 475
        else:
            ipl.append(L.centred_text(ip["show"], "arabic", L.INK, 20, 90, CW - 40, 260, 120,
                                      mouse=False, **f))
            ex_y = 365
        if ip.get("example"):
            ipl.append(L.centred_text(ip["example"], "arabic", L.INK, 20, ex_y, CW - 40, 130, 64,
                                      mouse=False, **f))
            ex_y += 140
        if ip.get("note"):
            if ex_y + 2 * 38 > ih - 88 - 30:
                raise ContentError(f"{where}: inner page {k}: the note does not fit")
            lines, _ = L.lines_block(ip["note"], "hindi", 26, L.TEXT, 30, ex_y, CW - 60)
            ipl += [dict(p, **f) for p in lines]
        if k in scripted:
            bname, sound = scripted[k]
            b.sound(sound, ip["say"], f"{where}: inner page {k}")
            s, w = pill(b, f"{inner}.{bname}", ui["listen_long"], w=260)
            ipl.append(L.place(s, (CW - 260) / 2, ih - 88 - 20, bname, **f))
        elif ip.get("say"):
            raise ContentError(f"{where}: inner page {k} has no button; drop its \"say\"")
    b.sym(inner, frames=len(pages), actions={k: "stop" for k in range(1, len(pages) + 1)},
          placements=ipl)
    pl.append(L.place(inner, CX, top, "mcCon"))
    pv, _ = pill(b, f"{name}.btnPrev", ui["inner_prev"], w=220, style="soft")
    nx, _ = pill(b, f"{name}.btnNext", ui["inner_next"], w=220, style="soft")
    pl += [L.place(pv, CX, nav_y, "btnPrev"), L.place(nx, CX + CW - 220, nav_y, "btnNext")]
    b.sym(name, placements=pl)
    b.page_pl.append(L.place(name, 0, 0, "", **on(n)))
    return L.CONTENT_BOTTOM


NON_JOINING = set("اأإآدذرزوؤء")


def letter_forms(letter, joins=True):
    """Alone, first, middle and last forms of a letter, drawn with the joining stroke."""
    t = "\u0640"
    if letter in NON_JOINING or not joins:
        return [letter, letter, t + letter, t + letter]
    return [letter, letter + t, t + letter + t, t + letter]


def game(b, n, ctl, y, where):
    ui = b.book.ui
    g = ui["game"]
    pl = []
    h = board(b, "mcGameContainer.btn_takhtino11", ctl["board"], listen=False)
    pl.append(L.place("mcGameContainer.btn_takhtino11", CX, y, C.BOARD1))
    y += h + L.GAP
    gy = y
    area_h = L.CONTENT_BOTTOM - gy
    mg = []
    # the menu, frame 1
    f1 = on(1)
    pb, _ = pill(b, "mcMatchGame.btnApniPasand", g["choose"], w=CW, h=96, size=32)
    mg.append(L.place(pb, 0, 0, "btnApniPasand", **f1))
    b.sym("mcMatchGame.mcApniPasand", placements=[
        L.rect(CW, 120, L.SOFT, r=16),
        L.centred_text(g["picture"], "arabic", L.INK, 0, 0, CW, 120, 64, mouse=False)])
    mg.append(L.place("mcMatchGame.mcApniPasand", 0, 106, "mcApniPasand", mouse=False, **f1))
    for i in range(3):
        s, _ = pill(b, f"mcMatchGame.btn{i + 1}", g["levels"][i], w=CW, h=110, size=34,
                    style="board")
        mg.append(L.place(s, 0, 246 + i * 126, f"btn{i + 1}", **f1))
    # the card and its animation
    card_parts(b)
    for frame, (cards, back) in C.GAME_BOARDS.items():
        f = on(frame)
        cols = cards // 2
        bw = CW
        board_h = area_h - 110
        # two rows of cards, as wide as the columns allow
        cw_ = (bw - (cols - 1) * L.GAP) / cols
        ch_ = (board_h - L.GAP) / 2
        s = min(cw_ / 100, ch_ / 140, 2.2)
        for k in range(cards):
            r, c = divmod(k, cols)
            bx = c * (cw_ + L.GAP) + (cw_ - 100 * s) / 2
            by = r * (ch_ + L.GAP) + (ch_ - 140 * s) / 2
            mg.append(L.place("mcBox", round(bx, 1), round(by, 1), f"tile{k + 1}",
                              sx=round(s, 3), sy=round(s, 3), **f))
        mg.append(L.rect(bw, board_h, L.DIM, r=16, name="mcDim", visible=False, **f))
        bb, _ = pill(b, f"mcMatchGame.{back}", g["back"], w=240, style="soft")
        mg.append(L.place(bb, 0, area_h - 96, back, **f))
        mg.append(L.place("mcMatchGame.mcWin", 0, 0, "mcWin", visible=False, **f))
    rb, _ = pill(b, "mcMatchGame.btnReastart", g["restart"], w=320)
    b.sym("mcMatchGame.mcWin", placements=[
        L.rect(CW, area_h - 110, "#fffaf0f2", r=24, stroke=L.ACCENT, sw=4),
        L.centred_text(g["won"], "hindi", L.HEAD, 0, 80, CW, 100, 56, mouse=False),
        L.centred_text(g["won_ar"], "arabic", L.INK, 0, 200, CW, 160, 90, mouse=False),
        L.place(rb, (CW - 320) / 2, 400, "btnReastart")])
    b.sym("mcMatchGame", frames=C.GAME_FRAMES, labels=dict(C.GAME_LABELS),
          actions={1: "stop", 10: "stop", 11: "stop", 12: "stop", 13: "stop"}, placements=mg)
    pl.append(L.place("mcMatchGame", CX, gy, "mcMatchGame"))
    b.sym("mcGameContainer", placements=pl)
    b.page_pl.append(L.place("mcGameContainer", 0, 0, "", **on(n)))
    return L.CONTENT_BOTTOM


def card_parts(b):
    if "mcBox" in b.symbols:
        return
    w, h = 100, 140
    b.sym("CardBack", placements=[L.rect(w, h, L.BAR, r=12, stroke=L.ACCENT, sw=3),
                                  L.circle(22, L.ACCENT, w / 2, h / 2),
                                  L.circle(12, L.BAR, w / 2, h / 2)])
    keys = [{"f": 1, "x": 0, "sx": 1, "sy": 1, "y": 0, "alpha": 1, "visible": True}]

    def k(f, sx, sy=1.0, alpha=1.0):
        keys.append({"f": f, "x": round(w * (1 - sx) / 2, 1), "y": round(h * (1 - sy) / 2, 1),
                     "sx": round(max(sx, 0.01), 3), "sy": round(max(sy, 0.01), 3),
                     "alpha": round(alpha, 2), "visible": sx > 0.02})
    for f in range(2, 11):      # scaleOut: the card appears
        t = (f - 1) / 9
        k(f, 0.3 + 0.7 * t, 0.3 + 0.7 * t, t)
    for f in range(11, 19):     # SpinFront: the back turns away
        k(f, 1 - (f - 10) / 8)
    for f in range(19, 27):     # SpinBack: the back turns in
        k(f, (f - 18) / 8)
    for f in range(27, 40):     # CardFadeOut
        t = (f - 26) / 13
        k(f, 1 - 0.4 * t, 1 - 0.4 * t, 1 - t)
    ends = C.CARD_FUN
    labels = {"scaleOut": 2, "SpinFront": ends["scaleOut"] + 1, "SpinBack": ends["SpinFront"] + 1,
              "CardFadeOut": ends["SpinBack"] + 1}
    b.sym("mcFun", frames=ends["CardFadeOut"], labels=labels,
          actions={1: "stop", **{e: "stop" for e in ends.values()}},
          placements=[L.place("CardBack", 0, 0, "", mouse=False, keys=keys)])
    b.sym("mcBox", frames=2, actions={1: "stop", 2: "stop"}, placements=[
        L.place("AlifBox", 0, 0, "mcAlif", mouse=False, **{"from": 2, "to": 2}),
        L.rect(w, h, "#ffffff01", name="bthHit"),
        L.place("mcFun", 0, 0, "mcFun", mouse=False)])


def index_page(b, pg, n):
    ui = b.book.ui
    chapters = []
    for ch in b.book.chapters:
        if ch.get("key") is None:
            continue
        chapters.append((str(ch["key"]), ch["title"], ch.get("sample", "")))
        for extra in ch.get("index_extra", []):
            chapters.append((extra["key"], extra["title"], extra.get("sample", "")))
    pl = []
    y = L.CONTENT_Y
    pl.append(L.text(pg.get("heading", ""), "hindi", 40, L.HEAD, CX, y, CW - 240, 88,
                     align="left", mouse=False))
    pl.append(L.place("mcHelp", CX + CW - 220, y, "mcHelp"))
    y += 88 + L.GAP
    # "continue at page N": the app writes N over the "#" and hides it while no page is known
    cont = b.sym("mcIndexChapter.btnContinue", kind="button", placements=[
        L.rect(CW, 96, L.PILL, r=16),
        L.text(ui["learner"]["continue"], "hindi", 32, L.PILL_TEXT, 24, 22, CW - 48, 52,
               name="txtContinue", mouse=False)])
    pl.append(L.place(cont, CX, y, "btnContinue"))
    y += 96 + L.GAP
    btns = []
    row_h = 104
    bar_w = CW - 104 - 200 - 110
    for i, (key, title, sample) in enumerate(chapters):
        s = b.sym(f"mcIndexChapter.btn{key}", kind="button", placements=[
            L.rect(CW, row_h, L.TILE, r=16, stroke=L.TILE_EDGE, sw=2),
            L.circle(34, L.PILL, 52, row_h / 2),
            (L.centred_text(key, "latin", "#ffffff", 18, row_h / 2 - 30, 68, 60, 30, mouse=False)
             if key.isdigit() else
             L.centred_text(ui["game_mark"], "hindi", "#ffffff", 18, row_h / 2 - 30, 68, 60, 24,
                            mouse=False)),
            L.text(title, "hindi", 30, L.HEAD, 104, 12, CW - 104 - 200, 44,
                   align="left", mouse=False),
            # how much of the chapter has been heard: the app scales the fill, writes the count
            L.rect(bar_w, 10, "#ece0c2", x=104, y=72, r=5, name="mcBar", mouse=False),
            L.rect(bar_w, 10, L.ACCENT, x=104, y=72, r=5, name="mcBarFill", mouse=False),
            L.text("", "latin", 22, L.TEXT, 104 + bar_w + 10, 60, 100, 34, align="left",
                   name="txtHeard", mouse=False),
            L.centred_text(sample, "arabic", L.INK, CW - 200, 4, 190, row_h - 8, 44,
                           mouse=False)])
        btns.append(L.place(s, 0, i * (row_h + L.GAP), f"btn{key}"))
    b.sym("mcIndexChapter.mcChaptersBtn", placements=btns)
    pl.append(L.place("mcIndexChapter.mcChaptersBtn", CX, y, "mcChaptersBtn"))
    y += len(chapters) * (row_h + L.GAP) + 160
    pl.insert(0, L.rect(W, y, "#ffffff00", mouse=False))
    b.sound("fehrist", pg["sounds"]["fehrist"], pg["_where"])
    b.sym("mcIndexChapter", placements=pl)
    b.index_keys = [c[0] for c in chapters]
    b.page_pl.append(L.rect(W, L.BOTTOM - L.CONTENT_Y, "#000000", y=L.CONTENT_Y, name="mcMask",
                            **on(n)))
    b.page_pl.append(L.place("mcIndexChapter", 0, 0, "clip", mask="mcMask", **on(n)))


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
    b.page_pl.append(L.place(f"p{n}.examples", 0, 0, "", mouse=False, **on(n)))


def read_page(b, pg, n, y):
    pl = []
    if pg.get("note"):
        lines, h = L.lines_block(pg["note"], "hindi", 26, L.TEXT, CX + 10, y, CW - 20)
        pl += lines
        y += h + L.GAP
    rows = pg.get("lines", [])
    if not rows:
        raise ContentError(f"{pg['_where']}: a reading page needs \"lines\"")
    avail = L.CONTENT_BOTTOM - y
    rh = min(150, (avail - (len(rows) - 1) * L.GAP) / len(rows))
    for i, row in enumerate(rows):
        ry = y + i * (rh + L.GAP)
        pl.append(L.rect(CW, rh, L.TILE, x=CX, y=ry, r=14, stroke=L.TILE_EDGE, sw=2,
                         mouse=False))
        pl.append(L.centred_text(row, "arabic", L.INK, CX + 10, ry, CW - 20, rh, 60,
                                 mouse=False))
    name = f"p{n}.reading"
    b.sym(name, placements=pl)
    b.page_pl.append(L.place(name, 0, 0, "", mouse=False, **on(n)))


def last_page(b, pg, n, y):
    ui = b.book.ui
    pl = []
    lines, h = L.lines_block(pg["note"], "hindi", 28, L.TEXT, CX + 10, y, CW - 20)
    pl += lines
    y += h + L.GAP
    rows = [[("mcDownloadPartTwo", CW)],
            [("mcAppLinkA", 226), ("mcAppLinkB", 226), ("mcAppLinkC", 226)],
            [("mcYouTube", 346), ("our_other_apps", 346)]]
    for row in rows:
        x = CX
        for nm, w in row:
            pl.append(L.place(nm, x, y, nm))
            x += w + (CW - sum(w for _, w in row)) / max(1, len(row) - 1) if len(row) > 1 else 0
        y += 96 + L.GAP
    # the strip's window is drawn 750 wide; scaled to the content width it stays inside the frame
    k = round(CW / C.OTHER_APPS_MASK[0], 4)
    pl.append(L.place("mcAppWithMask", CX, y, "mcAppWithMask", sx=k, sy=k))
    y += C.OTHER_APPS_MASK[1] * k + L.GAP
    pl += [L.place("mcHelp", CX, y, "mcHelp"), L.place("sprite211", CX + CW - 346, y, "sprite211")]
    y += 96 + L.GAP
    # the donation buttons last: the store edition hides them, and leaves no gap mid-page
    pp, _ = pill(b, "p68.btnPaypal", ui["donate"]["paypal"], w=346, h=96)
    bt, _ = pill(b, "p68.btnBankTransfer", ui["donate"]["bank"], w=346, h=96, style="soft")
    pl += [L.place(pp, CX, y, "btnPaypal"), L.place(bt, CX + CW - 346, y, "btnBankTransfer")]
    y += 96 + L.GAP
    if y > L.CONTENT_BOTTOM:
        raise ContentError(f"{pg['_where']}: the last page runs past its bottom")
    pl += [L.place("mcPaypal", 65, 200, "mcPopup", visible=False),
           L.place("mcBankDetails", 65, 260, "mcPopup2", visible=False)]
    for p in pl:
        p.update(on(n))
    b.page_pl += pl
