/*
 * Checks the easing curves in rt::ease and the scheduler rt::Tweens, which runs alpha fades and
 * per-update tickers on display objects. Time is simulated: each test passes explicit microsecond
 * instants to update(), so results don't depend on a real clock. Callbacks record what ran in
 * local counters or vectors, and active() then shows whether finished or cancelled items are gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/display_object.h"
#include "runtime/tween.h"

namespace {

using rt::Easing;

struct CurveCase {
  Easing e;
  const char* name;
  // Quadratic ease-out, for example, gives 1 - (1 - 0.5)^2 = 0.75. The two elastic values mirror
  // each other, 1/64 below 0 and 1/64 above 1.
  double mid;  // the curve at t = 0.5
};

const CurveCase kCurves[] = {
    {Easing::Linear, "Linear", 0.5},
    {Easing::Default, "Default", 0.75},  // quadratic ease-out
    {Easing::QuadOut, "QuadOut", 0.75},
    {Easing::ExpoOut, "ExpoOut", 1 - 1.0 / 32},
    {Easing::ElasticIn, "ElasticIn", -0.015625},
    {Easing::ElasticOut, "ElasticOut", 1.015625},
};

class Curve : public testing::TestWithParam<CurveCase> {};

TEST_P(Curve, EndsExactlyAndHasItsShape) {
  const CurveCase& c = GetParam();
  EXPECT_EQ(rt::ease(c.e, 0), 0);
  EXPECT_EQ(rt::ease(c.e, 1), 1);
  // Progress outside 0..1 is clamped, so a late update can't overshoot the end value.
  EXPECT_EQ(rt::ease(c.e, -0.5), 0);
  EXPECT_EQ(rt::ease(c.e, 1.5), 1);
  EXPECT_NEAR(rt::ease(c.e, 0.5), c.mid, 1e-4);
}

// A fade in any curve lands on its end value exactly and reports the end once, even with curves
// whose own arithmetic stops short of 1.
TEST_P(Curve, AlphaFadeLandsOnTargetAndEndsOnce) {
  rt::Tweens tw;
  auto obj = std::make_shared<rt::DisplayObject>();
  // Set before the fade is added, because a fade takes its start time when it is created. This one
  // spans 1'000'000 to 1'200'000 us.
  tw.setStart(rt::atMicros(1'000'000));
  int ends = 0;
  tw.alpha(obj, 0.25, 0.75, std::chrono::milliseconds(200), GetParam().e, [&] { ++ends; });
  EXPECT_EQ(obj->alpha, 0.25);  // at once, before any update

  tw.update(rt::atMicros(1'100'000));
  EXPECT_NEAR(obj->alpha, 0.25 + 0.5 * rt::ease(GetParam().e, 0.5), 1e-9);
  EXPECT_EQ(ends, 0);
  // One microsecond before the end, the callback must still be silent.
  tw.update(rt::atMicros(1'199'999));
  EXPECT_EQ(ends, 0);
  tw.update(rt::atMicros(1'200'000));
  EXPECT_EQ(obj->alpha, 0.75);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(tw.active());
  tw.update(rt::atMicros(1'300'000));
  EXPECT_EQ(ends, 1);
}

// The name becomes part of the test name, so each must be unique and a valid identifier fragment.
INSTANTIATE_TEST_SUITE_P(Easings, Curve, testing::ValuesIn(kCurves),
                         [](const testing::TestParamInfo<CurveCase>& i) { return i.param.name; });

TEST(Ease, ElasticInDipsBelowZeroAndElasticOutRisesAboveOne) {
  double lo = 0, hi = 1;
  for (int i = 1; i < 100; ++i) {
    lo = std::min(lo, rt::ease(Easing::ElasticIn, i / 100.0));
    hi = std::max(hi, rt::ease(Easing::ElasticOut, i / 100.0));
  }
  EXPECT_LT(lo, -0.1);
  EXPECT_GT(hi, 1.1);
}

// The fade starts at 5'000'000 us, so 50 ms later it is halfway. Counted from time zero, it would
// already be over and alpha would be 1.
TEST(Tweens, TweenStartsAtTheLastUpdateTime) {
  rt::Tweens tw;
  auto obj = std::make_shared<rt::DisplayObject>();
  tw.update(rt::atMicros(5'000'000));
  tw.alpha(obj, 0, 1, std::chrono::milliseconds(100), Easing::Linear);
  tw.update(rt::atMicros(5'050'000));
  EXPECT_NEAR(obj->alpha, 0.5, 1e-9);
}

TEST(Tweens, TickerRunsUntilItReturnsFalse) {
  rt::Tweens tw;
  auto owner = std::make_shared<rt::DisplayObject>();
  std::vector<int64_t> seen;
  tw.ticker(owner, [&](rt::Instant now) {
    seen.push_back(rt::sinceStartUs(now));
    // The size is tested after the push, so the third call returns false and updates 4 and 5 add
    // nothing.
    return seen.size() < 3;
  });
  for (int64_t t = 1; t <= 5; ++t) tw.update(rt::atMicros(t));
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_FALSE(tw.active());
}

TEST(Tweens, CancelByIdAndByOwner) {
  rt::Tweens tw;
  auto a = std::make_shared<rt::DisplayObject>();
  auto b = std::make_shared<rt::DisplayObject>();
  int runsA = 0, runsB = 0, runsB2 = 0;
  // The comma operator counts the run, then returns true to keep the ticker alive.
  tw.ticker(a, [&](rt::Instant) { return ++runsA, true; });
  tw.alpha(a, 0, 1, std::chrono::milliseconds(1000), Easing::Linear);
  rt::Tweens::Id b1 = tw.ticker(b, [&](rt::Instant) { return ++runsB, true; });
  tw.ticker(b, [&](rt::Instant) { return ++runsB2, true; });

  tw.cancelOwners({a.get()});
  // Removes one item by id; the other ticker of `b` must survive.
  tw.cancel(b1);
  tw.update(rt::atMicros(500'000));
  EXPECT_EQ(runsA, 0);
  EXPECT_EQ(a->alpha, 0);  // the fade of `a` went with its owner
  EXPECT_EQ(runsB, 0);
  EXPECT_EQ(runsB2, 1);
  tw.cancelOwners({b.get()});
  EXPECT_FALSE(tw.active());
}

TEST(Tweens, ItemsOfAnExpiredOwnerAreDropped) {
  rt::Tweens tw;
  auto obj = std::make_shared<rt::DisplayObject>();
  int runs = 0, ends = 0;
  tw.ticker(obj, [&](rt::Instant) { return ++runs, true; });
  tw.alpha(obj, 0, 1, std::chrono::milliseconds(100), Easing::Linear, [&] { ++ends; });
  // Drops the last reference, so this also proves that the scheduler doesn't keep its owners
  // alive.
  obj.reset();
  // Well past the 100 ms fade, yet its end callback must not fire.
  tw.update(rt::atMicros(1'000'000));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(tw.active());
}

// Items added during an update wait for the next one; items cancelled during an update, the
// running one included, do not run again.
TEST(Tweens, AddingAndCancellingDuringUpdate) {
  rt::Tweens tw;
  auto owner = std::make_shared<rt::DisplayObject>();
  std::vector<std::string> log;
  // Declared before the lambdas, which capture them by reference and read the ids only when
  // update() runs.
  rt::Tweens::Id self = 0, later = 0;
  self = tw.ticker(owner, [&](rt::Instant now) {
    log.push_back("first@" + std::to_string(rt::sinceStartUs(now)));
    tw.ticker(owner, [&](rt::Instant n) { return log.push_back("added@" + std::to_string(rt::sinceStartUs(n))), false; });
    tw.cancel(later);
    // Cancelling itself wins over the `return true` below, which would otherwise keep it running.
    tw.cancel(self);
    return true;
  });
  later = tw.ticker(owner, [&](rt::Instant) { return log.push_back("later"), true; });

  tw.update(rt::atMicros(1));
  tw.update(rt::atMicros(2));
  tw.update(rt::atMicros(3));
  EXPECT_EQ(log, (std::vector<std::string>{"first@1", "added@2"}));
  EXPECT_FALSE(tw.active());
}

// A fade chained from the end of another starts at the time of the update that ended it.
TEST(Tweens, FadeChainedFromOnEnd) {
  rt::Tweens tw;
  auto obj = std::make_shared<rt::DisplayObject>();
  int outEnds = 0;
  // With no start set and no earlier update, this fade runs from time 0 to 100'000 us. The chained
  // one then runs to 200'000, so it is at 1 - 0.5 = 0.5 at 150'000.
  tw.alpha(obj, 0, 1, std::chrono::milliseconds(100), Easing::Linear, [&] {
    tw.alpha(obj, 1, 0, std::chrono::milliseconds(100), Easing::Linear, [&] { ++outEnds; });
  });
  tw.update(rt::atMicros(100'000));
  EXPECT_EQ(obj->alpha, 1);
  tw.update(rt::atMicros(150'000));
  EXPECT_NEAR(obj->alpha, 0.5, 1e-9);
  tw.update(rt::atMicros(200'000));
  EXPECT_EQ(obj->alpha, 0);
  EXPECT_EQ(outEnds, 1);
  EXPECT_FALSE(tw.active());
}

}  // namespace
