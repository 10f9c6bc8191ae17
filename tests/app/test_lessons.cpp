// Lesson-page controllers on the real pack: narrations, segment buttons on one and two charts,
// lesson boards, sub-headings, the drift test of the scrolling pages, icons and the replaying
// headings.
#include <set>

#include "lessons/lesson_page.h"
#include "lessons/wiring.h"
#include "test_lessons_util.h"

namespace {

using lt::frameMs;
using lt::segmentEndOf;

std::string channel(lt::App& app) {
  auto c = app.state()["channel"];
  return c.is_null() ? "" : c.get<std::string>();
}

// Every controller of the table is linked to its symbol and stands on a page of the book.
TEST(Lessons, EveryControllerStandsOnAPage) {
  REQUIRE_PACK();
  lt::App app;
  auto pages = app.run("pages");
  std::set<std::string> placed;
  for (auto& p : pages)
    for (auto& s : p["symbols"]) placed.insert(s.get<std::string>());
  const auto wiring = lessons::readWiring(app.player().library());
  ASSERT_FALSE(wiring->controllers.empty());
  for (auto& row : wiring->controllers) {
    EXPECT_TRUE(placed.count(row.name)) << row.name;
    EXPECT_NE(dynamic_cast<lessons::LessonPage*>(app.player().library().create(row.name).get()), nullptr) << row.name;
  }
  for (const char* s : {"excercise", "yaddastkhail", "mcharkaaat", "mcCharsForms", "mcCharsExtraForms", "m11c1q1",
                        "m222q2", "q3", "q4", "m4", "m4matra", "mcGameContainer"})
    EXPECT_TRUE(placed.count(s)) << s;
}

// A page narration plays at entry without the pause button, again on every visit, and any
// wired button silences it.
TEST(Lessons, NarrationsPlayAtEntryAndATapSilencesThem) {
  REQUIRE_PACK();
  struct Row {
    int page;
    const char* narration;
    const char* tap;
  };
  for (Row r : {Row{7, "milihuisakle_only", "**/btnCon1/btn2"}, Row{24, "alif_madda", "**/btnCon1/btn1"},
                Row{26, "jazm", "**/btn_takhtino11"}, Row{29, "waw_madda", "**/btn_takhtino11"},
                Row{34, "khadazabar", "**/btnCon1/btn1"}, Row{36, "khadazair_", "**/btn_takhtino11"},
                Row{52, "dopaish_", "**/btnCon2/btn1"}, Row{6, "swar_head", "**/mcBtnCon/btn1"}}) {
    lt::App app;
    app.gotoPage(r.page);
    EXPECT_EQ(channel(app), r.narration) << r.page;
    EXPECT_FALSE(app.pauseShown()) << r.page;
    app.gotoPage(10);  // a page without a narration
    app.gotoPage(r.page);
    EXPECT_EQ(app.startsOf(r.narration).size(), 2u) << r.page;
    app.wait(200);
    app.tap(r.tap);
    EXPECT_NE(channel(app), r.narration) << r.page;
    EXPECT_FALSE(app.sounding(r.narration)) << r.page;
    EXPECT_TRUE(app.pauseShown()) << r.page;
  }
}

TEST(Lessons, SameSyllableTwiceRestartsFromItsLabel) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(12);
  rt::Clip* t = app.track();
  app.tap("**/btnCon1/btn5");
  app.wait(700);
  app.tap("**/btnCon1/btn5");
  EXPECT_EQ(t->currentFrame(), t->frameOfLabel("_5"));
  auto starts = app.startsOf("SAL_SAB_SND");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_DOUBLE_EQ(starts[1].offsetMs, frameMs(t->frameOfLabel("_5") - 1));
  EXPECT_EQ(app.appState().FRAME_STR, "_5");
}

// Two charts: a tap in one group sends the other track to rest and repeats on its own.
TEST(Lessons, TwoChartPages) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(17);
  rt::Clip *s1 = app.track("mcSound1"), *s2 = app.track("mcSound2");
  ASSERT_TRUE(s1 && s2);
  app.tap("**/btnCon1/btn2");
  app.waitSegment(*s1, "_2");
  EXPECT_TRUE(s1->streamSounding());  // repeating
  app.tap("**/btnCon2/btn3");
  EXPECT_EQ(s1->currentFrame(), 1);
  EXPECT_EQ(s2->currentFrame(), s2->frameOfLabel("_3"));
  app.waitSegment(*s2, "_3");
  EXPECT_EQ(s2->currentLabel(), "_3");
  EXPECT_TRUE(s2->streamSounding());
  EXPECT_FALSE(s1->streamSounding());
  app.tap("**/btnCon1/btn1");
  EXPECT_EQ(s2->currentFrame(), 1);
  EXPECT_EQ(s1->currentFrame(), s1->frameOfLabel("_1"));
}

// m11c1's one chart plays on mcSound2; mcSound1 stays at rest.
TEST(Lessons, M11c1PlaysOnItsSecondTrack) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(20);
  rt::Clip *s1 = app.track("mcSound1"), *s2 = app.track("mcSound2");
  ASSERT_TRUE(s1 && s2);
  app.tap("**/btnCon1/btn2");
  EXPECT_EQ(s1->currentFrame(), 1);
  EXPECT_EQ(s2->currentFrame(), s2->frameOfLabel("_2"));
  EXPECT_TRUE(s2->streamSounding());
  EXPECT_EQ(app.appState().FRAME_STR, "_2");
}

TEST(Lessons, LessonBoards) {
  REQUIRE_PACK();
  {  // +head: the heading clip runs beside the board's sound
    lt::App app;
    app.gotoPage(42);
    rt::Clip* head = app.track("mcHeadSnd");
    ASSERT_NE(head, nullptr);
    app.tap("**/btn_takhtino11");
    EXPECT_EQ(channel(app), "takhtinumber5");
    EXPECT_EQ(head->currentFrame(), 2);
    EXPECT_TRUE(head->isPlaying());
    EXPECT_TRUE(app.pauseShown());
    // The pause button brings the heading clip back to rest.
    app.wait(300);
    app.tap("btnPause");
    EXPECT_EQ(head->currentFrame(), 1);
    EXPECT_TRUE(app.audible().empty());
  }
  {  // holds tracks: a repeating segment is sent to rest
    lt::App app;
    app.gotoPage(17);
    app.tap("**/btnCon2/btn1");
    app.tap("**/btn_takhtino11");
    EXPECT_EQ(app.track("mcSound2")->currentFrame(), 1);
    EXPECT_EQ(channel(app), "zairkothodabhinakheche");
    EXPECT_EQ(app.audible(), std::vector<std::string>{"zairkothodabhinakheche"});
  }
}

// m1312's board acts on any touch that ends on it; the others need a tap.
TEST(Lessons, M1312BoardActsOnRelease) {
  REQUIRE_PACK();
  struct Row {
    int page;
    const char* sound;
    bool onRelease;
  };
  for (Row r : {Row{28, "hizze_dini", true}, Row{31, "hizzenoonwawpaisnu", false}}) {
    lt::App app;
    app.gotoPage(r.page);
    rt::Rect b = app.must("**/btn_takhtino11").boundsOnStage();
    app.player().pointerDown(5, 1300);
    app.player().pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    EXPECT_EQ(channel(app) == r.sound, r.onRelease) << r.page;
  }
}

TEST(Lessons, SubHeadingButtons) {
  REQUIRE_PACK();
  struct Row {
    int page;
    const char* button;
    const char* clip;
    const char* label;  // "" : frame 2
  };
  for (Row r : {Row{10, "**/btnMufradaat", "no1", "murakkabad"}, Row{14, "**/btnMufradaat", "no1", "harakaat"},
                Row{3, "**/btnMufradaat", "no1", "mufradaat"}, Row{3, "**/mcHead_1", "no1", ""},
                Row{47, "**/btnMufradaat", "no1", "mask"}}) {
    lt::App app;
    app.gotoPage(r.page);
    app.wait(100);
    rt::Clip* c = app.track(r.clip);
    ASSERT_NE(c, nullptr) << r.page;
    app.tap(r.button);
    EXPECT_EQ(c->currentFrame(), *r.label ? c->frameOfLabel(r.label) : 2) << r.page << " " << r.button;
    EXPECT_TRUE(c->isPlaying());
    EXPECT_TRUE(app.pauseShown());
  }
}

// The book's own sub-title clip takes the controller's action (mc10, m11, m15).
TEST(Lessons, BookSubTitleIsWired) {
  REQUIRE_PACK();
  for (int page : {16, 18, 33}) {
    lt::App app;
    app.gotoPage(page);
    rt::Clip* c = app.track("mcSubTitle");
    ASSERT_NE(c, nullptr) << page;
    rt::Event tap(rt::ev::TAP, true);
    c->dispatch(tap);
    EXPECT_EQ(c->currentFrame(), 2) << page;
    EXPECT_TRUE(c->isPlaying()) << page;
    EXPECT_TRUE(app.pauseShown()) << page;
  }
}

// Scrolling pages: a tap that ends a drag of more than 5 units is ignored (5.9 counts as 5).
TEST(Lessons, DriftTest) {
  REQUIRE_PACK();
  struct Row {
    int page;
    const char* button;
    double drift;
    bool plays;
  };
  for (Row r : {Row{3, "**/mcBtnCon/btn4", 5, true}, Row{3, "**/mcBtnCon/btn4", 5.9, true},
                Row{3, "**/mcBtnCon/btn4", 6, false}, Row{3, "**/btn21", 6, false},
                Row{6, "**/mcBtnCon/btn2", 5.9, true}, Row{6, "**/mcBtnCon/btn2", 6, false},
                Row{6, "**/btnMufradaat", 6, false}, Row{2, "**/btnCon1/btn3", 5.9, true},
                Row{2, "**/btnCon1/btn3", 6, false}}) {
    lt::App app;
    app.gotoPage(r.page);
    app.wait(100);
    rt::Clip* clip = app.find<rt::Clip>("mcCon/clip");
    ASSERT_NE(clip, nullptr);
    const bool narration = !channel(app).empty();
    rt::Rect b = app.must(r.button).boundsOnStage();
    app.player().pointerDown(b.x + b.w / 2, b.y + b.h / 2);
    clip->y -= r.drift;
    app.player().pointerUp(b.x + b.w / 2, b.y + b.h / 2 - r.drift);
    EXPECT_EQ(app.pauseShown(), r.plays) << r.page << " " << r.button << " " << r.drift;
    // m3 and m3soundic ignore the tap whole; makhariz silences first.
    if (!r.plays && narration) {
      EXPECT_EQ(!channel(app).empty(), r.page != 2) << r.page;
    }
  }
}

// The drift is the book's, measured from where its drag began: a second press in the middle of
// a drag does not start the measure again.
TEST(Lessons, DriftIsMeasuredFromTheDragsStart) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(3);
  app.wait(100);
  rt::Clip* clip = app.find<rt::Clip>("mcCon/clip");
  ASSERT_NE(clip, nullptr);
  rt::Rect b = app.must("**/mcBtnCon/btn4").boundsOnStage();
  app.player().pointerDown(b.x + b.w / 2, b.y + b.h / 2);
  clip->y -= 10;
  app.player().pointerDown(b.x + b.w / 2, b.y + b.h / 2 - 10);
  app.player().pointerUp(b.x + b.w / 2, b.y + b.h / 2 - 10);
  EXPECT_FALSE(app.pauseShown()) << "a tap that ends a drag of 10 plays nothing";
}

// makhariz's heading button is not drift-tested.
TEST(Lessons, MakharizHeadingIgnoresDrift) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(2);
  app.wait(100);
  rt::Clip* clip = app.find<rt::Clip>("mcCon/clip");
  rt::Rect b = app.must("**/btnMufradaat").boundsOnStage();
  app.player().pointerDown(b.x + b.w / 2, b.y + b.h / 2);
  clip->y -= 40;
  app.player().pointerUp(b.x + b.w / 2, b.y + b.h / 2 - 40);
  EXPECT_EQ(channel(app), "makhraj_head");
  EXPECT_TRUE(app.pauseShown());
}

TEST(Lessons, IndicatorFollowsTheSpokenLetter) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(3);
  app.wait(100);
  app.tap("**/mcBtnCon/btn6");
  rt::Clip* ind = app.find<rt::Clip>("mcCon/clip/mcIndicator");
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(ind->currentFrame(), ind->frameOfLabel("_6"));
}

// The surahs are read verse by verse: whichever verse is tapped, its segment plays and the
// indicator rings that verse's tile.
TEST(Lessons, OnTheSurahPagesTheIndicatorRingsTheVerseBeingSaid) {
  REQUIRE_PACK();
  for (int page = 63; page <= 67; ++page) {
    lt::App app;
    app.gotoPage(page);
    app.wait(100);
    auto* cont = app.find<rt::Container>("**/btnCon1");
    auto* ind = app.find<rt::Clip>("**/mcIndicator");
    ASSERT_NE(cont, nullptr) << page;
    ASSERT_NE(ind, nullptr) << page;
    const int verses = static_cast<int>(cont->children().size());
    ASSERT_GE(verses, 4) << page;
    for (int k = 1; k <= verses; ++k) {
      SCOPED_TRACE("page " + std::to_string(page) + " verse " + std::to_string(k));
      const std::string btn = "btn" + std::to_string(k);
      app.tap("**/btnCon1/" + btn);
      app.wait(50);
      rt::Clip* t = app.track();
      ASSERT_NE(t, nullptr);
      EXPECT_TRUE(t->streamSounding());
      EXPECT_EQ(app.appState().FRAME_STR, "_" + std::to_string(k));
      EXPECT_EQ(ind->currentFrame(), ind->frameOfLabel("_" + std::to_string(k)));
      rt::Rect tile = cont->childByName(btn)->boundsOnStage();
      rt::Rect ring = ind->boundsOnStage();
      EXPECT_TRUE(ind->visible);
      EXPECT_NEAR(ring.x + ring.w / 2, tile.x + tile.w / 2, 2.0);
      EXPECT_NEAR(ring.y + ring.h / 2, tile.y + tile.h / 2, 2.0);
      EXPECT_GE(ring.h, tile.h);
      EXPECT_LT(ring.h, tile.h * 1.5);  // one verse, not the chart
    }
  }
}

TEST(Lessons, MatarayeIconLeavesThePauseButtonHidden) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(9);
  app.tap("**/mcBtnCon/btn1");
  ASSERT_TRUE(app.pauseShown());
  auto* icon = app.find<rt::Clip>("**/mcIcon");
  ASSERT_NE(icon, nullptr);
  app.wait(2000);
  app.tap("**/mcIcon");
  EXPECT_TRUE(app.audible().empty());
  EXPECT_FALSE(app.pauseShown());
  EXPECT_TRUE(icon->isPlaying());
  EXPECT_EQ(app.track()->currentFrame(), 1);
}

TEST(Lessons, M14HeadReplay) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(29);
  app.tap("**/btn_takhtino11");
  app.tap("**/btnHead");
  EXPECT_EQ(channel(app), "waw_madda");
  EXPECT_EQ(app.audible(), std::vector<std::string>{"waw_madda"});
  EXPECT_TRUE(app.pauseShown());
}

// The replaying headings: excercise speaks at its frame 2, yaddastkhail stops at 62; a click
// on mcHead replays; the click action is attached once.
TEST(Lessons, ReplayingHeadings) {
  REQUIRE_PACK();
  {
    lt::App app;
    app.gotoPage(4);
    auto* h = app.find<rt::Clip>("**/mcHead");
    ASSERT_NE(h, nullptr);
    auto* ex = dynamic_cast<rt::Clip*>(h->parent());
    EXPECT_EQ(ex->symbolName, "excercise");
    app.wait(100);
    EXPECT_EQ(ex->currentFrame(), 2);
    EXPECT_EQ(channel(app), "SndMusk");
    EXPECT_FALSE(app.pauseShown());
    app.tap("**/mcHead");
    app.wait(frameMs(ex->totalFrames() + 4));
    EXPECT_EQ(ex->currentFrame(), 2);
    EXPECT_EQ(app.startsOf("SndMusk").size(), 2u);
    EXPECT_TRUE(h->has(rt::ev::CLICK, "headClickHandler"));
  }
  {
    lt::App app;
    app.gotoPage(8);
    auto* y = app.find<rt::Clip>("**/mcHead") ? dynamic_cast<rt::Clip*>(app.find("**/mcHead")->parent()) : nullptr;
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->symbolName, "yaddastkhail");
    app.wait(frameMs(70));
    EXPECT_EQ(y->currentFrame(), 62);
    EXPECT_FALSE(y->isPlaying());
    size_t starts = app.session().audio().starts().size();
    app.tap("**/mcHead");
    EXPECT_TRUE(y->isPlaying());
    app.wait(frameMs(y->totalFrames() + 10));
    EXPECT_EQ(y->currentFrame(), 62);
    EXPECT_EQ(app.session().audio().starts().size(), starts);  // it touches no sound
  }
}

}  // namespace
