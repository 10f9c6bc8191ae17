"""The letter-form pages."""
import contract as C
import layout as L
import pages as P
from content_model import ContentError
from kinds import Kind, kind

CW = L.CONTENT_W
CX = L.CONTENT_X


@kind("forms")
class Forms(Kind):
    """A letter-form page: an inner book of its own turned by its own buttons, some of its
    pages with a button that speaks."""

    def controller(self, b, pg, n, name, ctl, y, where):
        return forms_page(b, n, name, ctl, y, where)

    def check(self, ctx):
        pack, name = ctx.pack, ctx.name
        inner = ctx.kids.get("mcCon", {}).get("symbol")
        if not inner:
            return
        total = pack.frames(inner)
        if total < C.INNER_BOOK_MIN_PAGES:
            ctx.err(f"{name}/mcCon has {total} inner pages, needs {C.INNER_BOOK_MIN_PAGES}")
        for page, (btn, sound) in C.CONTROLLERS[name]["pages"].items():
            if btn not in pack.children(inner, page):
                ctx.err(f"{name}/mcCon inner page {page} lacks {btn}")
            if sound not in pack.sounds:
                ctx.err(f"{name} inner page {page} plays {sound}, which is not packaged")
        if pack.actions(inner).get(1) != "stop":
            ctx.err(f"{name}/mcCon must rest on inner page 1 (\"stop\")")


def forms_page(b, n, name, ctl, y, where):
    ui = b.book.ui
    row = C.CONTROLLERS[name]
    inner = row["inner"]
    pages = ctl.get("inner_pages", [])
    if len(pages) < C.INNER_BOOK_MIN_PAGES:
        raise ContentError(f"{where}: the inner book needs {C.INNER_BOOK_MIN_PAGES} inner pages")
    pl = []
    mb, mw = P.pill(b, f"{name}.btnMufradaat", ctl["labels"]["btnMufradaat"], w=CW, size=30)
    pl.append(L.place(mb, CX, y, "btnMufradaat"))
    y += 88 + L.GAP
    top = y
    nav_y = L.CONTENT_BOTTOM - 88
    ipl = [L.rect(CW, nav_y - top - L.GAP, "#ffffff", r=18, stroke=L.TILE_EDGE, sw=2)]
    ih = nav_y - top - L.GAP
    scripted = row["pages"]
    for k, ip in enumerate(pages, 1):
        f = P.on(k)
        ipl.append(L.centred_text(ip["title"], "hindi", L.HEAD, 0, 14, CW, 60, 36, mouse=False,
                                  **f))
        if "letter" in ip:   # the four forms of a letter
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
            s, w = P.pill(b, f"{inner}.{bname}", ui["listen_long"], w=260)
            ipl.append(L.place(s, (CW - 260) / 2, ih - 88 - 20, bname, **f))
        elif ip.get("say"):
            raise ContentError(f"{where}: inner page {k} has no button; drop its \"say\"")
    b.sym(inner, frames=len(pages), actions={k: "stop" for k in range(1, len(pages) + 1)},
          placements=ipl)
    pl.append(L.place(inner, CX, top, "mcCon"))
    pv, _ = P.pill(b, f"{name}.btnPrev", ui["inner_prev"], w=220, style="soft")
    nx, _ = P.pill(b, f"{name}.btnNext", ui["inner_next"], w=220, style="soft")
    pl += [L.place(pv, CX, nav_y, "btnPrev"), L.place(nx, CX + CW - 220, nav_y, "btnNext")]
    b.sym(name, placements=pl)
    b.page_pl.append(L.place(name, 0, 0, "", **P.on(n)))
    return L.CONTENT_BOTTOM


NON_JOINING = set("اأإآدذرزوؤء")


def letter_forms(letter, joins=True):
    """Alone, first, middle and last forms of a letter, drawn with the joining stroke."""
    t = "\u0640"
    if letter in NON_JOINING or not joins:
        return [letter, letter, t + letter, t + letter]
    return [letter, letter + t, t + letter + t, t + letter]
