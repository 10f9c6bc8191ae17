"""Placements, the book's visual language, and the grid layout of charts.

All sizes are stage units (750 x 1334). Text widths are estimated from character classes so
that the builder can size and wrap text without a font library; the estimates are on the wide
side, so a text that fits here fits on screen.
"""
import math
import unicodedata

COVER = {}   # font role -> the characters its font draws (set by the builder)

# palette
BG = "#fdf6e3"
BAR = "#1f5f5b"
BAR_TEXT = "#ffffff"
ACCENT = "#c8963e"
INK = "#1b2a3a"
TEXT = "#3a3a3a"
HEAD = "#1f5f5b"
TILE = "#fffdf7"
TILE_EDGE = "#d9c7a0"
TILE_FINAL = "#f3e6c8"
BOARD = "#e6f0ec"
BOARD_EDGE = "#1f5f5b"
PILL = "#1f5f5b"
PILL_TEXT = "#ffffff"
SOFT = "#f5ecd6"
DIM = "#00000055"
MARK_RED = "#c0392b"
MARK_GRAY = "#9e9e9e"

# page geometry
TOP = 120                 # the top bar: back button, page title, bookmark bar
BOTTOM = 1214             # the bottom bar: previous, pause, page, loop, next
MARGIN = 24
CONTENT_X = MARGIN
CONTENT_W = 750 - 2 * MARGIN
CONTENT_Y = TOP + 14
CONTENT_BOTTOM = BOTTOM - 14
GAP = 10


def _is_mark(ch):
    return unicodedata.category(ch) in ("Mn", "Me", "Cf")


def est_width(text, font, size):
    """A generous estimate of a single line's width."""
    w = 0.0
    for ch in text:
        o = ord(ch)
        if _is_mark(ch):
            continue
        if ch == " ":
            w += 0.30
        elif 0x0600 <= o <= 0x06FF or 0xFB50 <= o <= 0xFEFF or 0x0750 <= o <= 0x08FF:
            w += 0.62
        elif 0x0900 <= o <= 0x097F:
            w += 0.62
        elif ch.isupper() or ch.isdigit():
            w += 0.64
        else:
            w += 0.56
    return w * size


def line_height(font, size):
    return size * (1.9 if font == "arabic" else 1.45)


def fit_size(text, font, w, h, max_size, min_size=14):
    size = max_size
    while size > min_size and (est_width(text, font, size) > w or line_height(font, size) > h):
        size -= 1
    return size


def wrap(text, font, size, w):
    """Splits text into lines no wider than w (at spaces)."""
    lines, cur = [], ""
    for word in text.split():
        trial = (cur + " " + word).strip()
        if cur and est_width(trial, font, size) > w:
            lines.append(cur)
            cur = word
        else:
            cur = trial
    if cur:
        lines.append(cur)
    return lines


def halves(text, font, first=None):
    """A line of words split in two: after `first` words, or where the halves are most even."""
    words = text.split()
    if first and 0 < first < len(words):
        return [" ".join(words[:first]), " ".join(words[first:])]
    best = min(range(1, len(words)),
               key=lambda i: abs(est_width(" ".join(words[:i]), font, 1) -
                                 est_width(" ".join(words[i:]), font, 1)))
    return [" ".join(words[:best]), " ".join(words[best:])]


# ------------------------------------------------------------------ placements
def rect(w, h, fill, x=0, y=0, stroke=None, sw=0, r=0, name="", **kw):
    shp = {"type": "roundrect" if r else "rect", "w": round(w, 1), "h": round(h, 1), "fill": fill}
    if r:
        shp["r"] = r
    return _shape(shp, x, y, stroke, sw, name, kw)


def circle(r, fill, x, y, stroke=None, sw=0, name="", **kw):
    return _shape({"type": "circle", "r": r, "fill": fill}, x, y, stroke, sw, name, kw)


def _shape(shp, x, y, stroke, sw, name, kw):
    """A placement of the shape `shp`, with its border and instance name when given."""
    if stroke:
        shp["stroke"], shp["sw"] = stroke, sw
    p = {"shape": shp, "x": round(x, 1), "y": round(y, 1)}
    if name:
        p["name"] = name
    p.update(kw)
    return p


def text(t, font, size, color, x, y, w, h=None, align="center", name="", **kw):
    h = h if h is not None else line_height(font, size)
    if font != "latin" and any("a" <= ch.lower() <= "z" for ch in t):
        raise ValueError(f"Latin letters in a {font} text (its font has none): {t}")
    if font == "hindi" and any(0x0600 <= ord(ch) <= 0x06FF for ch in t):
        raise ValueError(f"Arabic letters in a Hindi text (its font has none): {t}")
    if font == "arabic" and any(0x0900 <= ord(ch) <= 0x097F for ch in t):
        raise ValueError(f"Devanagari in an Arabic text (its font has none): {t}")
    if COVER.get(font):
        missing = sorted({ch for ch in t if ord(ch) not in COVER[font] and not ch.isspace()})
        if missing:
            raise ValueError(f"the {font} font cannot draw {' '.join(f'U+{ord(c):04X}' for c in missing)}"
                             f" in: {t}")
    txt = {"text": t, "font": font, "size": int(size), "color": color, "align": align,
            "w": round(w, 1), "h": round(h, 1)}
    for k in ("editable", "restrict", "maxChars", "bold"):
        if k in kw:
            txt[k] = kw.pop(k)
    p = {"text": txt, "x": round(x, 1), "y": round(y, 1)}
    if name:
        p["name"] = name
    p.update(kw)
    return p


def centred_text(t, font, color, x, y, w, h, max_size, name="", **kw):
    """A single line fitted into the box and centred in it (Arabic by its visual middle,
    which sits about 1.2 em below the top of its line in Amiri Quran)."""
    if font == "arabic":
        # the glyphs' middle sits 1.2 em below the line's top: keep the whole line in the box
        size = fit_size(t, font, w - 8, h, min(max_size, int(h / 2.4)))
        top = y + h / 2 - 1.2 * size
        return text(t, font, size, color, x + 4, top, w - 8, min(line_height(font, size),
                                                                 y + h - top), name=name, **kw)
    size = fit_size(t, font, w - 8, h, max_size)
    lh = line_height(font, size)
    return text(t, font, size, color, x + 4, y + (h - lh) / 2, w - 8, lh, name=name, **kw)


def lines_block(t, font, size, color, x, y, w, align="center", max_lines=None):
    """Wrapped text as one placement per line; returns (placements, height)."""
    out = []
    lh = line_height(font, size)
    ls = wrap(t, font, size, w)
    if max_lines:
        ls = ls[:max_lines]
    for i, line in enumerate(ls):
        out.append(text(line, font, size, color, x, y + i * lh, w, lh, align=align, mouse=False))
    return out, len(ls) * lh


def place(symbol, x=0, y=0, name="", **kw):
    p = {"symbol": symbol, "x": round(x, 1), "y": round(y, 1)}
    if name:
        p["name"] = name
    p.update(kw)
    return p


# ------------------------------------------------------------------ grid
def grid(n, x, y, w, h, cols=None, min_tile=88, max_h=170, gap=GAP):
    """Boxes for n tiles in a grid filling at most w x h; returns (boxes, height used).

    Chooses the column count that gives the largest tiles unless `cols` is given; tiles are
    never smaller than min_tile in either direction (the chart then grows taller than h, which
    only scrolling pages allow)."""
    best = None
    fallback = None
    choices = [cols] if cols else range(1, 9)
    for c in choices:
        rows = math.ceil(n / c)
        tw = (w - (c - 1) * gap) / c
        if tw < min_tile:
            continue
        th = min((h - (rows - 1) * gap) / rows, max_h, tw * 1.25)
        if th >= min_tile:
            score = min(tw, th * 1.1) * (n / (rows * c)) ** 2
            if best is None or score > best[0]:
                best = (score, c, tw, th)
        elif fallback is None or rows * c < 0 or c > fallback[1]:
            fallback = (0, c, tw, min_tile)
    best = best or fallback
    if best is None:
        c = max(1, int((w + gap) // (min_tile + gap)))
        best = (0, c, (w - (c - 1) * gap) / c, min_tile)
    _, c, tw, th = best
    rows = math.ceil(n / c)
    boxes = []
    for i in range(n):
        r, col = divmod(i, c)
        # right to left, as Arabic reads
        bx = x + w - (col + 1) * tw - col * gap
        boxes.append((round(bx, 1), round(y + r * (th + gap), 1), round(tw, 1), round(th, 1)))
    return boxes, rows * th + (rows - 1) * gap


def grid_ltr(n, x, y, w, h, cols=None, min_tile=88, max_h=170, gap=GAP):
    boxes, used = grid(n, x, y, w, h, cols, min_tile, max_h, gap)
    # mirror to read left to right (Hindi rows, chapter lists)
    out = []
    for bx, by, bw, bh in boxes:
        out.append((round(2 * x + w - bx - bw, 1), by, bw, bh))
    return out, used


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw - 0.5 and bx < ax + aw - 0.5 and ay < by + bh - 0.5 and by < ay + ah - 0.5


def _opaque(colour):
    return len(colour) == 7 or colour.lower().endswith("ff")


def solid_border(p):
    """A shape with a border drawn as two shapes: the border colour below, the fill inset on
    top. Every renderer draws that alike; translucent fills keep the single stroked shape."""
    shp = p.get("shape")
    if not shp or not shp.get("stroke") or not shp.get("sw") or not _opaque(shp["fill"]):
        return [p]
    sw = shp["sw"]
    outer = dict(p, shape={k: v for k, v in shp.items() if k not in ("stroke", "sw")})
    outer["shape"]["fill"] = shp["stroke"]
    inner = {k: v for k, v in p.items() if k != "name"}
    ishp = {k: v for k, v in shp.items() if k not in ("stroke", "sw")}
    inner["mouse"] = False
    if shp["type"] == "circle":
        outer["shape"]["r"] = shp["r"] + sw / 2
        ishp["r"] = max(0.5, shp["r"] - sw / 2)
    else:
        ishp["w"] = round(shp["w"] - 2 * sw, 1)
        ishp["h"] = round(shp["h"] - 2 * sw, 1)
        if shp.get("r"):
            ishp["r"] = max(1, shp["r"] - sw)
        inner["x"] = round(p.get("x", 0) + sw, 1)
        inner["y"] = round(p.get("y", 0) + sw, 1)
        if p.get("keys"):
            inner["keys"] = [dict(k, **({"x": round(k["x"] + sw, 1)} if "x" in k else {}),
                                  **({"y": round(k["y"] + sw, 1)} if "y" in k else {}))
                             for k in p["keys"]]
    inner["shape"] = ishp
    return [outer, inner]
