"""The learner's settings: one table, in content/ui.json ("settings"), a row a setting.

A row names the setting (as it is stored and as `--setting` and the driver name it), its Hindi
heading, the sheet's holder of its choices and their buttons (BUTTON0, BUTTON1, ...), how many
choices stand in a row, its default, and its values, each a number or a word with its label
(and optionally another word for the same value, "also"). The builder puts the table into the
pack as it is (`table`) and lays out the settings sheet from it (`sheet`); the app reads the
same table for the learner's record, the sheet, `--setting` and the driver's `setting`; the
checker holds the sheet to it (`check`). A setting of the kinds there are is one row.
"""
import math

import contract as C
import layout as L
from content_model import ContentError

CHOICE_H, CHOICE_GAP = 96, 16


def _devanagari(text):
    return any(0x0900 <= ord(c) <= 0x097F for c in text)


def table(ui):
    """The rows of content/ui.json's "settings", checked."""
    rows = ui.get("settings")
    where = "content/ui.json: settings"
    if not isinstance(rows, list) or not rows:
        raise ContentError(f"{where} must be a list of settings")
    names = set()
    for r in rows:
        name = r.get("name") if isinstance(r, dict) else None
        if not isinstance(name, str) or not name or name in names:
            raise ContentError(f"{where}: every setting needs a name of its own")
        names.add(name)
        for key in ("label", "group", "button"):
            if not isinstance(r.get(key), str) or not r[key]:
                raise ContentError(f"{where}: {name} needs \"{key}\"")
        values = r.get("values")
        if not isinstance(values, list) or len(values) < 2:
            raise ContentError(f"{where}: {name} needs two values or more")
        for v in values:
            if not isinstance(v, dict) or not isinstance(v.get("value"), (int, float, str)) or \
                    isinstance(v.get("value"), bool) or not isinstance(v.get("label"), str) or not v["label"]:
                raise ContentError(f"{where}: {name}: a value is {{\"value\": a number or a word, "
                                   f"\"label\": its text}}")
        if r.get("default") not in [v["value"] for v in values]:
            raise ContentError(f"{where}: {name}'s default is not one of its values")
        if not isinstance(r.get("columns"), int) or r["columns"] < 1:
            raise ContentError(f"{where}: {name} needs \"columns\", the choices in a row")
    return rows


def _key(row):
    """The symbol names' stem of a setting's choices: its button's name without "btn"."""
    k = row["button"].replace("btn", "", 1)
    return k[:1].lower() + k[1:]


def sheet(b, ui, frames, pill, settings_x):
    """The settings button of the top bar and the sheet it opens (hidden at first): for each
    setting a heading and its choices, each a radio choice (a ring the app fills in)."""
    t = ui["learner"]
    btn, _ = pill(b, "main.btnSettings", t["settings"], w=100, style="bar", size=22)
    close, _ = pill(b, "mcSettings.btnClose", t["close"], w=200)
    x0, pw, top = 40, C.STAGE_W - 80, 300

    def choice(name, label, font, w):
        return b.sym(name, kind="button", placements=[
            L.rect(w, CHOICE_H, L.TILE, r=16, stroke=L.TILE_EDGE, sw=2),
            L.circle(18, "#ffffff", 38, 48, stroke=L.BAR, sw=4),
            L.text(label, font, 30 if font == "latin" else 26, L.INK, 74, 24, w - 80, 48,
                   align="left", mouse=False)])

    b.sym("mcSettings.mcBg", placements=[L.rect(C.STAGE_W, C.STAGE_H, "#00000088")])
    pl = [L.place("mcSettings.mcBg", 0, 0, "mcBg"),
          L.centred_text(t["title"], "hindi", L.HEAD, x0, top + 20, pw, 70, 40, mouse=False)]
    rows = table(ui)
    y = top + 110
    for n, row in enumerate(rows):
        pl.append(L.text(row["label"], "hindi", 32, L.HEAD, x0 + 30, y, pw - 60, 50, align="left",
                         mouse=False))
        y += 60
        cols = row["columns"]
        w = (pw - 60 - (cols - 1) * CHOICE_GAP) / cols
        places = []
        for i, v in enumerate(row["values"]):
            font = "hindi" if _devanagari(v["label"]) else "latin"
            s = choice(f"mcSettings.{_key(row)}{i}", v["label"], font, w)
            places.append(L.place(s, (i % cols) * (w + CHOICE_GAP),
                                  (i // cols) * (CHOICE_H + CHOICE_GAP), f"{row['button']}{i}"))
        b.sym(f"mcSettings.{_key(row)}s", placements=places)
        pl.append(L.place(f"mcSettings.{_key(row)}s", x0 + 30, y, row["group"]))
        lines = math.ceil(len(row["values"]) / cols)
        y += lines * CHOICE_H + (lines - 1) * CHOICE_GAP + (50 if n == len(rows) - 1 else 40)
    pl.append(L.place(close, x0 + (pw - 200) / 2, y, "btnClose"))
    # the card holds everything down to the close button
    pl.insert(1, L.rect(pw, y + C.MIN_TAP + 8 - top, "#fffaf0", x=x0, y=top, r=24, stroke=L.BAR, sw=4))
    b.sym("mcSettings", placements=pl)
    return [L.place(btn, settings_x, 16, "btnSettings", **frames),
            L.place("mcSettings", 0, 0, "mcSettings", visible=False, **frames)]


def check(pack, err):
    """The pack's settings table is whole, and the sheet has a button for every value of every
    setting, in the holder the row names; `err(where, what)` takes each fault."""
    rows = pack.scene.get("tables", {}).get("settings")
    if not isinstance(rows, list) or not rows:
        err("tables", "the pack has no settings table")
        return
    root = pack.scene.get("root", "main")
    kids = pack.children(root, 12)
    for inst in ("btnSettings", "mcSettings"):
        if inst not in kids:
            err("main timeline frame 12", f"{inst} is missing")
    sheet = kids.get("mcSettings", {}).get("symbol")
    if not sheet:
        return
    have = pack.children(sheet)
    for inst in ("btnClose", "mcBg"):
        if inst not in have:
            err("mcSettings", f"{inst} is missing")
    for r in rows:
        name = r.get("name", "?")
        values = r.get("values") or []
        if r.get("default") not in [v.get("value") for v in values]:
            err(f"setting {name}", "its default is not one of its values")
        holder = have.get(r.get("group", ""))
        if not holder:
            err("mcSettings", f"{r.get('group')} (the choices of {name}) is missing")
            continue
        buttons = pack.children(holder.get("symbol", ""))
        for i, v in enumerate(values):
            inst = f"{r.get('button')}{i}"
            p = buttons.get(inst)
            if not p:
                err("mcSettings", f"{r.get('group')}/{inst} ({name} = {v.get('value')}) is missing")
            elif pack.kind_of(p) != "button":
                err("mcSettings", f"{r.get('group')}/{inst} must be a button")
        if f"{r.get('button')}{len(values)}" in buttons:
            err("mcSettings", f"{r.get('group')} has more buttons than {name} has values")
