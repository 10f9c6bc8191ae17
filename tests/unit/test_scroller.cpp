#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runtime/display_object.h"
#include "runtime/scroller.h"

namespace {

using rt::KineticScroller;
using rt::Point;
using rt::ScrollerSettings;
using Orientation = ScrollerSettings::Orientation;

constexpr rt::Micros kMs{1000};

// A vertical list of 3000 units in a view of 1000, standing at y = 200: it rests between
// 0 and -2000.
class ScrollerTest : public testing::Test {
 protected:
  void SetUp() override {
    content->y = 200;
    content->x = 30;
    s.viewH = 1000;
    s.viewW = 600;
    s.easing = rt::Easing::Linear;  // spring-backs and set moves are easy to check mid-way
    s.durationMs = 500;
  }
  void give(double length = 3000) {
    sc.setSettings(s);
    sc.setContent(content, length, now);
  }
  void press(double y) {
    fingerY = y;
    sc.begin({100, y}, now);
  }
  // Moves the finger to y in 10 ms steps of `step` units; it stays down.
  void moveTo(double y, double step = 10) {
    const double dir = y > fingerY ? 1 : -1;
    while (dir * (y - fingerY) > 0) {
      fingerY = dir * (y - fingerY) > step ? fingerY + dir * step : y;
      now += 10 * kMs;
      sc.follow({100, fingerY}, now);
    }
  }
  void drag(double y0, double y1, double step = 10) {
    press(y0);
    moveTo(y1, step);
  }
  // Runs updates at 60 Hz until the scroller is still.
  void settle() {
    const rt::Instant start = now;
    for (int n = 1; sc.animating() && n < 100'000; ++n) {
      now = start + n * 1000 * kMs / 60;
      sc.update(now);
    }
  }
  double contentY() const { return content->y - 200; }

  std::shared_ptr<rt::DisplayObject> content = std::make_shared<rt::DisplayObject>();
  ScrollerSettings s;
  KineticScroller sc;
  rt::Instant now = rt::atMicros(1'000'000);
  double fingerY = 0;
};

struct BoundsCase {
  double length;
  double minPos;
};

class ScrollerBounds : public ScrollerTest, public testing::WithParamInterface<BoundsCase> {};

// Dragged far either way and let go, the content comes to rest at an end.
TEST_P(ScrollerBounds, RestsWithinTheBounds) {
  give(GetParam().length);
  EXPECT_EQ(sc.minPos(), GetParam().minPos);
  EXPECT_EQ(sc.maxPos(), 0);

  drag(100, 5000, 50);
  sc.release(now + 100 * kMs);
  settle();
  EXPECT_EQ(sc.position(), 0);
  EXPECT_EQ(contentY(), 0);

  drag(5000, -5000, 50);
  sc.release(now + 100 * kMs);
  settle();
  EXPECT_EQ(sc.position(), GetParam().minPos);
  EXPECT_EQ(contentY(), GetParam().minPos);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ScrollerBounds,
                         testing::Values(BoundsCase{3000, -2000}, BoundsCase{500, 0}, BoundsCase{1000, 0}));

TEST_F(ScrollerTest, FollowsOnlyPastTheHoldAreaAndWithoutAJump) {
  give();
  sc.begin({100, 500}, now);
  EXPECT_TRUE(sc.dragging());
  sc.follow({300, 491}, now += 10 * kMs);  // 9 along the axis, 200 across it
  EXPECT_EQ(sc.position(), 0);
  sc.follow({100, 509}, now += 10 * kMs);
  EXPECT_EQ(sc.position(), 0);
  sc.follow({100, 490}, now += 10 * kMs);  // 10: following starts here
  EXPECT_EQ(sc.position(), 0);
  sc.follow({400, 440}, now += 10 * kMs);
  EXPECT_EQ(sc.position(), -50);
  EXPECT_EQ(content->y, 150);
  EXPECT_EQ(content->x, 30);  // across the axis nothing moves
}

struct OverCase {
  const char* name;
  double startPercent;  // where the content stands before the drag
  double dragBy;        // finger travel; 200 of it lies beyond the end
  double stretched;     // position while held
  double end;
};

class ScrollerOverdrag : public ScrollerTest, public testing::WithParamInterface<OverCase> {};

// Beyond an end the content follows at half travel, and let go it springs back to the end over
// the duration with the easing.
TEST_P(ScrollerOverdrag, HalfTravelThenSpringBack) {
  const OverCase& c = GetParam();
  s.startPercent = c.startPercent;
  give();
  settle();
  ASSERT_EQ(sc.position(), c.end);

  drag(500, 500 + c.dragBy + (c.dragBy > 0 ? 10 : -10));  // the hold area is not part of the travel
  EXPECT_DOUBLE_EQ(sc.position(), c.stretched);

  now += 100 * kMs;
  sc.release(now);
  EXPECT_FALSE(sc.dragging());
  EXPECT_TRUE(sc.animating());
  sc.update(now + 250 * kMs);
  EXPECT_DOUBLE_EQ(sc.position(), (c.stretched + c.end) / 2);  // linear easing, half way
  sc.update(now + 500 * kMs);
  EXPECT_FALSE(sc.animating());
  EXPECT_EQ(sc.position(), c.end);
  EXPECT_EQ(contentY(), c.end);
}

INSTANTIATE_TEST_SUITE_P(Ends, ScrollerOverdrag,
                         testing::Values(OverCase{"Top", 0, 200, 100, 0},
                                         OverCase{"Bottom", 100, -200, -2100, -2000}),
                         [](const testing::TestParamInfo<OverCase>& i) { return i.param.name; });

TEST_F(ScrollerTest, StickAtEndsStopsThereAndTurnsBackAtOnce) {
  s.stickAtEnds = true;
  give();
  drag(500, 710);
  EXPECT_EQ(sc.position(), 0);
  moveTo(660);  // turning back moves the content at once
  EXPECT_EQ(sc.position(), -50);
  moveTo(-5000, 50);
  EXPECT_EQ(sc.position(), -2000);
  sc.release(now + 100 * kMs);
  EXPECT_FALSE(sc.animating());
  EXPECT_EQ(sc.position(), -2000);
}

// Moved at 1 unit/ms and let go at once, the content goes on at that speed, slows down and
// settles inside the bounds; the speed is the one of the last 100 ms only.
TEST_F(ScrollerTest, ThrowGoesOnWithTheLastSpeed) {
  give();
  sc.begin({100, 900}, now);
  for (int i = 1; i <= 10; ++i) sc.follow({100, 900 - 30.0 * i}, now += 10 * kMs);  // 3 units/ms
  for (int i = 1; i <= 10; ++i) sc.follow({100, 600 - 10.0 * i}, now += 10 * kMs);  // then 1 unit/ms
  const double released = sc.position();
  ASSERT_DOUBLE_EQ(released, -370);
  sc.release(now);
  ASSERT_TRUE(sc.animating());

  sc.update(now + 16 * kMs);
  const double v = (released - sc.position()) / 16;
  EXPECT_NEAR(v, 1.0, 0.25);  // carries on at the finger's speed, not the earlier 3

  settle();
  EXPECT_LT(sc.position(), released - 100);
  EXPECT_GE(sc.position(), sc.minPos());
  EXPECT_LE(sc.position(), 0);
}

TEST_F(ScrollerTest, PressCatchesAThrow) {
  give();
  drag(900, 500, 20);
  sc.release(now);
  sc.update(now += 50 * kMs);
  const double caught = sc.position();
  sc.begin({100, 300}, now);
  EXPECT_FALSE(sc.animating());
  sc.update(now += 50 * kMs);
  EXPECT_EQ(sc.position(), caught);
  sc.release(now += 1 * kMs);  // a tap: nothing more
  EXPECT_FALSE(sc.animating());
  EXPECT_EQ(sc.position(), caught);
}

struct PauseCase {
  int64_t pauseMs;
  bool throws;
};

class ScrollerPause : public ScrollerTest, public testing::WithParamInterface<PauseCase> {};

TEST_P(ScrollerPause, PauseBeforeReleaseForgetsTheSpeed) {
  give();
  drag(900, 500, 20);
  const double held = sc.position();
  sc.release(now + GetParam().pauseMs * kMs);
  EXPECT_EQ(sc.animating(), GetParam().throws);
  settle();
  EXPECT_EQ(sc.position() != held, GetParam().throws);
}

INSTANTIATE_TEST_SUITE_P(Pauses, ScrollerPause,
                         testing::Values(PauseCase{0, true}, PauseCase{39, true}, PauseCase{40, false},
                                         PauseCase{300, false}));

struct ThrowCase {
  const char* name;
  double y0, y1, step;  // finger path, `step` units per 10 ms
};

class ScrollerRate : public ScrollerTest, public testing::WithParamInterface<ThrowCase> {
 protected:
  // Throws from a fresh scroller and returns the rest position with updates from `steps`.
  double restWith(const std::vector<double>& stepsMs) {
    sc = KineticScroller{};
    content->y = 200;
    now = rt::atMicros(1'000'000);
    give();
    drag(GetParam().y0, GetParam().y1, GetParam().step);
    sc.release(now);
    EXPECT_TRUE(sc.animating());
    size_t i = 0;
    for (int n = 0; sc.animating() && n < 100'000; ++n) {
      now += rt::toMicros(rt::Millis(stepsMs[i++ % stepsMs.size()]));
      sc.update(now);
    }
    return sc.position();
  }
};

TEST_P(ScrollerRate, RestDoesNotDependOnTheUpdateRate) {
  const double at60 = restWith({1000.0 / 60});
  const double at120 = restWith({1000.0 / 120});
  const double jittery = restWith({3, 31, 7, 16.7, 1, 45, 12, 0.5, 22});
  EXPECT_NEAR(at120, at60, 1);
  EXPECT_NEAR(jittery, at60, 1);
  EXPECT_GE(at60, -2000);
  EXPECT_LE(at60, 0);
}

INSTANTIATE_TEST_SUITE_P(Throws, ScrollerRate,
                         testing::Values(ThrowCase{"Short", 900, 600, 15}, ThrowCase{"PastTheEnd", 900, 100, 80}),
                         [](const testing::TestParamInfo<ThrowCase>& i) { return i.param.name; });

TEST_F(ScrollerTest, ThrowPastAnEndSettlesAtTheEnd) {
  give();
  drag(900, 100, 80);  // 8 units/ms
  sc.release(now);
  settle();
  EXPECT_EQ(sc.position(), -2000);
}

TEST_F(ScrollerTest, HorizontalUsesXAndTheViewWidth) {
  s.orientation = Orientation::Horizontal;
  give(1600);
  EXPECT_EQ(sc.minPos(), -1000);
  sc.begin({500, 100}, now);
  sc.follow({500, 400}, now += 10 * kMs);  // along y: ignored
  EXPECT_EQ(sc.position(), 0);
  sc.follow({490, 400}, now += 10 * kMs);
  sc.follow({290, 100}, now += 10 * kMs);
  EXPECT_EQ(sc.position(), -200);
  EXPECT_EQ(content->x, 30 - 200);
  EXPECT_EQ(content->y, 200);
}

struct StartCase {
  double percent;
  double length;
  double target;
  bool moves;
};

class ScrollerStart : public ScrollerTest, public testing::WithParamInterface<StartCase> {};

TEST_P(ScrollerStart, StartPositionIsReachedOverTheDuration) {
  const StartCase& c = GetParam();
  s.startPercent = c.percent;
  give(c.length);
  EXPECT_EQ(sc.animating(), c.moves);
  EXPECT_EQ(content->y, 200);  // nothing jumps
  if (c.moves) {
    sc.update(now + 250 * kMs);
    EXPECT_DOUBLE_EQ(sc.position(), c.target / 2);
  }
  sc.update(now + 500 * kMs);
  EXPECT_FALSE(sc.animating());
  EXPECT_EQ(sc.position(), c.target);
  EXPECT_EQ(contentY(), c.target);
}

INSTANTIATE_TEST_SUITE_P(Percents, ScrollerStart,
                         testing::Values(StartCase{0, 3000, 0, false}, StartCase{50, 3000, -1000, true},
                                         StartCase{100, 3000, -2000, true}, StartCase{50, 800, 0, false}));

}  // namespace
