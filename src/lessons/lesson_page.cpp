#include "lessons/lesson_page.h"

#include <cmath>

#include "lessons/audio.h"
#include "lessons/drift.h"
#include "runtime/player.h"
#include "shell/belmaro.h"

namespace lessons {

namespace {

const std::string S1 = "mcSound1", S2 = "mcSound2";
const std::string BOARD1 = "btn_takhtino11";

Wire one(std::string cont = "btnCon1", std::string track = S1) { return {std::move(cont), Act::Segment, std::move(track)}; }
Wire withIndicator(std::string cont, std::string indicator, bool needsTrack = false) {
  Wire w{std::move(cont), Act::Segment, S1, std::move(indicator)};
  w.indicatorNeedsTrack = needsTrack;
  return w;
}
Wire single(std::string button, std::string sound) { return {std::move(button), Act::Single, std::move(sound)}; }
Wire head(std::string sound) { return {BOARD1, Act::Board, std::move(sound)}; }
Wire holds(std::string sound) { return {BOARD1, Act::BoardHolds, std::move(sound)}; }
Wire no1(std::string label, std::string button = "btnMufradaat") {
  return {std::move(button), Act::SubHeading, std::move(label), "no1"};
}
// The book's `mcSubTitle` taken as its own button: it plays from frame 2.
Wire subTitle() { return {"mcSubTitle", Act::SubHeading, "", "mcSubTitle"}; }

std::vector<ControllerRow> makeRows() {
  std::vector<ControllerRow> r;
  auto two = [] { return std::vector<Wire>{one("btnCon1", S1), one("btnCon2", S2)}; };
  auto add = [&](std::string name, std::string narration, std::vector<Wire> wires, Drift d = Drift::None) {
    r.push_back({std::move(name), std::move(narration), std::move(wires), d});
  };
  add("makhariz", "makhraj_head",
      {withIndicator("btnCon1", "mcIndi", true), single("btnMufradaat", "makhraj_head")}, Drift::SegmentAfterStop);
  add("m3", "",
      {withIndicator("mcBtnCon", "mcIndicator"), single("btn21", "hurufemufradaat21"),
       {"btn_takhtino", Act::Single, "bismillahirrahmanirrahim"}, no1("mufradaat"), no1("", "mcHead_1")},
      Drift::EveryAction);
  add("m3soundic", "swar_head",
      {withIndicator("mcBtnCon", "mcIndicator"), single("btnMufradaat", "swar_head"), single("btn21", "swar_main")},
      Drift::EveryAction);
  add("mc", "milihuisakle_only", {one(), head("milihuisakle_only")});
  add("mataraye", "", {one("mcBtnCon"), single("btnMsg", "noteSound"), {"mcIcon", Act::Icon, ""}});
  add("m5", "", {single("btnDo", "murakkab"), no1("murakkabad")});
  add("m5_2", "", {one("mcBtnCon")});
  add("m81", "", {one()});
  add("m9", "", {no1("harakaat"), head("takhto_no3")});
  add("mc10", "", {one(), subTitle()});
  add("mc102", "", {one("btnCon1", S1), one("btnCon2", S2), holds("zairkothodabhinakheche")});
  add("m11", "", {subTitle(), head("paiskobhimaroofpadajaye")});
  add("m11_1", "", {one()});
  add("m11c1", "", {one("btnCon1", S2), holds("paiskothodabhinakhiche")});
  add("m12", "", {no1("hurufe"), head("jisharfpe")});
  add("m12co", "alif_madda", {one()});
  add("m12a", "", {one(), holds("zabarkothodabhinakheche")});
  add("m13", "jazm", {single("btnJasm", "jazm"), head("jazam")});
  add("m13py", "yaa_madda", {one()});
  {
    auto w = two();
    Wire b = holds("hizze_dini");
    b.onRelease = true;
    w.push_back(b);
    add("m1312", "", w);
  }
  add("m14", "waw_madda", {{"btnHead", Act::HeadReplay, "waw_madda"}, head("wawmadda")});
  add("auuclip", "waw_madda", {one()});
  {
    auto w = two();
    w.push_back(holds("hizzenoonwawpaisnu"));
    add("m14xx", "", w);
  }
  add("m15", "", {subTitle(), head("khadazabarkhadazairultapais")});
  add("khada_zabar_clip", "khadazabar", {one()});
  {
    auto w = two();
    w.push_back(holds("hizzehamzakhadazabaraa"));
    add("m15c1", "", w);
  }
  add("m16", "khadazair_", {single("mcSubTitle", "khadazair_"), head("khadazair")});
  add("khada_zair_clip", "khadazair_", {one()});
  {
    auto w = two();
    w.push_back(holds("hizzeilafi"));
    add("m16c", "", w);
  }
  add("m17", "ultapais", {single("mcSubTitle", "ultapais"), head("ultapais_takhti")});
  add("ulta_pais_clip", "ultapais", {one()});
  {
    auto w = two();
    w.push_back(holds("hizzelamzabarla"));
    add("m17a", "", w);
  }
  add("m18", "", {no1("leen"), head("takhtinumber5")});
  add("m18co", "wawleen", {one()});
  add("m18c2", "", {one(), holds("aufi")});
  add("m19co", "yaaleen", {one()});
  add("m19C2", "", {one(), holds("hizzeaina")});
  add("bababaclip", "", {one(), no1("mask")});
  add("bababaclip2", "", {one()});
  add("m21", "", {no1("tanween"), head("takhtinumber7")});
  add("only_two_zabar", "dozabar_", {one()});
  add("m211", "dozair_", {one()});
  add("mc_two_pais_wale", "dopaish_", {one("btnCon2", S2)});
  add("m22", "", {no1("wa"), head("takhtino8")});
  add("m222", "", {one()});
  add("m23", "", {no1("izhaar"), head("takhtinumber9")});
  add("m24", "", {no1("izhaar"), head("takhtinumber10")});
  // Pages to read alone: every word speaks on a tap.
  add("khud_murakkab", "", {one()});
  add("khud_harakat", "", {one()});
  add("khud_madd", "", two());
  add("khud_tanween", "", two());
  add("khud_noon", "", {one()});
  // The surahs, line by line: the indicator stands on the line being said.
  for (const char* surah : {"surah_fatiha", "surah_ikhlas", "surah_kausar", "surah_falaq", "surah_nas"})
    add(surah, "", {withIndicator("btnCon1", "mcIndicator")});
  return r;
}

// The tap action's key: the handler's name, so that wiring twice adds nothing.
std::string handlerKey(const Wire& w) {
  switch (w.act) {
    case Act::Segment: return w.arg == S2 ? "play2BtnHandler" : "playBtnHandler";
    case Act::Board:
    case Act::BoardHolds: return "playTakhtiNo1Handler";
    case Act::SubHeading: return "playSubHeadingHandler";
    case Act::HeadReplay: return "playHeadHandler";
    case Act::Icon: return "iconHandler";
    case Act::Single: return "playSoundHandler";
  }
  return "handler";
}

}  // namespace

const std::vector<ControllerRow>& controllerRows() {
  static const std::vector<ControllerRow> rows = makeRows();
  return rows;
}

const ControllerRow* findController(const std::string& name) {
  for (auto& r : controllerRows())
    if (r.name == name) return &r;
  return nullptr;
}

LessonPage::LessonPage(std::shared_ptr<const rt::Symbol> s, AppState& app, const ControllerRow& row)
    : rt::Clip(std::move(s)), app_(app), row_(row), narration_(row.narration) {
  addFrameScript(1, [this] { entry(); });
  // This content measures its own drift where the book offers none: the press that begins a
  // drag records where the content stood.
  on(rt::ev::POINTER_DOWN, "driftPress", [this](rt::Event&) { pressY_ = static_cast<int>(std::abs(y)); });
}

rt::Clip* LessonPage::page() const { return dynamic_cast<rt::Clip*>(parent()); }

int LessonPage::getDiff() const {
  if (auto* d = dynamic_cast<const DriftSource*>(parent())) return d->getDiff();
  return static_cast<int>(std::abs(pressY_ - std::abs(y)));
}

void LessonPage::entry() {
  stop();
  app_.stopAllSound();
  if (!row_.narration.empty()) app_.playIntoChannel(narration_);
  for (auto& w : row_.wires) {
    if (w.act == Act::Segment) {
      auto* cont = dynamic_cast<rt::Container*>(childByName(w.instance));
      if (!cont) continue;
      for (auto& c : std::vector<std::shared_ptr<rt::DisplayObject>>(cont->children()))
        if (dynamic_cast<rt::Button*>(c.get())) wireOne(c.get(), w, handlerKey(w));
      continue;
    }
    // The book's own sub-title is wired where the controller has none of its own.
    rt::DisplayObject* target = childByName(w.instance);
    if (!target && w.act == Act::SubHeading && w.clip == "mcSubTitle" && page())
      target = page()->childByName(w.instance);
    if (target) wireOne(target, w, handlerKey(w));
  }
}

void LessonPage::wireOne(rt::DisplayObject* target, const Wire& w, const std::string& key) {
  std::string name = target->name;
  const Wire* wp = &w;
  target->on(w.onRelease ? rt::ev::POINTER_UP : rt::ev::TAP, key, [this, wp, name](rt::Event&) { act(*wp, name); },
             self());
}

void LessonPage::act(const Wire& w, const std::string& buttonName) {
  if (row_.drift == Drift::EveryAction && getDiff() > kMaxDrift) return;
  rt::Clip* book = page();
  switch (w.act) {
    case Act::Segment:
      segment(w, buttonName);
      return;
    case Act::Single:
      app_.stopAllSound();
      app_.playIntoChannel(w.arg == row_.narration ? narration_ : rt::Sound(w.arg));
      app_.showPause();
      return;
    case Act::Board:
      app_.stopAllSound();
      app_.playIntoChannel(rt::Sound(w.arg));
      if (auto* h = childClip(book, "mcHeadSnd")) h->gotoAndPlay(2);
      app_.showPause();
      return;
    case Act::BoardHolds:
      app_.stopAllSound();
      rest(childClip(book, S1));
      rest(childClip(book, S2));
      app_.playIntoChannel(rt::Sound(w.arg));
      app_.showPause();
      return;
    case Act::SubHeading: {
      app_.stopAllSound();
      rt::Clip* c = childClip(book, w.clip);
      if (!c) return;  // a page without the clip only stops the sound
      if (w.arg.empty())
        c->gotoAndPlay(2);
      else
        c->gotoAndPlay(w.arg);
      app_.showPause();
      return;
    }
    case Act::HeadReplay:
      app_.stopAllSound();
      app_.playIntoChannel(narration_);
      rest(childClip(book, "mcHeadSnd"));
      app_.showPause();
      return;
    case Act::Icon:
      app_.stopAllSound();
      if (auto* icon = child<rt::Clip>("mcIcon")) icon->gotoAndPlay(1);
      return;
  }
}

void LessonPage::segment(const Wire& w, const std::string& buttonName) {
  app_.stopAllSound();
  if (row_.drift == Drift::SegmentAfterStop && getDiff() > kMaxDrift) return;
  const std::string label = segmentLabel(buttonName);
  rt::Clip* track = childClip(page(), w.arg);
  // Every other track of the page stays at rest.
  for (const std::string& other : {S1, S2})
    if (other != w.arg) rest(childClip(page(), other));
  if (track && track->frameOfLabel(label) == 0) return;  // a label the track lacks plays nothing
  playSegment(track, label);
  if (!w.clip.empty() && (track || !w.indicatorNeedsTrack))
    if (auto* ind = child<rt::Clip>(w.clip)) ind->gotoAndPlay(label);
  app_.showPause();
  app_.FRAME_STR = label;
}

}  // namespace lessons
