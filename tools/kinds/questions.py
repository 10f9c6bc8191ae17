"""The question pages."""
import contract as C
import layout as L
import pages as P
from content_model import ContentError
from kinds import Kind, kind

CW = L.CONTENT_W
CX = L.CONTENT_X


@kind("questions")
class Questions(Kind):
    """Six spoken questions and their answers, and the heading that says the title."""

    def controller(self, b, pg, n, name, ctl, y, where):
        return question_page(b, n, name, ctl, y, where)

    def check(self, ctx):
        for inst in C.QUESTION_BUTTONS + ["btnHead"]:
            if inst in ctx.kids and ctx.pack.kind_of(ctx.kids[inst]) != "button":
                ctx.err(f"{ctx.path()}{inst} must be a button")


def question_page(b, n, name, ctl, y, where):
    qs = ctl.get("questions")
    if not qs or len(qs) != 6:
        raise ContentError(f"{where}: needs six questions")
    sounds = C.CONTROLLERS[name]["sounds"]
    pl = []
    hb, _ = P.pill(b, f"{name}.btnHead", ctl["title"], w=CW, h=96, size=34)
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
    b.page_pl.append(L.place(name, 0, 0, "", **P.on(n)))
    return L.CONTENT_BOTTOM
