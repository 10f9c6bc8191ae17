"""The chapter index."""
import contract as C
import layout as L
import pages as P
from kinds import Kind, kind

W = C.STAGE_W
CW = L.CONTENT_W
CX = L.CONTENT_X


@kind("index")
class Index(Kind):
    """The chapter index (page 1): one row a chapter and a row for the game, each with the
    chapter's progress, and "continue at page N" above them; it scrolls."""

    def page(self, b, pg, n, y):
        index_page(b, pg, n)

    def check(self, ctx):
        pack = ctx.pack
        labels = pack.labels(C.BOOK_SYMBOL)
        btns = pack.children(ctx.name).get("mcChaptersBtn")
        if not btns:
            ctx.err("clip/mcChaptersBtn is missing")
            return
        chapter_btns = pack.children(btns["symbol"])
        for inst, p in chapter_btns.items():
            if pack.kind_of(p) != "button":
                continue
            label = C.button_label(inst)
            if label not in labels:
                ctx.err(f"clip/mcChaptersBtn/{inst} opens \"{label}\", which no page carries")
        if "btn" + C.GAME_LABEL[1:] not in chapter_btns:
            ctx.err(f"clip/mcChaptersBtn has no button for the game (btn{C.GAME_LABEL[1:]})")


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
                            **P.on(n)))
    b.page_pl.append(L.place("mcIndexChapter", 0, 0, "clip", mask="mcMask", **P.on(n)))
