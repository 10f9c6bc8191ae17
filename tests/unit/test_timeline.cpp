// Timelines: goto by frame and label, reconciliation of children, script order, the tick.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fx::join;
using fx::Rig;

// main has 10 frames; its children are three-frame "kid" clips on overlapping spans:
//   a 1..10, b 1..4, c 3..6, d 5..10
const char* kBook = R"({
  "symbols": {
    "main": {"frames": 10, "labels": {"intro": 3, "Intro": 5, "end": 10}, "actions": {"1": "stop"},
             "placements": [
               {"name": "a", "symbol": "kid"},
               {"name": "b", "symbol": "kid", "from": 1, "to": 4},
               {"name": "c", "symbol": "kid", "from": 3, "to": 6},
               {"name": "d", "symbol": "kid", "from": 5, "to": 10}]},
    "kid": {"frames": 3}
  }
})";

struct Book : Rig {
  Book() : Rig(kBook, {"main", "kid"}) {}
};

TEST(Timeline, BootRunsFrameOneOfTheRootThenOfItsChildren) {
  Book r;
  EXPECT_EQ(join(fx::trace()), "new kid new kid new main main@1 a@1 b@1");
  EXPECT_EQ(r.root().currentFrame(), 1);
  EXPECT_FALSE(r.root().isPlaying());
}

struct GotoCase {
  const char* call;  // "stop" or "play"
  int frame;         // used when label is null
  const char* label;
  int wantFrame;
};

class Goto : public testing::TestWithParam<GotoCase> {};

TEST_P(Goto, MovesToTheFrameOrLabel) {
  const GotoCase& c = GetParam();
  Book r;
  bool play = std::string(c.call) == "play";
  if (c.label)
    play ? r.root().gotoAndPlay(c.label) : r.root().gotoAndStop(c.label);
  else
    play ? r.root().gotoAndPlay(c.frame) : r.root().gotoAndStop(c.frame);
  EXPECT_EQ(r.root().currentFrame(), c.wantFrame);
  EXPECT_EQ(r.root().isPlaying(), play);
}

INSTANTIATE_TEST_SUITE_P(Cases, Goto,
                         testing::Values(GotoCase{"stop", 4, nullptr, 4}, GotoCase{"play", 7, nullptr, 7},
                                         GotoCase{"stop", 10, nullptr, 10}, GotoCase{"stop", 0, "intro", 3},
                                         GotoCase{"stop", 0, "Intro", 5}, GotoCase{"play", 0, "end", 10},
                                         GotoCase{"play", 0, "intro", 3}));

struct NoGotoCase {
  const char* call;
  int frame;
  const char* label;
};

class GotoNowhere : public testing::TestWithParam<NoGotoCase> {};

// A goto to a label the clip lacks (labels are case-sensitive) or to a frame outside the
// timeline changes nothing: not the frame, not the playing state, not the children.
TEST_P(GotoNowhere, ChangesNothing) {
  const NoGotoCase& c = GetParam();
  Book r;
  r.root().gotoAndStop(5);
  r.root().play();
  auto before = fx::childNames(r.root());
  auto* a = r.root().childAt(0);
  fx::trace().clear();
  bool play = std::string(c.call) == "play";
  // Try it both while playing and while stopped.
  for (int round = 0; round < 2; ++round) {
    bool wasPlaying = r.root().isPlaying();
    if (c.label)
      play ? r.root().gotoAndPlay(c.label) : r.root().gotoAndStop(c.label);
    else
      play ? r.root().gotoAndPlay(c.frame) : r.root().gotoAndStop(c.frame);
    EXPECT_EQ(r.root().currentFrame(), 5);
    EXPECT_EQ(r.root().isPlaying(), wasPlaying);
    EXPECT_EQ(fx::childNames(r.root()), before);
    EXPECT_EQ(r.root().childAt(0), a);
    EXPECT_EQ(join(fx::trace()), "");
    r.root().stop();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GotoNowhere,
                         testing::Values(NoGotoCase{"stop", 0, "INTRO"}, NoGotoCase{"play", 0, "intro "},
                                         NoGotoCase{"stop", 0, ""}, NoGotoCase{"play", 0, "missing"},
                                         NoGotoCase{"stop", 0, nullptr}, NoGotoCase{"play", 11, nullptr},
                                         NoGotoCase{"stop", -1, nullptr}, NoGotoCase{"play", 0, nullptr}));

TEST(Timeline, GotoToTheFrameShownRunsNothing) {
  Book r;
  r.root().gotoAndStop(5);
  auto* c = r.root().childAt(1);
  fx::trace().clear();
  r.root().gotoAndStop(5);
  r.root().gotoAndStop("Intro");
  EXPECT_EQ(join(fx::trace()), "");
  r.root().gotoAndPlay(5);  // it only starts the playhead
  EXPECT_EQ(join(fx::trace()), "");
  EXPECT_TRUE(r.root().isPlaying());
  EXPECT_EQ(r.root().childAt(1), c);
}

TEST(Timeline, ReconcilingKeepsSpanningChildrenRemovesEndedCreatesBegun) {
  Book r;
  auto a = r.root().childAt(0)->self();
  auto b = std::weak_ptr<rt::DisplayObject>(r.root().childAt(1)->self());
  // a's own state: a changed property and its own playhead.
  a->x = 77;
  static_cast<rt::Clip&>(*a).gotoAndStop(3);
  fx::trace().clear();

  r.root().gotoAndStop(5);

  EXPECT_EQ(fx::childNames(r.root()), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(r.root().childAt(0), a.get());
  EXPECT_EQ(a->x, 77);
  EXPECT_EQ(static_cast<rt::Clip&>(*a).currentFrame(), 3);
  EXPECT_TRUE(b.expired());
  // Constructors first, then the clip's own script, then frame 1 of each child it created, in
  // placement order, all before the goto returns.
  EXPECT_EQ(join(fx::trace()), "new kid new kid main@5 c@1 d@1");
}

TEST(Timeline, DisplayOrderFollowsPlacementOrderAndCodeChildrenStay) {
  Book r;
  r.root().gotoAndStop(5);  // a c d
  auto code = std::make_shared<rt::Container>();
  code->name = "code";
  r.root().addChildAt(code, 1);  // a code c d
  r.root().gotoAndStop(3);        // b comes back between a and c; d goes
  EXPECT_EQ(fx::childNames(r.root()), (std::vector<std::string>{"a", "b", "code", "c"}));
  r.root().gotoAndStop(8);  // b and c go, d comes back
  auto names = fx::childNames(r.root());
  std::erase(names, "code");
  EXPECT_EQ(names, (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(code->parent(), &r.root());
}

TEST(Timeline, GotoBackIntoASpanMakesAFreshInstance) {
  Book r;
  auto* b1 = r.root().childAt(1);
  b1->x = 5;
  r.root().gotoAndStop(6);
  fx::trace().clear();
  r.root().gotoAndStop(2);
  ASSERT_EQ(r.root().childAt(1)->name, "b");
  EXPECT_EQ(r.root().childAt(1)->x, 0);
  EXPECT_EQ(join(fx::trace()), "new kid main@2 b@1");
}

TEST(Timeline, GotoFromAScriptRunsAtOnce) {
  Book r;
  fx::onFrame() = [](fx::Probe& p, int f) {
    if (p.who() == "main" && f == 5) p.gotoAndStop(8);
  };
  fx::trace().clear();
  r.root().gotoAndStop(5);
  EXPECT_EQ(r.root().currentFrame(), 8);
  // c, made for frame 5, is gone by the time its turn comes: it runs nothing.
  EXPECT_EQ(join(fx::trace()), "new kid new kid main@5 main@8 d@1");
  EXPECT_EQ(fx::childNames(r.root()), (std::vector<std::string>{"a", "d"}));
}

TEST(Timeline, AChildRemovedByAnEarlierScriptIsNotRun) {
  Book r;
  std::shared_ptr<rt::DisplayObject> held;  // still alive, only off the timeline
  fx::onFrame() = [&](fx::Probe& p, int f) {
    if (p.who() == "c" && f == 1) {
      held = r.root().childByName("d")->self();
      held->removeFromParent();
    }
  };
  fx::trace().clear();
  r.root().gotoAndStop(5);
  EXPECT_EQ(join(fx::trace()), "new kid new kid main@5 c@1");
}

// A timeline child of a fresh child: frame 1 of the grandchild runs after the child's own.
TEST(Timeline, FreshChildrenRunTheirOwnFreshChildrenDepthFirst) {
  Rig r(R"({"symbols": {
    "main": {"frames": 2, "actions": {"1": "stop"},
             "placements": [{"name": "p", "symbol": "mid", "from": 2}, {"name": "q", "symbol": "leaf", "from": 2}]},
    "mid": {"placements": [{"name": "g", "symbol": "leaf"}]},
    "leaf": {}
  }})",
        {"main", "mid", "leaf"});
  fx::trace().clear();
  r.root().gotoAndStop(2);
  EXPECT_EQ(join(fx::trace()), "new leaf new mid new leaf main@2 p@1 g@1 q@1");
}

// --- the tick ---

const char* kPlaying = R"({
  "symbols": {
    "main": {"frames": 3, "placements": [{"name": "k", "symbol": "kid"}, {"name": "one", "symbol": "single"}]},
    "kid": {"frames": 4},
    "single": {}
  }
})";

TEST(Tick, APlayingClipAdvancesOneFramePerTickAndWraps) {
  Rig r(kPlaying, {"main", "kid", "single"});
  fx::trace().clear();
  r.ticks(1);
  EXPECT_EQ(join(fx::trace()), "main@2 k@2");
  r.ticks(3);
  // main wraps to frame 1 and runs frame 1's script again; a one-frame clip never runs again.
  EXPECT_EQ(join(fx::trace()), "main@2 k@2 main@3 k@3 main@1 k@4 main@2 k@1");
  EXPECT_EQ(r.root().currentFrame(), 2);
}

TEST(Tick, FramesComeAtTwentyFourPerSecond) {
  Rig r(R"({"symbols": {"main": {"frames": 100}}})");
  r.advanceTo(999'999);
  EXPECT_EQ(r.root().currentFrame(), 24);
  r.advanceTo(1'000'000);
  EXPECT_EQ(r.root().currentFrame(), 25);
  EXPECT_EQ(r.player->ticks(), 24u);
  r.advanceTo(1'000'000 + fx::tickUs(1) - 1);
  EXPECT_EQ(r.root().currentFrame(), 25);
}

TEST(Tick, StopIsNotRecursive) {
  Rig r(kPlaying, {"main", "kid"});
  r.root().stop();
  r.ticks(2);
  EXPECT_EQ(r.root().currentFrame(), 1);
  EXPECT_EQ(r.clip("k").currentFrame(), 3);
}

TEST(Tick, PhasesRunInOrder) {
  Rig r(kPlaying, {"main", "kid"});
  auto& root = r.root();
  root.on(rt::ev::ENTER_FRAME, "e", [&](rt::Event&) {
    fx::note("enter:" + std::to_string(root.currentFrame()) + "/" + std::to_string(r.clip("k").currentFrame()));
  });
  r.player->scheduler().after(root.self(), rt::Micros(fx::tickUs(1)), [] { fx::note("timer"); });
  r.player->tweens().ticker(root.self(), [](rt::Instant) {
    fx::note("tween");
    return false;
  });
  fx::trace().clear();
  r.ticks(1);
  // Playheads (both already moved when ENTER_FRAME is heard), ENTER_FRAME, scripts with parents
  // before children, timers, tweens.
  EXPECT_EQ(join(fx::trace()), "enter:2/2 main@2 k@2 timer tween");
}

// A goto made by an ENTER_FRAME listener runs its own frame's script; the script of the frame
// the tick had entered is not run any more.
TEST(Tick, AGotoFromEnterFrameReplacesTheTicksScript) {
  Rig r(kPlaying, {"main"});
  r.root().on(rt::ev::ENTER_FRAME, "jump", [&](rt::Event&) {
    if (r.root().currentFrame() == 2) r.root().gotoAndStop(3);
  });
  fx::trace().clear();
  r.ticks(2);
  EXPECT_EQ(join(fx::trace()), "main@3");
  EXPECT_EQ(r.root().currentFrame(), 3);
}

// A child that begins on a tick is made on that tick and runs its frame 1 after its parent's
// script; it does not also move on in the tick that made it.
TEST(Tick, AChildThatBeginsOnATickStartsAtFrameOne) {
  Rig r(R"({"symbols": {
    "main": {"frames": 3, "placements": [{"name": "n", "symbol": "kid", "from": 2}]},
    "kid": {"frames": 4}
  }})",
        {"main", "kid"});
  fx::trace().clear();
  r.ticks(1);
  EXPECT_EQ(join(fx::trace()), "new kid main@2 n@1");
  EXPECT_EQ(r.clip("n").currentFrame(), 1);
  r.ticks(1);
  EXPECT_EQ(r.clip("n").currentFrame(), 2);
}

TEST(Tick, StopAndPlayActionsFromTheContent) {
  Rig r(R"({"symbols": {"main": {"frames": 5, "actions": {"3": "stop"}}}})");
  r.ticks(5);
  EXPECT_EQ(r.root().currentFrame(), 3);
  EXPECT_FALSE(r.root().isPlaying());
  r.root().play();
  r.ticks(1);
  EXPECT_EQ(r.root().currentFrame(), 4);
}

// Keys set a child's properties when the parent's playhead enters their frame; between keys the
// child keeps whatever state it has.
TEST(Timeline, KeysApplyOnTheirFrameOnly) {
  Rig r(R"({"symbols": {
    "main": {"frames": 6, "actions": {"1": "stop"},
             "placements": [{"name": "s", "shape": {"w": 10, "h": 10}, "x": 1,
                             "keys": [{"f": 3, "x": 30}, {"f": 5, "alpha": 0.5}]}]}
  }})");
  auto* s = r.root().childAt(0);
  r.root().gotoAndStop(2);
  EXPECT_EQ(s->x, 1);
  r.root().gotoAndStop(3);
  EXPECT_EQ(s->x, 30);
  s->x = 99;
  r.root().gotoAndStop(4);  // no key here: the code's value stays
  EXPECT_EQ(s->x, 99);
  r.root().gotoAndStop(5);  // a key for alpha only
  EXPECT_EQ(s->x, 99);
  EXPECT_EQ(s->alpha, 0.5);
  r.root().gotoAndStop(1);  // back before every key: the timeline's own values
  EXPECT_EQ(s->x, 1);
  EXPECT_EQ(s->alpha, 1);
  r.root().gotoAndStop(6);  // a jump over keys lands on the state they make
  EXPECT_EQ(s->x, 30);
  EXPECT_EQ(s->alpha, 0.5);
}

}  // namespace
