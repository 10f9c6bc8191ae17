"""The letter-matching game."""
import contract as C
import layout as L
import pages as P
from kinds import Kind, kind

CW = L.CONTENT_W
CX = L.CONTENT_X


@kind("game")
class Game(Kind):
    """The letter-matching game: its menu, three boards of cards and the win panel."""

    def controller(self, b, pg, n, name, ctl, y, where):
        return game(b, n, ctl, y, where)

    def check(self, ctx):
        check_game(ctx.pack, ctx.where, ctx.kids, ctx.ck.need_children)
        if ctx.pack.labels(C.BOOK_SYMBOL).get(C.GAME_LABEL) != ctx.n:
            ctx.err(f"the game's page must carry \"{C.GAME_LABEL}\"")


def game(b, n, ctl, y, where):
    ui = b.book.ui
    g = ui["game"]
    pl = []
    h = P.board(b, "mcGameContainer.btn_takhtino11", ctl["board"], listen=False)
    pl.append(L.place("mcGameContainer.btn_takhtino11", CX, y, C.BOARD1))
    y += h + L.GAP
    gy = y
    area_h = L.CONTENT_BOTTOM - gy
    mg = []
    # the menu, frame 1
    f1 = P.on(1)
    pb, _ = P.pill(b, "mcMatchGame.btnApniPasand", g["choose"], w=CW, h=96, size=32)
    mg.append(L.place(pb, 0, 0, "btnApniPasand", **f1))
    b.sym("mcMatchGame.mcApniPasand", placements=[
        L.rect(CW, 120, L.SOFT, r=16),
        L.centred_text(g["picture"], "arabic", L.INK, 0, 0, CW, 120, 64, mouse=False)])
    mg.append(L.place("mcMatchGame.mcApniPasand", 0, 106, "mcApniPasand", mouse=False, **f1))
    for i in range(3):
        s, _ = P.pill(b, f"mcMatchGame.btn{i + 1}", g["levels"][i], w=CW, h=110, size=34,
                    style="board")
        mg.append(L.place(s, 0, 246 + i * 126, f"btn{i + 1}", **f1))
    # the card and its animation
    card_parts(b)
    for frame, (cards, back) in C.GAME_BOARDS.items():
        f = P.on(frame)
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
        bb, _ = P.pill(b, f"mcMatchGame.{back}", g["back"], w=240, style="soft")
        mg.append(L.place(bb, 0, area_h - 96, back, **f))
        mg.append(L.place("mcMatchGame.mcWin", 0, 0, "mcWin", visible=False, **f))
    rb, _ = P.pill(b, "mcMatchGame.btnReastart", g["restart"], w=320)
    b.sym("mcMatchGame.mcWin", placements=[
        L.rect(CW, area_h - 110, "#fffaf0f2", r=24, stroke=L.ACCENT, sw=4),
        L.centred_text(g["won"], "hindi", L.HEAD, 0, 80, CW, 100, 56, mouse=False),
        L.centred_text(g["won_ar"], "arabic", L.INK, 0, 200, CW, 160, 90, mouse=False),
        L.place(rb, (CW - 320) / 2, 400, "btnReastart")])
    b.sym("mcMatchGame", frames=C.GAME_FRAMES, labels=dict(C.GAME_LABELS),
          actions={1: "stop", 10: "stop", 11: "stop", 12: "stop", 13: "stop"}, placements=mg)
    pl.append(L.place("mcMatchGame", CX, gy, "mcMatchGame"))
    b.sym("mcGameContainer", placements=pl)
    b.page_pl.append(L.place("mcGameContainer", 0, 0, "", **P.on(n)))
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


def check_game(pack, where, kids, need_children):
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
