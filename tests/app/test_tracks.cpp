// Segmented sound tracks on the real pack: the three repeat variants, the final hold, the game
// guard, labels a track lacks, and repeats that never drift.
#include <cmath>

#include "lessons/sound_track.h"
#include "lessons/wiring.h"
#include "test_lessons_util.h"

namespace {

using lt::frameMs;
using lt::leaveOf;
using lt::segmentEndOf;

// A page per variant, the button tapped and the track it plays.
struct VariantPage {
  const char* name;
  int page;
  const char* button;
  const char* track;       // instance
  const char* symbol;      // track symbol on that page
  bool stopAllBeforeRepeat;
  bool drill = false;  // items are the drill's tiles, not buttons
};

const VariantPage kPlain{"plain", 12, "**/btnCon1/btn7", "mcSound1", "SAL_SAB_SND", false};
const VariantPage kStopAll{"stopAll", 16, "**/btnCon1/btn7", "mcSound1", "zabar_snd", true};
// The alphabet track, played from the letter drill's tiles off the game page.
const VariantPage kGameGuarded{"gameGuarded", 4, "", "mcAlifBaTaSnd", "mcAlifSnd", true, true};

// Taps the item that plays segment n: the button "btn" + n, or the drill tile showing n.
void tapItem(lt::App& app, const VariantPage& v, int n) {
  if (!v.drill) {
    app.tap("**/btnCon1/btn" + std::to_string(n));
    return;
  }
  auto* holder = app.find<rt::Container>("**/mcRandomAlim");
  ASSERT_NE(holder, nullptr);
  for (auto& c : holder->children())
    if (auto* t = dynamic_cast<rt::Clip*>(c.get()); t && t->currentFrame() == n) return app.tapObject(t);
  FAIL() << "no tile shows " << n;
}

enum class Then { Nothing, Pause, OtherItem, PageTurned };
struct Case {
  VariantPage v;
  bool looping;
  Then then;
};

std::string caseName(const testing::TestParamInfo<Case>& i) {
  const char* then[] = {"Nothing", "Pause", "OtherItem", "PageTurned"};
  return std::string(i.param.v.name) + (i.param.looping ? "LoopOn" : "LoopOff") + then[static_cast<int>(i.param.then)];
}

class Variants : public testing::TestWithParam<Case> {};

TEST_P(Variants, SegmentPlaysThenFollowsItsVariant) {
  REQUIRE_PACK();
  const Case& c = GetParam();
  lt::App app;
  app.gotoPage(c.v.page);
  app.wait(100);  // what the page says one frame after entry is over before the tap
  if (!c.looping) app.loopingOff();
  rt::Clip* t = app.track(c.v.track);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->symbolName, c.v.symbol);

  tapItem(app, c.v, 7);
  EXPECT_EQ(app.appState().FRAME_STR, "_7");
  EXPECT_TRUE(app.pauseShown());
  EXPECT_EQ(t->currentFrame(), t->frameOfLabel("_7"));
  EXPECT_TRUE(t->streamSounding());
  const int start = t->frameOfLabel("_7"), end = segmentEndOf(*t, "_7"), leave = leaveOf(*t, "_7");
  const int stopsBefore = app.session().audio().globalStops();

  app.waitSegment(*t, "_7");
  if (c.looping) {
    // Repeated from its label within the frame step of the segment end.
    auto starts = app.startsOf(c.v.symbol);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_DOUBLE_EQ(starts[1].offsetMs, frameMs(start - 1));
    EXPECT_NEAR(starts[1].atMs - starts[0].atMs, frameMs(leave - start), 1000.0 / 24);
    EXPECT_TRUE(t->streamSounding());
    EXPECT_EQ(app.pauseShown(), !c.v.stopAllBeforeRepeat);
    EXPECT_EQ(app.session().audio().globalStops() > stopsBefore, c.v.stopAllBeforeRepeat);
  } else {
    EXPECT_EQ(t->currentFrame(), end);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_TRUE(app.audible().empty());
    EXPECT_TRUE(app.pauseShown());
  }

  switch (c.then) {
    case Then::Nothing:
      break;
    case Then::Pause:
      if (!app.pauseShown()) break;  // hidden from the first repeat on: nothing to tap
      app.tap("btnPause");
      EXPECT_EQ(t->currentFrame(), 1);
      EXPECT_TRUE(app.audible().empty());
      EXPECT_FALSE(app.pauseShown());
      app.wait(frameMs(end - start + 30));
      EXPECT_TRUE(app.audible().empty());
      EXPECT_EQ(t->currentFrame(), 1);
      break;
    case Then::OtherItem:
      tapItem(app, c.v, 3);
      EXPECT_EQ(app.appState().FRAME_STR, "_3");
      EXPECT_EQ(t->currentFrame(), t->frameOfLabel("_3"));
      app.waitSegment(*t, "_3");
      if (c.looping) {
        EXPECT_EQ(app.startsOf(c.v.symbol).back().offsetMs, frameMs(t->frameOfLabel("_3") - 1));
        EXPECT_EQ(t->currentLabel(), "_3");
      } else {
        EXPECT_EQ(t->currentFrame(), segmentEndOf(*t, "_3"));
      }
      break;
    case Then::PageTurned:
      app.gotoPage(c.v.page + 1);
      app.wait(frameMs(end - start + 30));
      EXPECT_FALSE(app.sounding(c.v.symbol));
      break;
  }
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (auto v : {kPlain, kStopAll, kGameGuarded})
    for (bool looping : {true, false})
      for (Then t : {Then::Nothing, Then::Pause, Then::OtherItem, Then::PageTurned}) out.push_back({v, looping, t});
  return out;
}
INSTANTIATE_TEST_SUITE_P(Tracks, Variants, testing::ValuesIn(allCases()), caseName);

TEST(Tracks, LoopingSwitchedOffMidSegmentFinishesThePassThenHolds) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(16);
  rt::Clip* t = app.track();
  app.tap("**/btnCon1/btn4");
  app.wait(500);
  app.loopingOff();
  EXPECT_TRUE(t->streamSounding());
  app.waitSegment(*t, "_4");
  EXPECT_EQ(t->currentFrame(), segmentEndOf(*t, "_4"));
  EXPECT_TRUE(app.audible().empty());
  // On again while held: silence until the next tap.
  app.tap("mcLoop");
  app.wait(50);
  ASSERT_TRUE(app.appState().LOOPING);
  app.wait(3000);
  EXPECT_TRUE(app.audible().empty());
  EXPECT_EQ(app.startsOf("zabar_snd").size(), 1u);
}

// The segment before a final hold frame is heard once, looping or not, and the pause button
// stays shown.
TEST(Tracks, FinalHoldSegmentIsHeardOnce) {
  REQUIRE_PACK();
  struct Row {
    int page;
    const char* symbol;
    const char* button;
  };
  for (Row r : {Row{24, "xcxc", "**/btnCon1/btn30"}, Row{45, "ai_sndsco", "**/btnCon1/btn31"}}) {
    lt::App app;
    app.gotoPage(r.page);
    rt::Clip* t = app.track();
    ASSERT_EQ(t->symbolName, r.symbol);
    app.tap(r.button);
    const std::string label = app.appState().FRAME_STR;
    ASSERT_GT(t->frameOfLabel(label), 0) << r.symbol;
    app.waitSegment(*t, label, 48);
    EXPECT_EQ(t->currentFrame(), segmentEndOf(*t, label)) << r.symbol;
    EXPECT_EQ(t->symbol()->actions.at(t->currentFrame()), "finalHold");
    EXPECT_EQ(app.startsOf(r.symbol).size(), 1u) << r.symbol;
    EXPECT_TRUE(app.audible().empty());
    EXPECT_TRUE(app.pauseShown());
  }
}

// beaayatihi_snd is the second chart of its page.
TEST(Tracks, FinalHoldOnASecondChart) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(38);
  rt::Clip* t = app.track("mcSound2");
  ASSERT_EQ(t->symbolName, "beaayatihi_snd");
  app.tap("**/btnCon2/btn4");
  app.waitSegment(*t, "_4", 48);
  EXPECT_EQ(app.startsOf("beaayatihi_snd").size(), 1u);
  EXPECT_EQ(t->currentFrame(), segmentEndOf(*t, "_4"));
}

// Gapless and exact: a repeating segment starts again in the frame step of its end, from its
// label, and never runs into the next segment, however long it repeats.
TEST(Tracks, AThousandRepeatsNeverDrift) {
  REQUIRE_PACK();
  struct Row {
    int page;
    const char* symbol;
  };
  for (Row r : {Row{7, "mc_ch2_1"}, Row{16, "zabar_snd"}}) {
    lt::App app;
    app.gotoPage(r.page);
    rt::Clip* t = app.track();
    ASSERT_EQ(t->symbolName, r.symbol);
    app.tap("**/btnCon1/btn1");
    const int start = t->frameOfLabel("_1"), end = segmentEndOf(*t, "_1"), leave = leaveOf(*t, "_1");
    int lowest = start, highest = start;
    t->on(rt::ev::ENTER_FRAME, "probe", [&](rt::Event&) {
      lowest = std::min(lowest, t->currentFrame());
      highest = std::max(highest, t->currentFrame());
    });
    const int repeats = 1000;
    app.wait(frameMs(leave - start) * repeats + frameMs(leave - start) / 2);
    auto starts = app.startsOf(r.symbol);
    ASSERT_EQ(starts.size(), static_cast<size_t>(repeats + 1)) << r.symbol;
    for (size_t i = 1; i < starts.size(); ++i) {
      ASSERT_DOUBLE_EQ(starts[i].offsetMs, frameMs(start - 1)) << r.symbol << " repeat " << i;
      ASSERT_NEAR(starts[i].atMs - starts[0].atMs, frameMs(leave - start) * static_cast<double>(i), 1000.0 / 24)
          << r.symbol << " repeat " << i;
    }
    EXPECT_GE(lowest, start) << r.symbol;
    EXPECT_LE(highest, end) << r.symbol;
    EXPECT_EQ(t->currentLabel(), "_1");
    EXPECT_TRUE(t->streamSounding());
  }
}

// A segment whose window (fixed by the table) is far longer than its speech is left where the
// speech ends: the repeat follows the speech, and with looping off the track still holds on the
// segment's end frame. The learner's gap after an item counts the speech, not the silence.
TEST(Tracks, ARepeatFollowsTheSpeechNotTheRestOfItsWindow) {
  REQUIRE_PACK();
  for (bool looping : {true, false}) {
    lt::App app;
    app.gotoPage(27);
    app.wait(100);
    if (!looping) app.loopingOff();
    rt::Clip* t = app.track();
    ASSERT_EQ(t->symbolName, "DAL_JAAL_RAA_SND");
    app.tap("**/btnCon1/btn2");
    const int start = t->frameOfLabel("_2"), end = segmentEndOf(*t, "_2"), leave = leaveOf(*t, "_2");
    ASSERT_EQ(end, 214);                   // the table's frame
    ASSERT_LT(leave, end - 12);           // at least half a second of silence left out
    app.wait(frameMs(leave - start + 1));
    if (looping) {
      auto starts = app.startsOf("DAL_JAAL_RAA_SND");
      ASSERT_EQ(starts.size(), 2u);
      EXPECT_NEAR(starts[1].atMs - starts[0].atMs, frameMs(leave - start), 1000.0 / 24);
      EXPECT_EQ(t->currentLabel(), "_2");
    } else {
      EXPECT_EQ(t->currentFrame(), end);
      EXPECT_FALSE(t->isPlaying());
      EXPECT_EQ(app.startsOf("DAL_JAAL_RAA_SND").size(), 1u);
    }
  }
  lt::App app;
  app.gotoPage(27);
  app.wait(100);
  ASSERT_FALSE(app.appState().settings.set("repeatGap", "item"));
  rt::Clip* t = app.track();
  app.tap("**/btnCon1/btn2");
  const int start = t->frameOfLabel("_2"), leave = leaveOf(*t, "_2");
  app.wait(frameMs(leave - start) + frameMs(leave - start) - 100);
  EXPECT_EQ(app.startsOf("DAL_JAAL_RAA_SND").size(), 1u);   // waiting out the item's own length
  app.wait(300);
  EXPECT_EQ(app.startsOf("DAL_JAAL_RAA_SND").size(), 2u);
}

// The alphabet track on the drill page repeats; on the game page it speaks once and then
// silences everything.
TEST(Tracks, GameGuardRepeatsOffTheGamePageOnly) {
  REQUIRE_PACK();
  lt::App app;
  rt::Clip* a = app.track("mcAlifBaTaSnd");
  ASSERT_NE(a, nullptr);
  app.gotoPage(4);
  app.wait(100);  // the page's replaying heading speaks one frame after entry
  ASSERT_NE(app.book()->symbol()->labelOn(4), AppState::GAME_LABEL);
  app.tap("**/mcRandomAlim/tile1");
  const std::string label = app.appState().FRAME_STR;
  app.waitSegment(*a, label);
  EXPECT_EQ(app.startsOf("mcAlifSnd").size(), 2u);
  EXPECT_TRUE(a->streamSounding());
  EXPECT_EQ(a->currentLabel(), label);

  app.gotoPage(8);
  ASSERT_EQ(app.book()->symbol()->labelOn(8), AppState::GAME_LABEL);
  app.appState().stopAllSound();
  a->gotoAndPlay("_2");
  app.appState().showPause();
  size_t before = app.startsOf("mcAlifSnd").size();
  app.waitSegment(*a, "_2", 30);
  EXPECT_EQ(app.startsOf("mcAlifSnd").size(), before);
  EXPECT_EQ(a->currentFrame(), 1);
  EXPECT_TRUE(app.audible().empty());
  EXPECT_FALSE(app.pauseShown());
}

// A label the track lacks plays nothing and changes nothing.
TEST(Tracks, LabelTheTrackLacks) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(16);
  rt::Clip* t = app.track();
  // From FRAME_STR at a segment end: held there, nothing else touched.
  app.tap("**/btnCon1/btn2");
  app.appState().FRAME_STR = "_99";
  app.waitSegment(*t, "_2");
  EXPECT_EQ(t->currentFrame(), segmentEndOf(*t, "_2"));
  EXPECT_TRUE(app.pauseShown());
  EXPECT_TRUE(app.audible().empty());
  EXPECT_EQ(app.appState().FRAME_STR, "_99");
  // From a start: the track stays where it was sent.
  app.appState().stopAllSound();
  EXPECT_FALSE(lessons::playSegment(t, "_99"));
  EXPECT_EQ(t->currentFrame(), 1);
  EXPECT_FALSE(t->isPlaying());
}

TEST(Tracks, EveryTrackOfTheTableIsLinkedWithItsSegments) {
  REQUIRE_PACK();
  lt::App app;
  auto& lib = app.player().library();
  const auto wiring = lessons::readWiring(lib);
  const auto& rows = wiring->tracks;
  const size_t n = rows.size();
  EXPECT_EQ(n, 53u);  // the 48 lesson tracks and the five surahs
  for (size_t i = 0; i < n; ++i) {
    auto o = lib.create(rows[i].symbol);
    auto* t = dynamic_cast<lessons::SoundTrack*>(o.get());
    ASSERT_NE(t, nullptr) << rows[i].symbol;
    EXPECT_EQ(t->variant(), rows[i].variant) << rows[i].symbol;
    int ends = 0, holds = 0;
    for (auto& [f, a] : t->symbol()->actions) {
      ends += a == "segmentEnd";
      holds += a == "finalHold";
    }
    EXPECT_EQ(ends, rows[i].segments) << rows[i].symbol;
    EXPECT_EQ(holds, rows[i].finalHold ? 1 : 0) << rows[i].symbol;
  }
}

TEST(Tracks, ButtonNamesGiveTheirSegmentLabels) {
  struct Row {
    const char* name;
    const char* label;
  };
  for (Row r : {Row{"btn7", "_7"}, Row{"btn1_2", "_1_2"}, Row{"btnbtn3", "_btn3"}, Row{"xbtn4", "_x4"}, Row{"btn", "_"}})
    EXPECT_EQ(lessons::segmentLabel(r.name), r.label) << r.name;
}

// Heading clips: frame 2 halts the sub-heading clip; they hold at their end or wrap to rest.
TEST(Tracks, HeadingClipsHaltTheSubHeadingAndEnd) {
  REQUIRE_PACK();
  struct Row {
    int page;
    const char* symbol;
    const char* sub;
    int end;  // 0: plays past its last frame back to frame 1
  };
  for (Row r : {Row{42, "mcHeadSnd5", "no1", 547}, Row{54, "mcHeadSnd8", "no1", 395}, Row{58, "mcHeadSnd9", "no1", 662},
                Row{59, "mcHeadSnd10", "no1", 0}, Row{33, "mcHeadSndkaha", "mcSubTitle", 378},
                Row{18, "mcHeadSndpais", "mcSubTitle", 0}}) {
    lt::App app;
    app.gotoPage(r.page);
    rt::Clip* h = app.track("mcHeadSnd");
    rt::Clip* sub = app.track(r.sub);
    ASSERT_NE(h, nullptr) << r.symbol;
    ASSERT_NE(sub, nullptr) << r.symbol;
    EXPECT_EQ(h->symbolName, r.symbol);
    EXPECT_EQ(h->currentFrame(), 1);
    sub->gotoAndPlay(2);
    app.wait(200);
    h->gotoAndPlay(2);
    EXPECT_EQ(sub->currentFrame(), 1) << r.symbol;
    EXPECT_FALSE(sub->isPlaying());
    app.wait(frameMs(h->totalFrames() + 24));
    EXPECT_EQ(h->currentFrame(), r.end ? r.end : 1) << r.symbol;
    EXPECT_FALSE(h->isPlaying()) << r.symbol;
    if (!r.end) {
      h->gotoAndPlay(2);
      EXPECT_TRUE(h->isPlaying());
    }
  }
}

}  // namespace
