"""The last page."""
import contract as C
import layout as L
import pages as P
from content_model import ContentError
from kinds import Kind, kind

CW = L.CONTENT_W
CX = L.CONTENT_X


@kind("last")
class Last(Kind):
    """The last page: links to part two and the maker's other apps, the other-apps strip, help,
    and the two donation buttons with their popups (hidden in the store edition)."""

    def page(self, b, pg, n, y):
        last_page(b, pg, n, y)

    def check(self, ctx):
        for inst, what in C.LAST_PAGE_CHILDREN.items():
            p = ctx.page_kids.get(inst)
            if not p:
                ctx.err(f"{inst} is missing")
            elif what == "button" and ctx.pack.kind_of(p) != "button":
                ctx.err(f"{inst} must be a button")
            elif what != "button" and p.get("symbol") != what:
                ctx.err(f"{inst} must be symbol {what}")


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
    pp, _ = P.pill(b, "p68.btnPaypal", ui["donate"]["paypal"], w=346, h=96)
    bt, _ = P.pill(b, "p68.btnBankTransfer", ui["donate"]["bank"], w=346, h=96, style="soft")
    pl += [L.place(pp, CX, y, "btnPaypal"), L.place(bt, CX + CW - 346, y, "btnBankTransfer")]
    y += 96 + L.GAP
    if y > L.CONTENT_BOTTOM:
        raise ContentError(f"{pg['_where']}: the last page runs past its bottom")
    pl += [L.place("mcPaypal", 65, 200, "mcPopup", visible=False),
           L.place("mcBankDetails", 65, 260, "mcPopup2", visible=False)]
    for p in pl:
        p.update(P.on(n))
    b.page_pl += pl
