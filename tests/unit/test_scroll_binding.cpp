// The scroll binding: a press on the content drags it, a release anywhere throws it, and its
// listeners and ticker go with their owner.
#include <gtest/gtest.h>

#include "fixture.h"
#include "runtime/scroll_binding.h"

namespace {

using fx::Rig;

// A list of 3000 units under a holder, on a view of 1000: it rests between 0 and -2000.
const char* kList = R"({
  "symbols": {
    "main": {"placements": [{"name": "holder", "symbol": "holder"}]},
    "holder": {"placements": [{"name": "list", "symbol": "list"}]},
    "list": {"placements": [{"shape": {"w": 300, "h": 3000}}]}
  }
})";

struct ListRig : Rig {
  ListRig() : Rig(kList) {
    rt::ScrollerSettings s;
    s.viewH = 1000;
    binding = std::make_unique<rt::ScrollBinding>(s);
  }
  rt::DisplayObject& list() { return *at("holder/list"); }
  std::shared_ptr<rt::DisplayObject> holder() { return at("holder")->self(); }
  void drag(double y0, double y1, double x = 100) {
    player->pointerDown(x, y0);
    for (int i = 1; i <= 10; ++i) {
      advanceBy(10 * fx::kMs);
      player->pointerMove(x, y0 + (y1 - y0) * i / 10);
    }
  }
  std::unique_ptr<rt::ScrollBinding> binding;
};

TEST(ScrollBinding, DragsTheContentAndAReleaseAnywhereEndsTheDrag) {
  ListRig r;
  r.binding->attach(r.list().self(), r.holder(), 3000);
  r.drag(900, 400);
  EXPECT_TRUE(r.binding->dragging());
  EXPECT_LT(r.list().y, -400);
  // Released beside the content: the drag ends all the same.
  r.player->pointerUp(700, 1330);
  EXPECT_FALSE(r.binding->dragging());
  // Dragged past the top end: it springs back over the next ticks.
  r.drag(200, 900);
  r.player->pointerUp(100, 900);
  EXPECT_GT(r.list().y, 0);
  r.advanceBy(1000 * fx::kMs);
  EXPECT_DOUBLE_EQ(r.list().y, 0);
  EXPECT_FALSE(r.binding->scroller().animating());
}

TEST(ScrollBinding, GoesWithItsOwner) {
  ListRig r;
  r.binding->attach(r.list().self(), r.holder(), 3000);
  ASSERT_TRUE(r.stage().hasAny(rt::ev::POINTER_UP));
  auto keep = r.holder();
  r.root().removeChild(keep.get());
  EXPECT_FALSE(r.stage().hasAny(rt::ev::POINTER_UP)) << "the release listener left with its owner";
}

TEST(ScrollBinding, AttachingAgainForgetsTheDragAndAddsNoSecondRelease) {
  ListRig r;
  r.binding->attach(r.list().self(), r.holder(), 3000);
  r.drag(900, 600);
  ASSERT_TRUE(r.binding->dragging());
  r.binding->attach(r.list().self(), r.holder(), 3000);
  EXPECT_FALSE(r.binding->dragging());
  // One binding, one release listener on the stage: its destruction leaves none.
  r.binding.reset();
  EXPECT_FALSE(r.stage().hasAny(rt::ev::POINTER_UP));
}

}  // namespace
