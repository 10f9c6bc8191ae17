// Events: keyed listeners, bubbling, cancel, pointer input, tap versus click, hit testing.
#include <gtest/gtest.h>

#include "fixture.h"
#include "runtime/shape.h"

namespace {

using fx::join;
using fx::note;
using fx::Rig;

// On the 750 × 1334 stage: a button at (0,0) with a square and an inner clip, two boxes beside
// it, and a clip masked by a shape that covers only its left half.
const char* kBoard = R"({
  "symbols": {
    "main": {"placements": [
      {"name": "btn", "symbol": "button"},
      {"name": "box", "symbol": "box", "x": 200},
      {"name": "box2", "symbol": "box", "x": 400},
      {"name": "m", "shape": {"w": 50, "h": 100}, "x": 600},
      {"name": "masked", "symbol": "box", "x": 600, "mask": "m"}]},
    "button": {"kind": "button", "frames": 2, "placements": [
      {"shape": {"w": 100, "h": 100}},
      {"name": "inner", "symbol": "box", "x": 50, "y": 50, "sx": 0.5, "sy": 0.5}]},
    "box": {"placements": [{"name": "sq", "shape": {"w": 100, "h": 100}}]}
  }
})";

// Rig's constructor clears the shared trace and boots a new player, so each test makes its own
// Board and reads only its own notes. Tests compare the trace as one line of words, which checks
// order and absence as well as presence.
struct Board : Rig {
  Board() : Rig(kBoard) {}
  // Notes "NAME:TYPE" for each event that reaches `o` (target and bubbling alike).
  void listen(rt::DisplayObject& o, const std::string& name, const std::vector<std::string>& types) {
    // One key serves all the types, as type and key together identify a listener.
    for (auto& t : types)
      o.on(t, "trace", [name](rt::Event& e) { note(name + ":" + e.type()); });
  }
};

const std::vector<std::string> kPointer = {rt::ev::POINTER_DOWN, rt::ev::POINTER_MOVE, rt::ev::POINTER_UP,
                                           rt::ev::TAP, rt::ev::CLICK};

TEST(Listeners, AreKeyedAndRemovedByKey) {
  Board r;
  auto& box = *r.at("box");
  int first = 0, second = 0, anon = 0;
  // on() tells whether the listener was added. The refused one would raise `second` if it had
  // replaced the first.
  EXPECT_TRUE(box.on("x", "k", [&](rt::Event&) { ++first; }));
  EXPECT_FALSE(box.on("x", "k", [&](rt::Event&) { ++second; }));  // the same key again: nothing
  EXPECT_TRUE(box.on("y", "k", [&](rt::Event&) { ++second; }));   // another type is another key
  EXPECT_TRUE(box.on("x", "", [&](rt::Event&) { ++anon; }));
  EXPECT_TRUE(box.on("x", "", [&](rt::Event&) { ++anon; }));      // empty keys are all distinct
  rt::Event e("x");
  box.dispatch(e);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(anon, 2);
  EXPECT_TRUE(box.off("x", "k"));
  EXPECT_FALSE(box.off("x", "k"));
  // off() took only the pair x and k; the same key under y stays.
  EXPECT_TRUE(box.has("y", "k"));
  rt::Event e2("x");
  box.dispatch(e2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(anon, 4);
}

TEST(Listeners, RunInTheOrderAdded) {
  Board r;
  auto& box = *r.at("box");
  // The keys are out of sorted order, so a store that ran listeners by key would give 1 2 3.
  for (auto k : {"3", "1", "2"}) box.on("x", k, [k](rt::Event&) { note(k); });
  rt::Event e("x");
  box.dispatch(e);
  EXPECT_EQ(join(fx::trace()), "3 1 2");
}

TEST(Listeners, RemovedDuringDispatchStillHearsAddedWaits) {
  Board r;
  auto& box = *r.at("box");
  // dispatch() works through the listeners present when it started: b still runs after a has
  // removed it, and c, added meanwhile, waits for the next event.
  box.on("x", "a", [&](rt::Event&) {
    note("a");
    box.off("x", "b");
    box.on("x", "c", [](rt::Event&) { note("c"); });
  });
  box.on("x", "b", [](rt::Event&) { note("b"); });
  rt::Event e("x");
  box.dispatch(e);
  EXPECT_EQ(join(fx::trace()), "a b");
  fx::trace().clear();
  rt::Event e2("x");
  // a runs again and adds c again, but the key is taken, so c is noted once.
  box.dispatch(e2);
  EXPECT_EQ(join(fx::trace()), "a c");
}

// In `want` a star marks the object that is the target itself, and a quote mark the second
// listener of an object: "sq* sq'" is both listeners of the square.
struct BubbleCase {
  bool bubbles;
  const char* stopAt;  // where a listener calls stopPropagation, "" for nowhere
  const char* want;
};

class Bubbling : public testing::TestWithParam<BubbleCase> {};

// stage > main > box > sq: an event sent to the square goes up its ancestors when it bubbles;
// stopPropagation lets the other listeners of the same object run, then stops.
TEST_P(Bubbling, TargetThenAncestors) {
  const BubbleCase& c = GetParam();
  Board r;
  auto& sq = *r.at("box/sq");
  std::vector<std::pair<std::string, rt::DisplayObject*>> chain = {
      {"sq", &sq}, {"box", r.at("box")}, {"main", &r.root()}, {"stage", &r.stage()}};
  for (auto& [name, o] : chain) {
    // Copied because a lambda could not capture a structured binding before C++20. An empty stopAt
    // matches no name, so nothing stops.
    std::string n = name;
    bool stop = n == c.stopAt;
    o->on("x", "1", [n, stop, &sq](rt::Event& e) {
      EXPECT_EQ(e.target(), &sq);
      note(n + (e.currentTarget() == e.target() ? "*" : ""));
      // Stopped in the first listener of the object, so the second one's note proves that the
      // event still finishes the current object.
      if (stop) e.stopPropagation();
    });
    o->on("x", "2", [n](rt::Event&) { note(n + "'"); });
  }
  rt::Event e("x", c.bubbles);
  sq.dispatch(e);
  EXPECT_EQ(join(fx::trace()), c.want);
  // currentTarget has a meaning only while listeners run; dispatch() leaves it null at the end.
  EXPECT_EQ(e.currentTarget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Bubbling,
                         testing::Values(BubbleCase{true, "", "sq* sq' box box' main main' stage stage'"},
                                         BubbleCase{false, "", "sq* sq'"},
                                         BubbleCase{true, "sq", "sq* sq'"},
                                         BubbleCase{true, "box", "sq* sq' box box'"},
                                         BubbleCase{true, "stage", "sq* sq' box box' main main' stage stage'"}));

TEST(Events, PreventDefaultOnlyWhenCancelable) {
  rt::Event plain("x", true, false);
  plain.preventDefault();
  EXPECT_FALSE(plain.defaultPrevented());
  rt::Event cancelable("x", true, true);
  cancelable.preventDefault();
  EXPECT_TRUE(cancelable.defaultPrevented());
}

TEST(Keys, BackExitsUnlessAListenerCancelsIt) {
  {
    Board r;
    // keyDown() returns true when no listener cancelled the key. Menu passes uncancelled but does
    // not ask for an exit; Back does.
    EXPECT_TRUE(r.player->keyDown(rt::Key::Menu));
    EXPECT_FALSE(r.player->exitRequested());
    EXPECT_TRUE(r.player->keyDown(rt::Key::Back));
    EXPECT_TRUE(r.player->exitRequested());
  }
  {
    Board r;
    r.player->keys().on(rt::ev::KEY_DOWN, "back", [](rt::Event& e) {
      if (static_cast<rt::KeyEvent&>(e).key == rt::Key::Back) e.preventDefault();
    });
    EXPECT_FALSE(r.player->keyDown(rt::Key::Back));
    EXPECT_FALSE(r.player->exitRequested());
  }
}

TEST(Keys, AListenerOwnedByAPageGoesWithIt) {
  Board r;
  auto box = r.at("box")->self();
  bool heard = false;
  // The last argument, box, owns the listener: when box leaves the stage the listener ends without
  // a call to off(), so Back keeps its default again.
  r.player->keys().on(rt::ev::KEY_DOWN, "page", [&](rt::Event& e) {
    heard = true;
    e.preventDefault();
  }, box);
  box->removeFromParent();
  EXPECT_TRUE(r.player->keyDown(rt::Key::Back));
  EXPECT_FALSE(heard);
  EXPECT_TRUE(r.player->exitRequested());
}

TEST(Pointer, DownMoveUpReachTheHitObjectAndTheStage) {
  Board r;
  r.listen(*r.at("box"), "box", kPointer);
  r.listen(*r.at("box2"), "box2", kPointer);
  r.listen(r.stage(), "stage", {rt::ev::POINTER_DOWN, rt::ev::POINTER_MOVE, rt::ev::POINTER_UP});
  // Runs after the traced listener, being added later, and the target is still box although the
  // stage is the one listening.
  r.stage().on(rt::ev::POINTER_DOWN, "where", [](rt::Event& e) {
    auto& p = static_cast<rt::PointerEvent&>(e);
    note("at " + std::to_string(int(p.stageX)) + "," + std::to_string(int(p.stageY)) + " " + e.target()->name);
  });
  // box spans x 200 to 300 and box2 400 to 500. A move or release goes to what lies under the
  // pointer then, not to the object pressed, so box hears neither here.
  r.player->pointerDown(250, 50);
  r.player->pointerMove(450, 50);
  r.player->pointerMove(300, 1000);  // nothing there but the stage
  r.player->pointerUp(450, 50);
  EXPECT_EQ(join(fx::trace()),
            "box:pointerDown stage:pointerDown at 250,50 box box2:pointerMove stage:pointerMove stage:pointerMove "
            "box2:pointerUp stage:pointerUp");
}

struct TapCase {
  double downX, downY, upX, upY;
  const char* want;
};

class Tap : public testing::TestWithParam<TapCase> {};

// TAP then CLICK when down and up fall on the same object, neither when they do not.
TEST_P(Tap, OnlyWhenDownAndUpFallOnTheSameObject) {
  const TapCase& c = GetParam();
  Board r;
  r.listen(*r.at("btn"), "btn", kPointer);
  r.listen(*r.at("box"), "box", kPointer);
  r.listen(*r.at("box2"), "box2", kPointer);
  r.player->pointerDown(c.downX, c.downY);
  r.player->pointerUp(c.upX, c.upY);
  EXPECT_EQ(join(fx::trace()), c.want);
}

// At y 500 there is only the stage, below the boxes. The button's inner clip is scaled by half
// from (50,50), so it covers 50 to 100 and takes (80,80).
INSTANTIATE_TEST_SUITE_P(
    Cases, Tap,
    testing::Values(TapCase{250, 50, 260, 60, "box:pointerDown box:pointerUp box:tap box:click"},
                    TapCase{250, 50, 450, 50, "box:pointerDown box2:pointerUp"},
                    TapCase{250, 50, 250, 500, "box:pointerDown"},
                    TapCase{250, 500, 250, 50, "box:pointerUp"},
                    // the button's square, then its inner clip: the button is the target of both
                    TapCase{10, 10, 80, 80, "btn:pointerDown btn:pointerUp btn:tap btn:click"}));

TEST(Pointer, PressesAreTrackedPerPointer) {
  Board r;
  r.listen(*r.at("box"), "box", {rt::ev::TAP});
  // With one press kept for all pointers, the second down would replace the first and pointer 1
  // could not tap.
  r.player->pointerDown(250, 50, 1);
  r.player->pointerDown(450, 50, 2);
  r.player->pointerUp(250, 50, 2);  // pointer 2 went down on box2
  r.player->pointerUp(250, 50, 1);
  EXPECT_EQ(join(fx::trace()), "box:tap");
}

TEST(Pointer, NoClickWhenTheTapRemovesTheTarget) {
  Board r;
  auto& box = *r.at("box");
  // box leaves the stage in its tap listener, which runs between tap and click, so the click is
  // not sent.
  box.on(rt::ev::TAP, "t", [&](rt::Event&) {
    note("tap");
    box.removeFromParent();
  });
  box.on(rt::ev::CLICK, "c", [](rt::Event&) { note("click"); });
  r.player->pointerDown(250, 50);
  r.player->pointerUp(250, 50);
  EXPECT_EQ(join(fx::trace()), "tap");
}

TEST(Pointer, AStageListenerOwnedByAnObjectDiesWhenItLeaves) {
  Board r;
  auto box = r.at("box")->self();
  auto sq = r.at("box/sq")->self();
  r.stage().on(rt::ev::POINTER_DOWN, "box", [](rt::Event&) { note("box's"); }, box);
  r.stage().on(rt::ev::POINTER_DOWN, "sq", [](rt::Event&) { note("sq's"); }, sq);
  r.stage().on(rt::ev::POINTER_DOWN, "stage", [](rt::Event&) { note("stage's"); });
  // Only the stage is hit here: the owners of the listeners need not be under the pointer.
  r.player->pointerDown(300, 1000);
  EXPECT_EQ(join(fx::trace()), "box's sq's stage's");
  fx::trace().clear();
  box->removeFromParent();  // takes sq with it
  r.player->pointerDown(300, 1000);
  EXPECT_EQ(join(fx::trace()), "stage's");
  EXPECT_FALSE(r.stage().has(rt::ev::POINTER_DOWN, "box"));
  EXPECT_FALSE(r.stage().has(rt::ev::POINTER_DOWN, "sq"));
}

TEST(Listeners, ATargetOutsideTheTreeMayGoBeforeTheOwnersOfItsListeners) {
  // A target that is no display object (a group of controls) with a listener owned by an
  // object on the stage, destroyed first: the owner leaving later must not reach it.
  Board r;
  auto box = r.at("box")->self();
  auto group = std::make_unique<rt::EventTarget>();
  group->on(rt::ev::CLICK, "k", [](rt::Event&) {}, box);
  group.reset();
  box->removeFromParent();
  // Reaching this line is the check; touching the destroyed group would be undefined behaviour,
  // which a memory checker can report.
  SUCCEED();
}

// --- hit testing ---

struct HitCase {
  const char* name;
  std::function<void(rt::Container& cover, rt::Shape& sq)> setup;
  const char* want;  // instance name of the target, "" for none (the stage)
};

class Hit : public testing::TestWithParam<HitCase> {};

// A cover clip with a square is laid over the left box by code; what does (250, 50) hit?
TEST_P(Hit, HonoursVisibilityMouseFlagsAndMasks) {
  const HitCase& c = GetParam();
  Board r;
  // cover is laid exactly over box, from x 200 to 300, and added last, so it lies on top. A case
  // that lets the point through ends at box.
  auto cover = std::make_shared<rt::Clip>();
  cover->name = "cover";
  cover->x = 200;
  auto sq = std::make_shared<rt::Shape>();
  sq->w = sq->h = 100;
  cover->addChild(sq);
  r.root().addChild(cover);
  c.setup(*cover, *sq);
  auto* hit = r.player->hitTest({250, 50});
  // The target is the clip around the shape, not the unnamed shape itself, so names are enough to
  // tell the results apart.
  EXPECT_EQ(hit ? hit->name : "", c.want) << c.name;
}

// Turning off mouse children still hits the cover, since the clip itself answers for its area.
// Turning off its own mouse flag lets the point fall through to box, though its square is still
// enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hit,
    testing::Values(
        HitCase{"cover", [](rt::Container&, rt::Shape&) {}, "cover"},
        HitCase{"cover hidden", [](rt::Container& c, rt::Shape&) { c.visible = false; }, "box"},
        HitCase{"square hidden", [](rt::Container&, rt::Shape& s) { s.visible = false; }, "box"},
        HitCase{"square not mouse-enabled", [](rt::Container&, rt::Shape& s) { s.mouseEnabled = false; }, "box"},
        HitCase{"cover not mouse-enabled", [](rt::Container& c, rt::Shape&) { c.mouseEnabled = false; }, "box"},
        HitCase{"cover without mouse children", [](rt::Container& c, rt::Shape&) { c.mouseChildren = false; },
                "cover"},
        HitCase{"cover masked away",
                [](rt::Container& c, rt::Shape&) {
                  // 10 by 10 at the origin of main, so it leaves out (250,50) and clips the cover
                  // there.
                  auto m = std::make_shared<rt::Shape>();
                  m->w = m->h = 10;
                  c.parent()->addChild(m);
                  c.mask = m;
                },
                "box"}));

TEST(Hit, MasksClipTheMaskedObjectAndAreNotHitThemselves) {
  Board r;
  // The mask covers x 600 to 650 and the masked clip 600 to 700: 620 is in both, 680 only in the
  // clip.
  auto* left = r.player->hitTest({620, 50});
  auto* right = r.player->hitTest({680, 50});
  EXPECT_EQ(left ? left->name : "", "masked");
  EXPECT_EQ(right ? right->name : "", "");
}

TEST(Hit, AButtonIsTheTargetForItsChildren) {
  Board r;
  auto* sq = r.player->hitTest({10, 10});
  auto* inner = r.player->hitTest({80, 80});
  EXPECT_EQ(sq, r.at("btn"));
  EXPECT_EQ(inner, r.at("btn"));
  EXPECT_EQ(r.player->hitTest({-1, 10}), nullptr);  // off the stage
}

TEST(Hit, APlacementWithMouseOffIsNotHit) {
  Rig r(R"({"symbols": {
    "main": {"placements": [{"name": "under", "symbol": "box"}, {"name": "over", "symbol": "box", "mouse": false},
                            {"name": "label", "text": {"text": "x", "w": 100, "h": 100}, "mouse": false}]},
    "box": {"placements": [{"shape": {"w": 100, "h": 100}}]}
  }})");
  // over and label both cover the point above under and have the mouse off, so the hit has to pass
  // through a clip and a text field.
  auto* hit = r.player->hitTest({50, 50});
  EXPECT_EQ(hit ? hit->name : "", "under");
}

}  // namespace
