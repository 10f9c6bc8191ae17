"""The random drills."""
import contract as C
import layout as L
import pages as P
from content_model import chart_item
from kinds import Kind, kind

CW = L.CONTENT_W
CX = L.CONTENT_X


@kind("drill")
class Drill(Kind):
    """A random drill: a grid of tiles dealt the drill's items afresh at every entry."""

    def controller(self, b, pg, n, name, ctl, y, where):
        return drill(b, n, name, ctl, y, where)

    def check(self, ctx):
        pack, name = ctx.pack, ctx.name
        row = C.CONTROLLERS[name]
        track_inst, pool = row["track"], row["pool"]
        holder = ctx.kids.get("mcRandomAlim")
        if not holder:
            return
        tiles = [p for p in pack.sym(holder["symbol"])["placements"] if p.get("symbol")]
        if len(tiles) > pool:
            ctx.err(f"{name}/mcRandomAlim has {len(tiles)} tiles, the pool has {pool}")
        for p in tiles:
            if pack.frames(p["symbol"]) < pool:
                ctx.err(f"{name}/mcRandomAlim/{p.get('name')} shows {pack.frames(p['symbol'])} items, needs {pool}")
                break
        if not row["onMain"]:
            t = ctx.page_kids.get(track_inst, {}).get("symbol")
            if not t:
                ctx.err(f"{name} speaks through {track_inst}, which the page lacks")
            elif C.TRACKS.get(t, (0, 0))[1] < pool:
                ctx.err(f"{name}'s {track_inst} ({t}) has fewer than {pool} segments")


def drill(b, n, name, ctl, y, where):
    row = C.CONTROLLERS[name]
    pool, tile = row["pool"], row["tile"]
    if ctl.get("track"):
        items = [chart_item(v, f"{where} item {i + 1}") for i, v in enumerate(ctl["items"])]
        b.add_track(ctl["track"], items, None, where, n)
        b.page_pl.append(L.place(ctl["track"], 0, 0, "mcSound1", mouse=False, **P.on(n)))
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
    b.page_pl.append(L.place(name, 0, 0, "", **P.on(n)))
    return y + used + L.GAP
