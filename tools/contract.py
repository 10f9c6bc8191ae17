"""What the app's code relies on in the content pack: names, labels, counts and frames.

One table per concern, so that a reader can hold the pack and the code against the same list.
Both the builder (tools/build_pack.py) and the checker (tools/check_pack.py) read these tables;
the wiring rows (controllers, tracks, heading clips, question pages, page roles) go into the pack
as data (`tables()`), and the app reads them from there. content/ says how each item looks and
sounds, never what it is called.
"""

FPS = 24
STAGE_W, STAGE_H = 750, 1334
PAGE_COUNT = 68
GAME_LABEL = "_1_2"
TOP_BAR, BOTTOM_BAR = 120, 1214   # the page controls' bars: page content stays between them
MIN_TAP = 88          # smallest width and height of anything tappable, in stage units
SEGMENT_MIN_FRAMES = 46   # shortest segment of any track (the first of mc_ch2_1)
SEGMENT_MAX_FRAMES = 887  # longest segment of any track (one of sndtairanaba)

# ---------------------------------------------------------------- sound tracks
# name -> (variant, segments that repeat, final hold)
PLAIN, STOP_ALL, GAME_GUARDED = "plain", "stopAll", "gameGuarded"
TRACKS = {
    "DAL_JAAL_RAA_SND": (PLAIN, 19, False),
    "SAL_SAB_SND": (PLAIN, 20, False),
    "aadan_snd": (PLAIN, 12, False),
    "alif_ta_qaf_sound_mc": (PLAIN, 19, False),
    "fa_sound_mc": (PLAIN, 14, False),
    "mcSnd2Sakal": (PLAIN, 14, False),
    "mcSndMatra": (PLAIN, 13, False),
    "mc_ch2_1": (PLAIN, 36, False),
    "mcsnd22": (PLAIN, 40, False),
    "mcAlifSnd": (GAME_GUARDED, 30, False),
    "Symbol8": (STOP_ALL, 8, False),
    "aadama_snd": (STOP_ALL, 8, False),
    "ai_sndsco": (STOP_ALL, 30, True),
    "aina_snd": (STOP_ALL, 14, False),
    "aufi_snd": (STOP_ALL, 8, False),
    "auuu_indic": (STOP_ALL, 30, True),
    "bababa_snd": (STOP_ALL, 11, False),
    "bababa_snd2": (STOP_ALL, 10, False),
    "bababa_snd3": (STOP_ALL, 5, False),
    "beaayatihi_snd": (STOP_ALL, 3, True),
    "darasa_snd": (STOP_ALL, 8, False),
    "deeni_snd": (STOP_ALL, 8, False),
    "eebeeindi": (STOP_ALL, 30, True),
    "hamza_kahada_zair_snd": (STOP_ALL, 31, False),
    "harunu_snd": (STOP_ALL, 6, False),
    "haza_snd": (STOP_ALL, 4, False),
    "iebadi_snd": (STOP_ALL, 6, False),
    "ilafisnd": (STOP_ALL, 8, False),
    "intamunjeru_snd": (STOP_ALL, 14, False),
    "jaalahu_snd": (STOP_ALL, 4, False),
    "jada_snd": (STOP_ALL, 12, False),
    "khada_zabar_idica": (STOP_ALL, 31, False),
    "lahu_snd": (STOP_ALL, 8, False),
    "mcch3_3": (STOP_ALL, 31, False),
    "nuhu_snd": (STOP_ALL, 8, False),
    "oooooo": (STOP_ALL, 30, True),
    "rusulu_snd": (STOP_ALL, 12, False),
    "snd2pais": (STOP_ALL, 31, False),
    "snd2zair": (STOP_ALL, 31, False),
    "snd_of_tana": (STOP_ALL, 25, False),
    "sndBasicPhonic": (STOP_ALL, 30, False),
    "snddozabardanwala": (STOP_ALL, 30, False),
    "sndOfAu": (STOP_ALL, 30, True),
    "sndtairanaba": (STOP_ALL, 13, False),
    "ulta_pais_snd": (STOP_ALL, 30, True),
    "xcxc": (STOP_ALL, 29, True),
    "zabar_snd": (STOP_ALL, 31, False),
    "zair_snd": (STOP_ALL, 8, False),
    # the surahs read line by line, one segment a line
    "fatiha_snd": (STOP_ALL, 7, False),
    "ikhlas_snd": (STOP_ALL, 5, False),
    "kausar_snd": (STOP_ALL, 4, False),
    "falaq_snd": (STOP_ALL, 6, False),
    "nas_snd": (STOP_ALL, 7, False),
}

# Segment-end frames that are fixed: track -> {segment number: end frame}. Segment k's frames run
# from its label to its end frame, both counted; the final hold frame is given as segment N + 1.
TELLING = {
    "DAL_JAAL_RAA_SND": {1: 78, 2: 214, 3: 355, 4: 498, 5: 675, 18: 2691, 19: 2847},
    "mcAlifSnd": {1: 65, 2: 196, 3: 326, 4: 464, 5: 603, 29: 4014, 30: 4164},
    "ai_sndsco": {1: 120, 2: 282, 3: 437, 29: 5074, 30: 5259, 31: 5434},
}
# Segment lengths that are fixed: track -> {segment: frames}; "max" names the longest one.
TELLING_LENGTHS = {
    "mc_ch2_1": {1: SEGMENT_MIN_FRAMES},
    "sndtairanaba": {"max": SEGMENT_MAX_FRAMES},
}

# ------------------------------------------------------------- heading clips
# name -> (sub-heading instance halted at frame 2, end frame that holds, or None: wraps to 1)
HEADING_CLIPS = {
    "mcHeadSnd5": ("no1", 547),
    "mcHeadSnd8": ("no1", 395),
    "mcHeadSnd9": ("no1", 662),
    "mcHeadSnd10": ("no1", None),
    "mcHeadSndkaha": ("mcSubTitle", 378),
    "mcHeadSndpais": ("mcSubTitle", None),
}
NO1_LABELS = ["mask", "hurufe", "mufradaat", "leen", "tanween", "wa", "izhaar",
              "murakkabad", "harakaat"]

# ---------------------------------------------------------- page controllers
# One row a controller, the symbol the content places on a page, and the only place its wiring
# facts are written: its kind (which code makes it: a C++ class in the app, a layout and a check
# in tools/kinds/) and that kind's facts. What the builder lays out, what the checker requires
# of the pack and the tables the app reads (`tables`) are all derived from these rows.
#
# A lesson controller wires its page: the narration played at entry, the drift rule of the
# scrolling pages, and one wire per tapped item, each with its action kind (the app keeps the
# action kinds in code):
#   act: "segment"     a container's buttons play their segment on track `arg`; `clip` is the
#                      controller's indicator ("" none), moved only where the page has the track
#                      when `needsTrack`
#        "single"      plays sound `arg` (pause shown)
#        "board"       the lesson-board button: sound `arg`, then the page's heading clip plays
#        "boardHolds"  the lesson-board button: the tracks to rest, then sound `arg`
#        "subHeading"  the page's clip `clip` plays from label `arg` ("": from frame 2); the
#                      wire's instance is the controller's own button, or the book's sub-title
#        "headReplay"  replays the narration, the heading clip sent to rest
#        "icon"        the controller's own icon replays its animation
#   onRelease: acts on any touch that ends on it, not only taps
# `own` are clips of the controller's own that it shows without wiring them; `scroll`: its
# page's content scrolls (the controller stands as `clip` inside `mcMask`); `entry`: the book's
# step for its page ("quiet": stops no sound of its own; "globalStop": the platform's global
# stop only; none: stopAllSound).
DRIFT_NONE, DRIFT_EVERY_ACTION, DRIFT_SEGMENT_AFTER_STOP = "none", "everyAction", "segmentAfterStop"
S1, S2 = "mcSound1", "mcSound2"
SURAHS = ["surah_fatiha", "surah_ikhlas", "surah_kausar", "surah_falaq", "surah_nas"]
BOARD1, BOARD = "btn_takhtino11", "btn_takhtino"
SUBTITLE = "mcSubTitle"   # the book's sub-title clip, or a controller's own
OWN_CLIPS = {SUBTITLE, "mcIcon", "mcHead_1"}   # own clips that take taps, not buttons


def _w(instance, act, arg="", clip="", on_release=False, needs_track=False):
    return {"instance": instance, "act": act, "arg": arg, "clip": clip, "onRelease": on_release,
            "needsTrack": needs_track}


def _seg(cont="btnCon1", track=S1):
    return _w(cont, "segment", track)


def _ind(cont, indicator, needs_track=False):
    return _w(cont, "segment", S1, indicator, needs_track=needs_track)


def _single(button, sound):
    return _w(button, "single", sound)


def _head(sound):
    return _w(BOARD1, "board", sound)


def _holds(sound, on_release=False):
    return _w(BOARD1, "boardHolds", sound, on_release=on_release)


def _no1(label, button="btnMufradaat"):
    return _w(button, "subHeading", label, "no1")


_SUBTITLE = _w(SUBTITLE, "subHeading", "", SUBTITLE)
_TWO = [_seg("btnCon1", S1), _seg("btnCon2", S2)]


def lesson(narration="", wires=(), drift=DRIFT_NONE, own=(), scroll=False, entry=None):
    return {"kind": "lesson", "narration": narration, "wires": list(wires), "drift": drift,
            "own": list(own), "scroll": scroll, "entry": entry}


QUESTION_BUTTONS = ([f"btnQ{i}" for i in range(1, 7)] + [f"btnAns{i}" for i in range(1, 7)])
QUESTION_TITLE = "sawaljawab"


def questions(sounds):
    """Six questions and six answers (btnQ1 … btnQ6, btnAns1 … btnAns6, their sounds in that
    order) and the heading btnHead, which says QUESTION_TITLE, as the page does at entry."""
    return {"kind": "questions", "sounds": list(sounds)}


def forms(inner, pages, narration="", stops_on_turn=False, mode="tap"):
    """A letter-form page: a book of its own (`inner`, at least INNER_BOOK_MIN_PAGES pages)
    turned by the controller's btnPrev and btnNext; `pages`: inner page -> (button, sound).
    mode "tap": the button plays the sound (pause shown); "arrival": the page plays it on
    arrival and the button replays it. `narration` plays at entry and btnMufradaat replays it;
    `stops_on_turn`: every turn silences what plays."""
    return {"kind": "forms", "inner": inner, "pages": dict(pages), "narration": narration,
            "stopsOnTurn": stops_on_turn, "mode": mode}


def drill(track, pool, tile, on_main=False):
    """A random drill: the tile holder mcRandomAlim deals the items 1 … pool in a fresh order
    at every entry; a tile says its item on `track` (the main timeline's child when `on_main`,
    else the page's)."""
    return {"kind": "drill", "track": track, "pool": pool, "tile": tile, "onMain": on_main}


def game():
    """The letter-matching game (GAME_SYMBOL, its card CARD): the page carries GAME_LABEL."""
    return {"kind": "game"}


def index(narration):
    """The chapter index (the book's page 1, scrolling): one button per chapter."""
    return {"kind": "index", "narration": narration}


def heading(frame, sound=None, frames=None, look=None):
    """A heading picture that stops at its script frame (saying `sound` there) and replays its
    timeline (`frames` long; `look` "pulse" or "fade") on a click of its mcHead."""
    return {"kind": "heading", "frame": frame, "sound": sound, "frames": frames or frame, "look": look}


def picture(frame, sound):
    """A heading picture that says `sound` once at its script frame, stopping nothing."""
    return {"kind": "picture", "frame": frame, "sound": sound, "frames": frame, "look": None}


INNER_BOOK_MIN_PAGES = 29
CONTROLLERS = {
    "makhariz": lesson("makhraj_head", [_ind("btnCon1", "mcIndi", True), _single("btnMufradaat", "makhraj_head")],
                       DRIFT_SEGMENT_AFTER_STOP, scroll=True),
    "m3": lesson("", [_ind("mcBtnCon", "mcIndicator"), _single("btn21", "hurufemufradaat21"),
                      _single(BOARD, "bismillahirrahmanirrahim"), _no1("mufradaat"), _no1("", "mcHead_1")],
                 DRIFT_EVERY_ACTION, scroll=True),
    "m3soundic": lesson("swar_head", [_ind("mcBtnCon", "mcIndicator"), _single("btnMufradaat", "swar_head"),
                                      _single("btn21", "swar_main")], DRIFT_EVERY_ACTION, scroll=True),
    "mc": lesson("milihuisakle_only", [_seg(), _head("milihuisakle_only")], entry="quiet"),
    "mataraye": lesson("", [_seg("mcBtnCon"), _single("btnMsg", "noteSound"), _w("mcIcon", "icon")]),
    "m5": lesson("", [_single("btnDo", "murakkab"), _no1("murakkabad")]),
    "m5_2": lesson("", [_seg("mcBtnCon")]),
    "m81": lesson("", [_seg()]),
    "m9": lesson("", [_no1("harakaat"), _head("takhto_no3")]),
    "mc10": lesson("", [_seg(), _SUBTITLE]),
    "mc102": lesson("", _TWO + [_holds("zairkothodabhinakheche")]),
    "m11": lesson("", [_SUBTITLE, _head("paiskobhimaroofpadajaye")]),
    "m11_1": lesson("", [_seg()]),
    "m11c1": lesson("", [_seg("btnCon1", S2), _holds("paiskothodabhinakhiche")]),
    "m12": lesson("", [_no1("hurufe"), _head("jisharfpe")]),
    "m12co": lesson("alif_madda", [_seg()]),
    "m12a": lesson("", [_seg(), _holds("zabarkothodabhinakheche")]),
    "m13": lesson("jazm", [_single("btnJasm", "jazm"), _head("jazam")]),
    "m13py": lesson("yaa_madda", [_seg()]),
    "m1312": lesson("", _TWO + [_holds("hizze_dini", on_release=True)]),
    "m14": lesson("waw_madda", [_w("btnHead", "headReplay", "waw_madda"), _head("wawmadda")]),
    "auuclip": lesson("waw_madda", [_seg()]),
    "m14xx": lesson("", _TWO + [_holds("hizzenoonwawpaisnu")]),
    "m15": lesson("", [_SUBTITLE, _head("khadazabarkhadazairultapais")]),
    "khada_zabar_clip": lesson("khadazabar", [_seg()]),
    "m15c1": lesson("", _TWO + [_holds("hizzehamzakhadazabaraa")]),
    "m16": lesson("khadazair_", [_single(SUBTITLE, "khadazair_"), _head("khadazair")]),
    "khada_zair_clip": lesson("khadazair_", [_seg()], own=[SUBTITLE]),
    "m16c": lesson("", _TWO + [_holds("hizzeilafi")]),
    "m17": lesson("ultapais", [_single(SUBTITLE, "ultapais"), _head("ultapais_takhti")]),
    "ulta_pais_clip": lesson("ultapais", [_seg()], own=[SUBTITLE]),
    "m17a": lesson("", _TWO + [_holds("hizzelamzabarla")]),
    "m18": lesson("", [_no1("leen"), _head("takhtinumber5")]),
    "m18co": lesson("wawleen", [_seg()]),
    "m18c2": lesson("", [_seg(), _holds("aufi")]),
    "m19co": lesson("yaaleen", [_seg()]),
    "m19C2": lesson("", [_seg(), _holds("hizzeaina")]),
    "bababaclip": lesson("", [_seg(), _no1("mask")]),
    "bababaclip2": lesson("", [_seg()]),
    "m21": lesson("", [_no1("tanween"), _head("takhtinumber7")]),
    "only_two_zabar": lesson("dozabar_", [_seg()]),
    "m211": lesson("dozair_", [_seg()], entry="globalStop"),
    "mc_two_pais_wale": lesson("dopaish_", [_seg("btnCon2", S2)]),
    "m22": lesson("", [_no1("wa"), _head("takhtino8")]),
    "m222": lesson("", [_seg()]),
    "m23": lesson("", [_no1("izhaar"), _head("takhtinumber9")]),
    "m24": lesson("", [_no1("izhaar"), _head("takhtinumber10")]),
    # pages to read alone: every word speaks on a tap
    "khud_murakkab": lesson("", [_seg()]),
    "khud_harakat": lesson("", [_seg()]),
    "khud_madd": lesson("", _TWO),
    "khud_tanween": lesson("", _TWO),
    "khud_noon": lesson("", [_seg()]),
    # the surahs, line by line: the indicator stands on the line being said
    **{name: lesson("", [_ind("btnCon1", "mcIndicator")]) for name in SURAHS},
    # the question pages
    "m11c1q1": questions(["tajweedkua", "makhrajkise", "mukradaatkitne", "mustaliakitne", "mustaliakaese",
                          "harakaatkya", "tazweedans", "muhmeans", "mufraddat21", "musatalia7",
                          "mustaliabhari", "zabarko"]),
    "m222q2": questions(["maddakitne", "alifmaddakaise", "maddahow", "khadaharakatkya",
                         "khadaharakatkaisepade_ques", "tanweenkyahai", "madda3hai", "maddaans", "maddado",
                         "khadaans", "khadaharakatkaisepade_ans", "dokotanweenkahtehai"]),
    "q3": questions(["hurufeleenkitne", "hurufeleenkokistarah", "hamzasakinakaese", "waworyakab",
                     "hurufekalkalakya", "gunnakyahai", "hurufeleeendo", "leenkoo", "hamzasakinakohamesha",
                     "wawsepahleans", "kalkalaans", "gunnaans"]),
    "q4": questions(["noosakinortanwinkekitne", "izhaarkakyakayedahai", "hurufehalkikitne",
                     "hurufeikhfakitne", "iaadahkise", "saktahkise", "noonsakink34", "izhaarans",
                     "halkians", "ikhfaans15", "iaadahans", "saktahans"]),
    # letter-form pages
    "mcCharsForms": forms("mcForms", {1: ("btnSaran", "akshro_ke_vifinn_roop_main"),
                                      2: ("btnSa", "uper_ke_dusre_hisse"),
                                      29: ("btnSarans", "hamza_alif_keuper")},
                          narration="akshro_ke_vifinn_roop_head", stops_on_turn=True),
    "mcCharsExtraForms": forms("mcForms2", {k: (f"btnSnd{k}", s) for k, s in {
        1: "_29_ARBxx_fatha_common", 2: "_31_ARBxx_kasra_common", 3: "_33_ARBxx_damma_common",
        4: "_30_ARBxx_fathatan_common", 5: "_32_ARBxx_kasratan_common",
        6: "_34_ARBxx_dammatan_common", 8: "_39_ARBxx_taamarbutta_common",
        9: "_40_ARBxx_superscriptalif_common", 11: "_41_ARBxx_laamalif_common",
        13: "_42_ARBxx_laamalifmadda_common", 15: "_43_ARBxx_laamalifhamzaabove_common",
        17: "_44_ARBxx_laamalifhamzabelow_common", 19: "_45_ARBxx_waawwithhamzaabove_common",
        22: "_47_ARBxx_alifmaqsura_common", 23: "_35_ARBxx_alifwasla_common",
        25: "_36_ARBxx_madda_common", 27: "_37_ARBxx_alifhamzaabove_common",
        29: "_38_ARBxx_alifwithhamzabelow_common"}.items()}, mode="arrival"),
    # drills: the tile holder and the track its tiles speak on
    "m4": drill("mcAlifBaTaSnd", 30, "AlifTile", on_main=True),
    "m4matra": drill(S1, 13, "MatraTile"),
    "mcGameContainer": game(),
    "mcIndexChapter": index("fehrist"),
    # heading pictures
    "excercise": heading(2, "SndMusk", frames=12, look="pulse"),
    "yaddastkhail": heading(62, frames=72, look="fade"),
    "mcharkaaat": picture(2, "SndMatra"),
}
GAME_SOUNDS = ["apnipasandchuniye", "aapjeetgaye"]
HEADING_KINDS = ("heading", "picture")


def kind_of(name):
    row = CONTROLLERS.get(name)
    return row["kind"] if row else None


def rows(kind):
    """The controllers of one kind, name -> row."""
    return {n: r for n, r in CONTROLLERS.items() if r["kind"] == kind}


def needs(name):
    """What the pack must hold for a controller, derived from its row: containers (instance ->
    the page's track it plays), buttons and clips of its own, the sounds it plays, the shared
    clips it needs on its page, and its narration."""
    r = CONTROLLERS[name]
    k = r["kind"]
    out = {"containers": {}, "buttons": [], "clips": [], "sounds": [], "page": [], "narration": r.get("narration") or None}
    if k == "lesson":
        for w in r["wires"]:
            if w["act"] == "segment":
                out["containers"][w["instance"]] = w["arg"]
                if w["clip"]:
                    out["clips"].append(w["clip"])
            elif w["act"] == "subHeading" and w["instance"] == w["clip"] == SUBTITLE:
                out["page"].append(SUBTITLE)   # the book's sub-title
            else:
                out["buttons"].append(w["instance"])
                if w["act"] == "subHeading":
                    out["page"].append(w["clip"])
                elif w["act"] == "icon" or w["instance"] in OWN_CLIPS - {"mcHead_1"}:
                    out["clips"].append(w["instance"])
                if w["act"] in ("single", "board", "boardHolds", "headReplay"):
                    out["sounds"].append(w["arg"])
        out["clips"] += r["own"]
    elif k == "questions":
        out["buttons"] = QUESTION_BUTTONS + ["btnHead"]
        out["sounds"] = r["sounds"] + [QUESTION_TITLE]
    elif k == "forms":
        out["buttons"] = ["btnPrev", "btnNext", "btnMufradaat"]
        out["clips"] = ["mcCon"]
        out["sounds"] = [s for _, s in r["pages"].values()]
    elif k == "drill":
        out["clips"] = ["mcRandomAlim"]
        if not r["onMain"]:
            out["page"].append(r["track"])
    elif k == "game":
        out["buttons"] = [BOARD1]
        out["clips"] = [GAME_SYMBOL]
        out["sounds"] = list(GAME_SOUNDS)
        out["page"] = ["no1"]
    elif k == "index":
        out["clips"] = ["mcChaptersBtn"]
    elif k in HEADING_KINDS and r["sound"]:
        out["sounds"] = [r["sound"]]
    if out["narration"] and out["narration"] not in out["sounds"]:
        out["sounds"].append(out["narration"])
    out["page"] = list(dict.fromkeys(out["page"]))
    return out


def no1_starts(name):
    """Which labels of the page's `no1` a controller starts ("2" means frame 2)."""
    r = CONTROLLERS[name]
    return [w["arg"] or 2 for w in r.get("wires", []) if w["act"] == "subHeading" and w["clip"] == "no1"]


def indicator(name):
    """A controller's moving indicator and the container whose track it follows, or None."""
    for w in CONTROLLERS[name].get("wires", []):
        if w["act"] == "segment" and w["clip"]:
            return w["clip"], w["instance"]
    return None


def scrolls(name):
    r = CONTROLLERS.get(name)
    return bool(r and (r["kind"] == "index" or r.get("scroll")))


def board_sound(name):
    """The sound of a controller's lesson board (which its page's heading clip runs beside)."""
    for w in CONTROLLERS[name].get("wires", []):
        if w["act"] in ("board", "boardHolds"):
            return w["arg"]
    return None


# ------------------------------------------------------------------ the book
LAST_PAGE_CHILDREN = {"btnPaypal": "button", "btnBankTransfer": "button",
                      "mcPopup": "mcPaypal", "mcPopup2": "mcBankDetails"}
BOOK_SYMBOL = "Book"

# Main timeline: frame -> {instance: symbol or kind}
MAIN_FRAMES = 12
MAIN_LABELS = {"start": 1, "main": 12}
MAIN_CHILDREN = {
    1: {"mcPlay": "mcPlay", "btnClose": "CloseClip"},
    12: {"mcCon": BOOK_SYMBOL, "btnBack": "button", "btnPrev": "button", "btnNext": "button",
         "btnPage": "button", "txtPage": "text", "mcPageDialog": "mcPageDialog",
         "btnPause": "button", "mcLoop": "mcLoop", "mcAlifBaTaSnd": "mcAlifSnd"},
}
PAGE_DIALOG_CHILDREN = {"txtPage": "text", "txtMax": "text", "btnGo": "button", "mcPopBg": None}

# Bookmark bar: instance -> its named children (recursively)
BOOKMARK_BAR = {
    "mcBookMark": {}, "btnBookmarks": {},
    "mcWinBookList": {"btnAddBookMark": {}, "btnRemoveBookmark": {}, "btnCloseBookMarkWin": {},
                      "mcCon": {}},
    "bookmarkTopBorder": {}, "lblBookmarkThisPage": {},
}
BOOKMARK_MARK_LABELS = ["gray", "red"]
LANG_LABEL = "hi"
BOOKMARK_ROW = ("BarBgBookRow", ["txtPageNumber", "btnOpen", "btnDeleteBook"])

# Matching game
GAME_SYMBOL = "mcMatchGame"
GAME_FRAMES = 14
GAME_LABELS = {"code": 10, "one": 11, "two": 12, "three": 13, "null": 14}
GAME_MENU = ["btn1", "btn2", "btn3", "btnApniPasand", "mcApniPasand"]
GAME_BOARDS = {11: (4, "btnBack1"), 12: (6, "btnBack2"), 13: (14, "btnBack3")}
CARD = ("mcBox", ["mcAlif", "mcFun", "bthHit"])
CARD_FACE = ("AlifBox", 16)           # at least the letters a board can draw (1 to 16)
CARD_FUN = {"scaleOut": 10, "SpinFront": 18, "SpinBack": 26, "CardFadeOut": 39}
LETTERS = 30

# Credits, help, donations, links, other apps: symbol -> children
SCREENS = {
    "CreditsScreen": ["btnShareToFriends", "btnRateUs", "btnSendFeedback", "btnOurWork", "btnMail",
                      "mcHead", "pic1", "pic2", "nameHafiz", "mcBg"],
    "mcHelp": ["btnHelp"],
    "mcPaypal": ["rb1", "rb2", "rb3", "rb4", "rb5", "rb6", "submit", "btnClose"],
    "mcBankDetails": [],
    "mcDownloadPartTwo": ["btnDownload"],
    "mcAppLinkA": ["btn"], "mcAppLinkB": ["btn"], "mcAppLinkC": ["btn"],
    "mcYouTube": ["btnYoutube"],
    "our_other_apps": ["btn1"],
    "mcAppWithMask": ["mcApps", "mcMask"],
    "mcApps": ["app_container", "mcBg"],
    "AppIcon": ["mcIcons", "txtLabel", "mcBg"],
    "mcIcon": [],
    "sprite211": [],
    "mcPlay": [], "CloseClip": [],
}
OTHER_APPS_MASK = (750, 158)

# Instances that take taps without being buttons: each must be MIN_TAP wide and high as placed.
TAP_CLIPS = ["mcBookMark", "mcLoop", "mcSubTitle", "mcIcon", "mcHead_1", "mcHead", "btnMail",
             "btnYoutube", "mcPopBg"]
TAP_TILE = r"tile\d+"   # drill tiles and game cards

def all_sounds():
    """Every sound packaged on its own (not a stream): those of the controllers."""
    names = set()
    for n in CONTROLLERS:
        names.update(needs(n)["sounds"])
    return sorted(names)


def segment_label(n):
    return f"_{n}"


def button_label(name):
    """The segment label a button plays: its name with the first "btn" replaced by "_"."""
    return "_" + name.replace("btn", "", 1) if "btn" in name else None


# ------------------------------------------------------------ the tables the app reads
# The book's step for each page, by its role: "index" (the chapter index: chapter buttons wired,
# scrolling armed), "scroll" (the page's `clip` scrolls inside `mcMask`), "quiet" (stops no
# sound of its own), "globalStop" (the platform's global stop only), "last" (the last page:
# the donation buttons), every other page stopAllSound. Derived from where the content places
# the controllers (`pages_of`: controller -> its pages) and which page is the last.


def controller_pages(placements, page_count=PAGE_COUNT):
    """controller -> the pages it stands on, from the book's placements."""
    out = {}
    for p in placements:
        if p.get("symbol") in CONTROLLERS:
            out.setdefault(p["symbol"], []).extend(range(p.get("from", 1), p.get("to", page_count) + 1))
    return out


def page_roles(pages_of, last_page):
    roles = {"scroll": []}
    for name, r in CONTROLLERS.items():
        for n in pages_of.get(name, []):
            if r["kind"] == "index":
                roles["index"] = n
            if scrolls(name):
                roles["scroll"].append(n)
            if r.get("entry"):
                roles[r["entry"]] = n
    roles["scroll"].sort()
    if last_page:
        roles["last"] = last_page
    return roles


def _pack_row(name, r):
    row = {"name": name, "kind": r["kind"]}
    if r["kind"] == "lesson":
        row.update({"narration": r["narration"], "wires": r["wires"], "drift": r["drift"]})
    elif r["kind"] == "questions":
        row.update({"sounds": r["sounds"], "title": QUESTION_TITLE})
    elif r["kind"] == "forms":
        row.update({"inner": r["inner"], "narration": r["narration"], "stopsOnTurn": r["stopsOnTurn"],
                    "mode": r["mode"],
                    "pages": [{"page": p, "button": b, "sound": s} for p, (b, s) in sorted(r["pages"].items())]})
    elif r["kind"] == "drill":
        row.update({"track": r["track"], "pool": r["pool"], "onMain": r["onMain"]})
    elif r["kind"] == "game":
        row.update({"game": GAME_SYMBOL, "card": CARD[0], "cardAnimation": "mcFun"})
    elif r["kind"] == "index":
        row["narration"] = r["narration"]
    elif r["kind"] in HEADING_KINDS:
        row.update({"frame": r["frame"], "sound": r["sound"] or ""})
    return row


def tables(pages_of, last_page):
    """The data tables the app reads from scene.json: one row a controller (its kind and that
    kind's facts), the sound tracks, the heading clips, the pages' roles."""
    return {
        "controllers": [_pack_row(n, r) for n, r in CONTROLLERS.items()],
        "tracks": [{"symbol": n, "variant": v, "segments": s, "finalHold": h} for n, (v, s, h) in TRACKS.items()],
        "headings": [{"symbol": n, "subHeading": sub} for n, (sub, _) in HEADING_CLIPS.items()],
        "pageRoles": page_roles(pages_of, last_page),
    }
