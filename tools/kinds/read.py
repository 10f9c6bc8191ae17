"""The pages to read alone."""
import contract as C
import layout as L
import pages as P
from content_model import ContentError
from kinds import Kind, kind

CW = L.CONTENT_W
CX = L.CONTENT_X


@kind("read")
class Read(Kind):
    """A page of Arabic lines to read alone, nothing to tap."""

    def page(self, b, pg, n, y):
        read_page(b, pg, n, y)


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
    b.page_pl.append(L.place(name, 0, 0, "", mouse=False, **P.on(n)))
