// The learner's record: the page to continue at, what of each chapter has been heard, and the
// settings sheet; all of it kept in the store beside the bookmarks, surviving a restart, and
// never costing the learner anything else when a stored value cannot be used.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "book/save_notice.h"
#include "harness.h"
#include "runtime/shape.h"
#include "runtime/text_field.h"

using harness::App;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

using harness::storeFile;

std::string fresh(const char* tag) { return harness::freshDir("dravilo-learner", tag); }

json storedJson(const std::string& dir) {
  std::ifstream in(storeFile(dir), std::ios::binary);
  return json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
}

// Into the book, past the wiring and the bookmark bar's set-up.
void ready(App& a) {
  a.enterBook();
  a.wait(100);
}

// Two segment buttons of chapter 3 (page 11) and one of chapter 4 (page 16).
const char* kSeg1 = "**/mcBtnCon/btn1";
const char* kSeg2 = "**/mcBtnCon/btn2";

json progressOf(App& a, const std::string& key) { return a.state()["progress"][key]; }

}  // namespace

// Resume and progress: a page opened and items tapped are there again after a restart; the
// index offers to continue there and a tap on it opens that page; each row shows its count.
TEST(Learner, ResumeAndProgressSurviveARestart) {
  REQUIRE_PACK();
  App a(fresh("resume"));
  ready(a);
  auto st = a.state();
  EXPECT_TRUE(st["lastPage"].is_null()) << "nothing to continue at on a first start";
  auto* cont = a.find("mcCon/clip/btnContinue");
  ASSERT_TRUE(cont);
  EXPECT_FALSE(cont->visible);
  EXPECT_EQ(a.find("mcCon/clip/mcChaptersBtn")->y, cont->y) << "the list takes its place";
  const int total3 = st["progress"]["3"]["total"].get<int>();
  EXPECT_GT(total3, 2);
  EXPECT_EQ(st["progress"]["1_2"], (json{{"heard", 0}, {"total", 0}})) << "the game has nothing to hear";

  a.gotoPage(11);
  a.tap(kSeg1);
  a.tap(kSeg2);
  a.tap(kSeg1);  // once is enough: heard twice counts once
  a.wait(100);
  EXPECT_EQ(progressOf(a, "3"), (json{{"heard", 2}, {"total", total3}}));
  EXPECT_EQ(progressOf(a, "4")["heard"], 0);
  EXPECT_EQ(a.state()["lastPage"], 11);
  a.gotoPage(1);
  EXPECT_EQ(a.state()["lastPage"], 11) << "the index is never the place to continue at";

  a.run("restart");
  ready(a);
  st = a.state();
  EXPECT_EQ(st["lastPage"], 11);
  EXPECT_EQ(st["progress"]["3"], (json{{"heard", 2}, {"total", total3}}));
  cont = a.find("mcCon/clip/btnContinue");
  ASSERT_TRUE(cont && cont->visible);
  auto* t = a.find<rt::TextField>("mcCon/clip/btnContinue/txtContinue");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text, "पेज 11 से आगे पढ़िए");
  auto* heard = a.find<rt::TextField>("mcCon/clip/mcChaptersBtn/btn3/txtHeard");
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->text, "2/" + std::to_string(total3));
  auto* fill = a.find("mcCon/clip/mcChaptersBtn/btn3/mcBarFill");
  ASSERT_TRUE(fill && fill->visible);
  EXPECT_NEAR(fill->scaleX, 2.0 / total3, 1e-9);
  EXPECT_FALSE(a.find("mcCon/clip/mcChaptersBtn/btn4/mcBarFill")->visible) << "nothing heard: no fill";
  EXPECT_FALSE(a.find("mcCon/clip/mcChaptersBtn/btn1_2/mcBar")->visible) << "nothing to hear: no bar";

  a.tap("mcCon/clip/btnContinue");
  st = a.state();
  EXPECT_EQ(st["page"], 11);
  EXPECT_EQ(st["pageText"], "11");
  EXPECT_EQ(st["prev"], true);
}

// What the store holds that cannot be used gives a sound default, and everything else in it
// (the bookmarks, the other values) stays as it was.
TEST(Learner, StoredValuesThatCannotBeUsedGiveDefaultsAndLoseNothingElse) {
  REQUIRE_PACK();
  json marks = json::array();
  for (int i = 0; i <= 68; ++i) marks.push_back(i == 5);
  const std::string item = "11:m5_2/mcBtnCon/btn2";
  struct Case {
    const char* name;
    json stored;  // beside the bookmarks
    json lastPage, heard3, speed, gap;
  };
  const Case cases[] = {
      {"all well", {{"lastPage", 20}, {"heard", {{"3", {item}}}}, {"settings", {{"speed", 0.5}, {"repeatGap", 1000}}}},
       20, 1, 0.5, 1000},
      {"a page as text", {{"lastPage", "20"}}, nullptr, 0, 1.0, 0},
      {"the index page", {{"lastPage", 1}}, nullptr, 0, 1.0, 0},
      {"a page past the end", {{"lastPage", 69}, {"settings", {{"speed", 0.75}}}}, nullptr, 0, 0.75, 0},
      {"a fractional page", {{"lastPage", 12.5}}, nullptr, 0, 1.0, 0},
      {"heard not an object", {{"heard", {item}}, {"lastPage", 30}}, 30, 0, 1.0, 0},
      {"a chapter the pack no longer has", {{"heard", {{"99", {item}}, {"3", {item, 7, "11:gone/btn1"}}}}}, nullptr, 1,
       1.0, 0},
      {"settings of the wrong type", {{"settings", {{"speed", "fast"}, {"repeatGap", "item"}}}}, nullptr, 0, 1.0,
       "item"},
      {"settings not an object", {{"settings", 3}, {"lastPage", 4}}, 4, 0, 1.0, 0},
      {"a speed not offered", {{"settings", {{"speed", 0.6}, {"repeatGap", 1500}}}}, nullptr, 0, 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = fresh("bad");
    json file = c.stored;
    file["arrBookMe"] = marks;
    std::ofstream(storeFile(dir)) << file.dump();
    App a(dir);
    ready(a);
    auto st = a.state();
    EXPECT_EQ(st["lastPage"], c.lastPage);
    EXPECT_EQ(st["progress"]["3"]["heard"], c.heard3);
    EXPECT_EQ(st["speed"], c.speed);
    EXPECT_EQ(st["repeatGap"], c.gap);
    EXPECT_EQ(st["bookmarks"], json::array({5})) << "the bookmarks are kept";
    // A new item heard keeps the stored ones, a chapter the pack lacks included.
    a.gotoPage(11);
    a.tap(kSeg1);
    auto after = storedJson(dir);
    if (c.stored.contains("heard") && c.stored["heard"].is_object() && c.stored["heard"].contains("99")) {
      EXPECT_EQ(after["heard"]["99"], json::array({item}));
    }
    EXPECT_EQ(after["arrBookMe"], marks);
  }
}

TEST(Learner, AStoreThatIsNoJsonIsKeptAsideAndTheBookStartsAfresh) {
  REQUIRE_PACK();
  const std::string dir = fresh("garbage");
  std::ofstream(storeFile(dir)) << "{\"lastPage\": 12, \"heard\": [";
  App a(dir);
  ready(a);
  auto st = a.state();
  EXPECT_TRUE(st["lastPage"].is_null());
  EXPECT_EQ(st["speed"], 1.0);
  EXPECT_TRUE(fs::exists(storeFile(dir).string() + ".corrupt-1")) << "the unreadable file is kept aside";
  a.gotoPage(12);
  EXPECT_EQ(storedJson(dir)["lastPage"], 12);
}

// The sheet: opened from the top bar, each choice sets the setting at once and keeps it; it
// shows the choice when opened again, after a restart too; Back and the close button close it.
TEST(Learner, TheSettingsSheetSetsAndKeepsBothSettings) {
  REQUIRE_PACK();
  App a(fresh("sheet"));
  ready(a);
  auto* sheet = a.find("mcSettings");
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->visible);
  a.tap("btnSettings");
  EXPECT_TRUE(sheet->visible);
  auto dot = [&](const std::string& b) {
    auto* d = a.find("mcSettings/" + b + "/dot");
    return d && d->visible;
  };
  EXPECT_TRUE(dot("mcSpeed/btnSpeed0")) << "1× by default";
  EXPECT_TRUE(dot("mcGap/btnGap0")) << "no pause by default";
  struct Choice {
    const char* button;
    const char* field;
    json want;
  };
  const Choice choices[] = {
      {"mcSpeed/btnSpeed1", "speed", 0.75}, {"mcSpeed/btnSpeed2", "speed", 0.5},
      {"mcGap/btnGap1", "repeatGap", 1000},  {"mcGap/btnGap3", "repeatGap", "item"},
      {"mcGap/btnGap2", "repeatGap", 2000},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.button);
    a.tap(std::string("mcSettings/") + c.button);
    EXPECT_EQ(a.state()[c.field], c.want);
    EXPECT_EQ(storedJson(a.dataDir())["settings"][c.field], c.want) << "kept at once";
    EXPECT_TRUE(dot(c.button));
  }
  EXPECT_FALSE(dot("mcSpeed/btnSpeed0"));
  a.drag(600, 700, 100, 700, 300);
  a.wait(300);
  EXPECT_EQ(a.state()["page"], 1) << "a swipe over the sheet turns no page";
  a.key(rt::Key::Back);
  EXPECT_FALSE(sheet->visible) << "Back closes the sheet";
  EXPECT_EQ(a.state()["screen"], "book") << "and does nothing else";
  EXPECT_EQ(a.state()["page"], 1);

  a.run("restart");
  ready(a);
  auto st = a.state();
  EXPECT_EQ(st["speed"], 0.5);
  EXPECT_EQ(st["repeatGap"], 2000);
  a.tap("btnSettings");
  EXPECT_TRUE(dot("mcSpeed/btnSpeed2"));
  EXPECT_TRUE(dot("mcGap/btnGap2"));
  a.tap("mcSettings/btnClose");
  EXPECT_FALSE(a.find("mcSettings")->visible);
}

TEST(Learner, TheDriversSettingIsKeptToo) {
  REQUIRE_PACK();
  App a(fresh("driver"));
  ready(a);
  EXPECT_TRUE(a.run("setting speed 0.75").is_null());
  EXPECT_TRUE(a.run("setting repeatGap item").is_null());
  EXPECT_TRUE(a.run("setting speed 2").contains("error"));
  a.run("restart");
  ready(a);
  EXPECT_EQ(a.state()["speed"], 0.75);
  EXPECT_EQ(a.state()["repeatGap"], "item");
}

// A record that cannot be written stays for the run and the learner is told once.
TEST(Learner, ARecordThatCannotBeWrittenIsKeptForTheRunAndToldOnce) {
  REQUIRE_PACK();
  App a(fresh("unwritable"));
  ready(a);
  a.session().stores().failWrites(-1);
  a.gotoPage(11);
  auto* text = a.find<rt::TextField>(book::RECORD_NOTICE_NAME + "/txtNotice");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "आपकी प्रगति सहेजी नहीं जा सकी");
  a.wait(4500);
  EXPECT_FALSE(a.find(book::RECORD_NOTICE_NAME));
  a.tap(kSeg1);
  a.run("setting speed 0.5");
  EXPECT_FALSE(a.find(book::RECORD_NOTICE_NAME)) << "once a run";
  auto st = a.state();
  EXPECT_EQ(st["lastPage"], 11);
  EXPECT_EQ(st["progress"]["3"]["heard"], 1);
  EXPECT_EQ(st["speed"], 0.5);
  EXPECT_FALSE(storedJson(a.dataDir()).contains("lastPage")) << "the last good file is whole";
}

// Every item a chapter counts is one a tap can hear: each named item tapped on its page brings
// every chapter's count to its total (the count and the taps name items alike).
TEST(Learner, EveryItemCountedCanBeHeard) {
  REQUIRE_PACK();
  App a(fresh("all"));
  ready(a);
  std::map<int, std::set<std::string>> byPage;
  for (const ChapterItems& c : a.appState().learner.chapters())
    for (const std::string& item : c.items) byPage[std::stoi(item)].insert(item);
  ASSERT_FALSE(byPage.empty());
  for (auto& [page, items] : byPage) {
    a.gotoPage(page);
    for (const std::string& item : items) {
      // PAGE:CONTROLLER/CONTAINER/BUTTON or PAGE:CONTROLLER/BUTTON: found below the controller
      std::string rest = item.substr(item.find(':') + 1);
      std::string path = "**/" + rest.substr(rest.find('/') + 1);
      auto* o = a.find(path);
      EXPECT_TRUE(o) << item << " is not on page " << page;
      if (!o) continue;
      // Straight to the button (a scrolled page may hold it off the screen): a tap, or the
      // release that some buttons act upon.
      rt::Rect b = o->boundsOnStage();
      for (const std::string& type : {rt::ev::POINTER_UP, rt::ev::TAP}) {
        rt::PointerEvent e(type, b.x + b.w / 2, b.y + b.h / 2, 1);
        o->dispatch(e);
      }
    }
  }
  const json progress = a.state()["progress"];
  for (auto& [key, p] : progress.items()) EXPECT_EQ(p["heard"], p["total"]) << "chapter " << key;
}
