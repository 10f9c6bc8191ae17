// The learner's speed and repeat gap on the real pack: a slowed segment lasts 1 / speed as long
// and still ends on its frame, the gap holds silence of its length before the repeat, and the
// learner's own taps win over a gap that is waiting.
#include <cmath>

#include "test_lessons_util.h"

namespace {

using lt::frameMs;
using lt::segmentEndOf;

constexpr double kFrame = 1000.0 / 24;

// Page 12's first chart, segment 7.
struct Chart {
  lt::App app;
  rt::Clip* t = nullptr;
  int start = 0, end = 0;
  explicit Chart(const std::string& speed, const std::string& gap = "off") {
    app.gotoPage(12);
    app.wait(100);
    EXPECT_TRUE(app.run("setting speed " + speed).is_null());
    EXPECT_TRUE(app.run("setting repeatGap " + gap).is_null());
    t = app.track();
    start = t->frameOfLabel("_7");
    end = segmentEndOf(*t, "_7");
  }
  std::vector<headless::RecordingAudio::Start> starts() { return app.startsOf("SAL_SAB_SND"); }
  // Steps a few ms at a time until the track is held on the segment's end frame; the ms waited.
  double untilHeld(double limitMs) {
    double waited = 0;
    while (waited < limitMs && !(t->currentFrame() == end && !t->isPlaying())) {
      app.wait(5);
      waited += 5;
    }
    return waited;
  }
  // The stream sounding now, in the sound's own ms; -1 when none.
  double streamMs() {
    for (auto& p : app.session().audio().audible())
      if (p.stream) return p.msPlayed;
    return -1;
  }
};

TEST(Speed, ASlowedSegmentLastsOneOverTheSpeedAndEndsOnItsFrame) {
  REQUIRE_PACK();
  for (const char* speed : {"1", "0.75", "0.5"}) {
    SCOPED_TRACE(speed);
    const double s = std::stod(speed);
    Chart c(speed);
    c.app.loopingOff();
    c.app.tap("**/btnCon1/btn7");
    ASSERT_EQ(c.t->currentFrame(), c.start);
    ASSERT_EQ(c.starts().size(), 1u);
    EXPECT_EQ(c.starts()[0].speed, s);
    EXPECT_DOUBLE_EQ(c.starts()[0].offsetMs, frameMs(c.start - 1));  // starts on its frame
    // Halfway, the playhead and the slowed sound are at the same place.
    const double lasts = frameMs(c.end - c.start) / s;
    c.app.wait(lasts / 2);
    EXPECT_NEAR(c.streamMs(), frameMs(c.t->currentFrame() - 1), kFrame);
    const double held = lasts / 2 + c.untilHeld(lasts);
    EXPECT_NEAR(held, lasts, kFrame + 5);
    EXPECT_EQ(c.t->currentFrame(), c.end);
  }
}

TEST(Speed, RepeatsStayGaplessAtEverySpeed) {
  REQUIRE_PACK();
  for (const char* speed : {"0.75", "0.5"}) {
    SCOPED_TRACE(speed);
    Chart c(speed);
    c.app.tap("**/btnCon1/btn7");
    const double lasts = frameMs(c.end - c.start) / std::stod(speed);
    c.app.wait(2 * lasts + 2 * kFrame);
    auto st = c.starts();
    ASSERT_EQ(st.size(), 3u);
    for (size_t i = 1; i < st.size(); ++i) {
      EXPECT_DOUBLE_EQ(st[i].offsetMs, frameMs(c.start - 1));
      EXPECT_NEAR(st[i].atMs - st[i - 1].atMs, lasts, kFrame);
    }
  }
}

TEST(Speed, TheGapHoldsSilenceOfItsLengthBetweenRepeats) {
  REQUIRE_PACK();
  struct Case {
    const char* speed;
    const char* gap;
    double gapMs;  // -1: as long as the item at that speed
  };
  for (Case g : {Case{"1", "off", 0}, Case{"1", "1000", 1000}, Case{"1", "2000", 2000}, Case{"1", "item", -1},
                 Case{"0.5", "item", -1}, Case{"0.75", "1000", 1000}}) {
    SCOPED_TRACE(std::string(g.speed) + " " + g.gap);
    Chart c(g.speed, g.gap);
    const double lasts = frameMs(c.end - c.start) / std::stod(g.speed);
    const double gap = g.gapMs < 0 ? lasts : g.gapMs;
    c.app.tap("**/btnCon1/btn7");
    c.app.wait(lasts + kFrame);
    if (gap > 0) {
      // Within the gap: held on the end frame, nothing sounding, the pause button still there.
      c.app.wait(gap / 2);
      EXPECT_EQ(c.t->currentFrame(), c.end);
      EXPECT_TRUE(c.app.audible().empty());
      EXPECT_TRUE(c.app.pauseShown());
    }
    c.app.wait(lasts + gap + kFrame);
    auto st = c.starts();
    ASSERT_GE(st.size(), 2u);
    EXPECT_DOUBLE_EQ(st[1].offsetMs, frameMs(c.start - 1));
    EXPECT_NEAR(st[1].atMs - st[0].atMs, lasts + gap, kFrame);
    if (st.size() > 2) {
      EXPECT_NEAR(st[2].atMs - st[1].atMs, lasts + gap, kFrame);
    }
  }
}

TEST(Speed, TheLearnerWinsOverAWaitingGap) {
  REQUIRE_PACK();
  enum class Then { OtherItem, Pause, LoopOff, PageTurned };
  for (Then then : {Then::OtherItem, Then::Pause, Then::LoopOff, Then::PageTurned}) {
    SCOPED_TRACE(static_cast<int>(then));
    Chart c("1", "2000");
    const double lasts = frameMs(c.end - c.start);
    c.app.tap("**/btnCon1/btn7");
    c.app.wait(lasts + 500);  // in the gap
    ASSERT_EQ(c.starts().size(), 1u);
    switch (then) {
      case Then::OtherItem: c.app.tap("**/btnCon1/btn3"); break;
      case Then::Pause: c.app.tap("btnPause"); break;
      case Then::LoopOff: c.app.loopingOff(); break;
      case Then::PageTurned: c.app.gotoPage(13); break;
    }
    const size_t after = c.starts().size();
    c.app.wait(1600);  // past where the gap would have ended
    // Only what the learner asked for sounds: segment 7 never comes back by itself.
    for (size_t i = after; i < c.starts().size(); ++i) EXPECT_NE(c.starts()[i].offsetMs, frameMs(c.start - 1));
    if (then == Then::OtherItem) {
      EXPECT_EQ(c.t->currentLabel(), "_3");
    }
  }
}

TEST(Speed, AHeadingClipKeepsPaceWithItsSlowedNarration) {
  REQUIRE_PACK();
  // Page 42's board: its narration and the heading clip beside it, over 1.5 s.
  for (const char* speed : {"1", "0.75", "0.5"}) {
    SCOPED_TRACE(speed);
    lt::App app;
    app.gotoPage(42);
    ASSERT_TRUE(app.run(std::string("setting speed ") + speed).is_null());
    rt::Clip* head = app.track("mcHeadSnd");
    ASSERT_NE(head, nullptr);
    app.tap("**/btn_takhtino11");
    ASSERT_EQ(head->currentFrame(), 2);
    app.wait(1500);
    const double s = std::stod(speed);
    EXPECT_NEAR(head->currentFrame() - 2, 36 * s, 1.5);
    // The narration has gone as far into itself as the clip has.
    auto a = app.session().audio().audible();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(a[0].msPlayed, 1500 * s, 1);
    // A speed changed now: the narration finishes at its speed, and the clip with it.
    ASSERT_TRUE(app.run("setting speed 1").is_null());
    app.wait(1000);
    EXPECT_NEAR(head->currentFrame() - 2, 60 * s, 1.5);
  }
}

TEST(Speed, ChangedWhileAStreamSoundsThePlayheadAndTheSoundStayTogether) {
  REQUIRE_PACK();
  Chart c("1");
  c.app.tap("**/btnCon1/btn7");
  c.app.wait(300);
  ASSERT_TRUE(c.app.run("setting speed 0.5").is_null());
  // Started again where the playhead is, slowed.
  EXPECT_EQ(c.starts().size(), 2u);
  EXPECT_DOUBLE_EQ(c.starts().back().offsetMs, frameMs(c.t->currentFrame() - 1));
  EXPECT_EQ(c.starts().back().speed, 0.5);
  c.app.wait(400);
  EXPECT_NEAR(c.streamMs(), frameMs(c.t->currentFrame() - 1), kFrame);
  EXPECT_EQ(c.app.state()["speed"], 0.5);
  EXPECT_FALSE(c.app.run("setting speed 0.6").is_null());  // not a choice: refused, unchanged
  EXPECT_EQ(c.app.state()["speed"], 0.5);
}

}  // namespace
