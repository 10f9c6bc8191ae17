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
# Each controller: containers (instance -> track instance it plays), single buttons,
# clips it needs as its own children, sounds it plays, and shared clips it needs on its page
# (children of the book). "sounds" are packaged sound names.
def _c(containers=None, buttons=(), clips=(), sounds=(), page=(), narration=None):
    return {"containers": dict(containers or {}), "buttons": list(buttons), "clips": list(clips),
            "sounds": list(sounds) + ([narration] if narration and narration not in sounds else []),
            "page": list(page), "narration": narration}


S1, S2 = "mcSound1", "mcSound2"
SURAHS = ["surah_fatiha", "surah_ikhlas", "surah_kausar", "surah_falaq", "surah_nas"]
BOARD1, BOARD = "btn_takhtino11", "btn_takhtino"
CONTROLLERS = {
    "makhariz": _c({"btnCon1": S1}, ["btnMufradaat"], ["mcIndi"], narration="makhraj_head"),
    "m3": _c({"mcBtnCon": S1}, ["btn21", BOARD, "btnMufradaat", "mcHead_1"], ["mcIndicator"],
             ["hurufemufradaat21", "bismillahirrahmanirrahim"], page=["no1"]),
    "m3soundic": _c({"mcBtnCon": S1}, ["btnMufradaat", "btn21"], ["mcIndicator"], ["swar_main"],
                    narration="swar_head"),
    "mc": _c({"btnCon1": S1}, [BOARD1], narration="milihuisakle_only"),
    "mataraye": _c({"mcBtnCon": S1}, ["btnMsg", "mcIcon"], ["mcIcon"], ["noteSound"]),
    "m5": _c({}, ["btnDo", "btnMufradaat"], [], ["murakkab"], page=["no1"]),
    "m5_2": _c({"mcBtnCon": S1}),
    "m81": _c({"btnCon1": S1}),
    "m9": _c({}, ["btnMufradaat", BOARD1], [], ["takhto_no3"], page=["no1"]),
    "mc10": _c({"btnCon1": S1}, [], [], [], page=["mcSubTitle"]),
    "mc102": _c({"btnCon1": S1, "btnCon2": S2}, [BOARD1], [], ["zairkothodabhinakheche"]),
    "m11": _c({}, [BOARD1], [], ["paiskobhimaroofpadajaye"], page=["mcSubTitle"]),
    "m11_1": _c({"btnCon1": S1}),
    "m11c1": _c({"btnCon1": S2}, [BOARD1], [], ["paiskothodabhinakhiche"]),
    "m12": _c({}, ["btnMufradaat", BOARD1], [], ["jisharfpe"], page=["no1"]),
    "m12co": _c({"btnCon1": S1}, narration="alif_madda"),
    "m12a": _c({"btnCon1": S1}, [BOARD1], [], ["zabarkothodabhinakheche"]),
    "m13": _c({}, ["btnJasm", BOARD1], [], ["jazam"], narration="jazm"),
    "m13py": _c({"btnCon1": S1}, narration="yaa_madda"),
    "m1312": _c({"btnCon1": S1, "btnCon2": S2}, [BOARD1], [], ["hizze_dini"]),
    "m14": _c({}, ["btnHead", BOARD1], [], ["wawmadda"], narration="waw_madda"),
    "auuclip": _c({"btnCon1": S1}, narration="waw_madda"),
    "m14xx": _c({"btnCon1": S1, "btnCon2": S2}, [BOARD1], [], ["hizzenoonwawpaisnu"]),
    "m15": _c({}, [BOARD1], [], ["khadazabarkhadazairultapais"], page=["mcSubTitle"]),
    "khada_zabar_clip": _c({"btnCon1": S1}, narration="khadazabar"),
    "m15c1": _c({"btnCon1": S1, "btnCon2": S2}, [BOARD1], [], ["hizzehamzakhadazabaraa"]),
    "m16": _c({}, ["mcSubTitle", BOARD1], ["mcSubTitle"], ["khadazair"], narration="khadazair_"),
    "khada_zair_clip": _c({"btnCon1": S1}, [], ["mcSubTitle"], narration="khadazair_"),
    "m16c": _c({"btnCon1": S1, "btnCon2": S2}, [BOARD1], [], ["hizzeilafi"]),
    "m17": _c({}, ["mcSubTitle", BOARD1], ["mcSubTitle"], ["ultapais_takhti"], narration="ultapais"),
    "ulta_pais_clip": _c({"btnCon1": S1}, [], ["mcSubTitle"], narration="ultapais"),
    "m17a": _c({"btnCon1": S1, "btnCon2": S2}, [BOARD1], [], ["hizzelamzabarla"]),
    "m18": _c({}, ["btnMufradaat", BOARD1], [], ["takhtinumber5"], page=["no1"]),
    "m18co": _c({"btnCon1": S1}, narration="wawleen"),
    "m18c2": _c({"btnCon1": S1}, [BOARD1], [], ["aufi"]),
    "m19co": _c({"btnCon1": S1}, narration="yaaleen"),
    "m19C2": _c({"btnCon1": S1}, [BOARD1], [], ["hizzeaina"]),
    "bababaclip": _c({"btnCon1": S1}, ["btnMufradaat"], [], [], page=["no1"]),
    "bababaclip2": _c({"btnCon1": S1}),
    "m21": _c({}, ["btnMufradaat", BOARD1], [], ["takhtinumber7"], page=["no1"]),
    "only_two_zabar": _c({"btnCon1": S1}, narration="dozabar_"),
    "m211": _c({"btnCon1": S1}, narration="dozair_"),
    "mc_two_pais_wale": _c({"btnCon2": S2}, narration="dopaish_"),
    "m22": _c({}, ["btnMufradaat", BOARD1], [], ["takhtino8"], page=["no1"]),
    "m222": _c({"btnCon1": S1}),
    "m23": _c({}, ["btnMufradaat", BOARD1], [], ["takhtinumber9"], page=["no1"]),
    "m24": _c({}, ["btnMufradaat", BOARD1], [], ["takhtinumber10"], page=["no1"]),
    # pages to read alone, each item spoken on a tap
    "khud_murakkab": _c({"btnCon1": S1}),
    "khud_harakat": _c({"btnCon1": S1}),
    "khud_madd": _c({"btnCon1": S1, "btnCon2": S2}),
    "khud_tanween": _c({"btnCon1": S1, "btnCon2": S2}),
    "khud_noon": _c({"btnCon1": S1}),
    # the surahs, line by line, the line being said marked by the indicator
    **{name: _c({"btnCon1": S1}, [], ["mcIndicator"]) for name in SURAHS},
    # letter-form pages
    "mcCharsForms": _c({}, ["btnPrev", "btnNext", "btnMufradaat"], ["mcCon"],
                       narration="akshro_ke_vifinn_roop_head"),
    "mcCharsExtraForms": _c({}, ["btnPrev", "btnNext", "btnMufradaat"], ["mcCon"]),
    # drills: the tile holder and, for m4matra, the page's first track
    "m4": _c({}, [], ["mcRandomAlim"]),
    "m4matra": _c({}, [], ["mcRandomAlim"], page=[S1]),
    "mcGameContainer": _c({}, [BOARD1], ["mcMatchGame"], ["apnipasandchuniye", "aapjeetgaye"],
                          page=["no1"]),
    "mcIndexChapter": _c({}, [], ["mcChaptersBtn"], narration="fehrist"),
}

# Which `no1` label each heading button starts (controller -> label); "2" means frame 2.
NO1_STARTS = {
    "m3": ["mufradaat", 2], "m5": ["murakkabad"], "m9": ["harakaat"], "m12": ["hurufe"],
    "m18": ["leen"], "bababaclip": ["mask"], "m21": ["tanween"], "m22": ["wa"],
    "m23": ["izhaar"], "m24": ["izhaar"],
}
# Controllers that start the book's `mcSubTitle` from frame 2.
SUBTITLE_STARTS = ["mc10", "m11", "m15"]
# Controllers whose track shows with a moving indicator: controller -> (indicator, container)
INDICATORS = {"makhariz": ("mcIndi", "btnCon1"), "m3": ("mcIndicator", "mcBtnCon"),
              "m3soundic": ("mcIndicator", "mcBtnCon"),
              **{name: ("mcIndicator", "btnCon1") for name in SURAHS}}

QUESTION_PAGES = {
    "m11c1q1": ["tajweedkua", "makhrajkise", "mukradaatkitne", "mustaliakitne", "mustaliakaese",
                "harakaatkya", "tazweedans", "muhmeans", "mufraddat21", "musatalia7",
                "mustaliabhari", "zabarko"],
    "m222q2": ["maddakitne", "alifmaddakaise", "maddahow", "khadaharakatkya",
               "khadaharakatkaisepade_ques", "tanweenkyahai", "madda3hai", "maddaans", "maddado",
               "khadaans", "khadaharakatkaisepade_ans", "dokotanweenkahtehai"],
    "q3": ["hurufeleenkitne", "hurufeleenkokistarah", "hamzasakinakaese", "waworyakab",
           "hurufekalkalakya", "gunnakyahai", "hurufeleeendo", "leenkoo", "hamzasakinakohamesha",
           "wawsepahleans", "kalkalaans", "gunnaans"],
    "q4": ["noosakinortanwinkekitne", "izhaarkakyakayedahai", "hurufehalkikitne",
           "hurufeikhfakitne", "iaadahkise", "saktahkise", "noonsakink34", "izhaarans",
           "halkians", "ikhfaans15", "iaadahans", "saktahans"],
}
QUESTION_BUTTONS = ([f"btnQ{i}" for i in range(1, 7)] + [f"btnAns{i}" for i in range(1, 7)])
QUESTION_TITLE = "sawaljawab"
for _name, _sounds in QUESTION_PAGES.items():
    CONTROLLERS[_name] = _c({}, QUESTION_BUTTONS + ["btnHead"], [], _sounds + [QUESTION_TITLE])

# Letter forms: inner page -> (button, sound)
FORMS_PAGES = {1: ("btnSaran", "akshro_ke_vifinn_roop_main"), 2: ("btnSa", "uper_ke_dusre_hisse"),
               29: ("btnSarans", "hamza_alif_keuper")}
FORMS2_PAGES = {
    1: "_29_ARBxx_fatha_common", 2: "_31_ARBxx_kasra_common", 3: "_33_ARBxx_damma_common",
    4: "_30_ARBxx_fathatan_common", 5: "_32_ARBxx_kasratan_common",
    6: "_34_ARBxx_dammatan_common", 8: "_39_ARBxx_taamarbutta_common",
    9: "_40_ARBxx_superscriptalif_common", 11: "_41_ARBxx_laamalif_common",
    13: "_42_ARBxx_laamalifmadda_common", 15: "_43_ARBxx_laamalifhamzaabove_common",
    17: "_44_ARBxx_laamalifhamzabelow_common", 19: "_45_ARBxx_waawwithhamzaabove_common",
    22: "_47_ARBxx_alifmaqsura_common", 23: "_35_ARBxx_alifwasla_common",
    25: "_36_ARBxx_madda_common", 27: "_37_ARBxx_alifhamzaabove_common",
    29: "_38_ARBxx_alifwithhamzabelow_common",
}
INNER_BOOK_MIN_PAGES = 29
CONTROLLERS["mcCharsForms"]["sounds"] += [s for _, s in FORMS_PAGES.values()]
CONTROLLERS["mcCharsExtraForms"]["sounds"] += list(FORMS2_PAGES.values())

# Replaying headings and the speaking heading picture: symbol -> (script frame, sound or None)
REPLAYING_HEADINGS = {"excercise": (2, "SndMusk"), "yaddastkhail": (62, None)}
SPEAKING_PICTURE = {"mcharkaaat": (2, "SndMatra")}

# ------------------------------------------------------------------ the book
# Entry steps of the book for these pages need these children of the book on that page.
SCROLL_PAGES = {1: "mcIndexChapter", 2: "makhariz", 3: "m3", 6: "m3soundic"}
LAST_PAGE_CHILDREN = {"btnPaypal": "button", "btnBankTransfer": "button",
                      "mcPopup": "mcPaypal", "mcPopup2": "mcBankDetails"}
BOOK_SYMBOL = "Book"
DRILLS = {"m4": ("mcAlifBaTaSnd", 30), "m4matra": ("mcSound1", 13)}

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

# Sounds that are packaged on their own (not streams), beyond the controllers' own.
EXTRA_SOUNDS = ["fehrist", "SndMusk", "SndMatra"]


def all_sounds():
    names = set(EXTRA_SOUNDS)
    for c in CONTROLLERS.values():
        names.update(c["sounds"])
    return sorted(names)


def segment_label(n):
    return f"_{n}"


def button_label(name):
    """The segment label a button plays: its name with the first "btn" replaced by "_"."""
    return "_" + name.replace("btn", "", 1) if "btn" in name else None


# ------------------------------------------------------------ wiring, as pack data
# How each lesson controller wires its page: the narration played at entry, the drift rule of
# the scrolling pages, and one row per wired item. The app keeps the action kinds in code and
# reads these rows from the pack (scene.json "tables"); this is the one place they are written.
#   act: "segment"     a container's buttons play their segment on track `arg`; `clip` is the
#                      controller's indicator ("" none), moved only where the page has the track
#                      when `needsTrack`
#        "single"      plays sound `arg` (pause shown)
#        "board"       the lesson-board button: sound `arg`, then the page's heading clip plays
#        "boardHolds"  the lesson-board button: the tracks to rest, then sound `arg`
#        "subHeading"  the page's clip `clip` plays from label `arg` ("": from frame 2)
#        "headReplay"  replays the narration, the heading clip sent to rest
#        "icon"        the controller's own icon replays its animation
#   onRelease: acts on any touch that ends on it, not only taps
DRIFT_NONE, DRIFT_EVERY_ACTION, DRIFT_SEGMENT_AFTER_STOP = "none", "everyAction", "segmentAfterStop"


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


_SUBTITLE = _w("mcSubTitle", "subHeading", "", "mcSubTitle")
_TWO = [_seg("btnCon1", S1), _seg("btnCon2", S2)]


def _row(narration="", wires=(), drift=DRIFT_NONE):
    return {"narration": narration, "wires": list(wires), "drift": drift}


WIRING = {
    "makhariz": _row("makhraj_head", [_ind("btnCon1", "mcIndi", True), _single("btnMufradaat", "makhraj_head")],
                     DRIFT_SEGMENT_AFTER_STOP),
    "m3": _row("", [_ind("mcBtnCon", "mcIndicator"), _single("btn21", "hurufemufradaat21"),
                    _single(BOARD, "bismillahirrahmanirrahim"), _no1("mufradaat"), _no1("", "mcHead_1")],
               DRIFT_EVERY_ACTION),
    "m3soundic": _row("swar_head", [_ind("mcBtnCon", "mcIndicator"), _single("btnMufradaat", "swar_head"),
                                    _single("btn21", "swar_main")], DRIFT_EVERY_ACTION),
    "mc": _row("milihuisakle_only", [_seg(), _head("milihuisakle_only")]),
    "mataraye": _row("", [_seg("mcBtnCon"), _single("btnMsg", "noteSound"), _w("mcIcon", "icon")]),
    "m5": _row("", [_single("btnDo", "murakkab"), _no1("murakkabad")]),
    "m5_2": _row("", [_seg("mcBtnCon")]),
    "m81": _row("", [_seg()]),
    "m9": _row("", [_no1("harakaat"), _head("takhto_no3")]),
    "mc10": _row("", [_seg(), _SUBTITLE]),
    "mc102": _row("", _TWO + [_holds("zairkothodabhinakheche")]),
    "m11": _row("", [_SUBTITLE, _head("paiskobhimaroofpadajaye")]),
    "m11_1": _row("", [_seg()]),
    "m11c1": _row("", [_seg("btnCon1", S2), _holds("paiskothodabhinakhiche")]),
    "m12": _row("", [_no1("hurufe"), _head("jisharfpe")]),
    "m12co": _row("alif_madda", [_seg()]),
    "m12a": _row("", [_seg(), _holds("zabarkothodabhinakheche")]),
    "m13": _row("jazm", [_single("btnJasm", "jazm"), _head("jazam")]),
    "m13py": _row("yaa_madda", [_seg()]),
    "m1312": _row("", _TWO + [_holds("hizze_dini", on_release=True)]),
    "m14": _row("waw_madda", [_w("btnHead", "headReplay", "waw_madda"), _head("wawmadda")]),
    "auuclip": _row("waw_madda", [_seg()]),
    "m14xx": _row("", _TWO + [_holds("hizzenoonwawpaisnu")]),
    "m15": _row("", [_SUBTITLE, _head("khadazabarkhadazairultapais")]),
    "khada_zabar_clip": _row("khadazabar", [_seg()]),
    "m15c1": _row("", _TWO + [_holds("hizzehamzakhadazabaraa")]),
    "m16": _row("khadazair_", [_single("mcSubTitle", "khadazair_"), _head("khadazair")]),
    "khada_zair_clip": _row("khadazair_", [_seg()]),
    "m16c": _row("", _TWO + [_holds("hizzeilafi")]),
    "m17": _row("ultapais", [_single("mcSubTitle", "ultapais"), _head("ultapais_takhti")]),
    "ulta_pais_clip": _row("ultapais", [_seg()]),
    "m17a": _row("", _TWO + [_holds("hizzelamzabarla")]),
    "m18": _row("", [_no1("leen"), _head("takhtinumber5")]),
    "m18co": _row("wawleen", [_seg()]),
    "m18c2": _row("", [_seg(), _holds("aufi")]),
    "m19co": _row("yaaleen", [_seg()]),
    "m19C2": _row("", [_seg(), _holds("hizzeaina")]),
    "bababaclip": _row("", [_seg(), _no1("mask")]),
    "bababaclip2": _row("", [_seg()]),
    "m21": _row("", [_no1("tanween"), _head("takhtinumber7")]),
    "only_two_zabar": _row("dozabar_", [_seg()]),
    "m211": _row("dozair_", [_seg()]),
    "mc_two_pais_wale": _row("dopaish_", [_seg("btnCon2", S2)]),
    "m22": _row("", [_no1("wa"), _head("takhtino8")]),
    "m222": _row("", [_seg()]),
    "m23": _row("", [_no1("izhaar"), _head("takhtinumber9")]),
    "m24": _row("", [_no1("izhaar"), _head("takhtinumber10")]),
    # pages to read alone: every word speaks on a tap
    "khud_murakkab": _row("", [_seg()]),
    "khud_harakat": _row("", [_seg()]),
    "khud_madd": _row("", _TWO),
    "khud_tanween": _row("", _TWO),
    "khud_noon": _row("", [_seg()]),
    # the surahs, line by line: the indicator stands on the line being said
    **{name: _row("", [_ind("btnCon1", "mcIndicator")]) for name in SURAHS},
}

# The pages of the book with a role of their own in the book's page step.
PAGE_ROLES = {
    "index": 1,               # the chapter index: chapter buttons wired, scrolling armed
    "scroll": [1, 2, 3, 6],   # the page's `clip` scrolls inside `mcMask`
    "quiet": 7,               # stops no sound of its own
    "globalStop": 51,         # the platform's global stop only
}


def tables():
    """The data tables the app reads from scene.json."""
    return {
        "controllers": [{"name": n, **r} for n, r in WIRING.items()],
        "tracks": [{"symbol": n, "variant": v, "segments": s, "finalHold": h} for n, (v, s, h) in TRACKS.items()],
        "headings": [{"symbol": n, "subHeading": sub} for n, (sub, _) in HEADING_CLIPS.items()],
        "questions": [{"name": n, "sounds": s} for n, s in QUESTION_PAGES.items()],
        "pageRoles": PAGE_ROLES,
    }
