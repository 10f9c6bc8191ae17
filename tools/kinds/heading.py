"""The heading pictures above some lessons."""
import contract as C
import layout as L
import pages as P
from kinds import Kind, kind

CW = L.CONTENT_W
CX = L.CONTENT_X


class HeadingPicture(Kind):
    """A heading picture above a lesson: a panel with its title that stops at its script frame."""

    def controller(self, b, pg, n, name, ctl, y, where):
        return heading_picture(b, n, name, ctl, y, where)


@kind("heading")
class ReplayingHeading(HeadingPicture):
    """One that replays its timeline on a click of its mcHead."""

    def check(self, ctx):
        ctx.ck.need_children(ctx.pack, ctx.where, ctx.name, ["mcHead"], path=f"{ctx.name}/")
        frame = C.CONTROLLERS[ctx.name]["frame"]
        if ctx.pack.frames(ctx.name) < frame:
            ctx.err(f"{ctx.name} needs at least {frame} frames")


@kind("picture")
class SpeakingPicture(HeadingPicture):
    """One that speaks once at its frame."""

    def check(self, ctx):
        frame = C.CONTROLLERS[ctx.name]["frame"]
        if ctx.pack.frames(ctx.name) < frame:
            ctx.err(f"{ctx.name} needs a frame {frame}")


def heading_picture(b, n, name, ctl, y, where):
    label = ctl.get("title", "")
    row = C.CONTROLLERS[name]
    frames, actions = row["frames"], {row["frame"]: "stop"}
    head = b.sym(f"{name}.mcHead", placements=[
        L.rect(CW, 88, L.BOARD, r=16, stroke=L.BOARD_EDGE, sw=3),
        L.centred_text(label, "hindi", L.HEAD, 0, 0, CW - (280 if ctl.get("sign") else 120), 88,
                       34, mouse=False),
        L.circle(30, L.PILL, CW - 56, 44),
        L.centred_text(b.book.ui["listen"], "hindi", L.PILL_TEXT, CW - 86, 14, 60, 60, 19, mouse=False)])
    if row["look"] == "fade":       # fades in over its first second, then holds
        keys = [{"f": f, "alpha": round(min(1.0, 0.3 + 0.7 * f / 24), 2)} for f in range(1, 26, 2)]
    elif row["look"] == "pulse":    # rests on its frame; a click plays a short pulse and back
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
    b.page_pl.append(L.place(name, 0, 0, "", **P.on(n)))
    return y + 88 + L.GAP
