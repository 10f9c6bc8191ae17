// The scheduler: due order, ties, repeating timers, owners, and time between frames.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fx::join;
using fx::kMs;
using fx::note;
using fx::Rig;

const char* kStill = R"({"symbols": {"main": {"placements": [{"name": "page", "symbol": "page"}]},
                                      "page": {"placements": [{"name": "part", "symbol": "part"}]},
                                      "part": {}}})";

std::string stamp(Rig& r, const std::string& what) { return what + "@" + std::to_string(r.nowUs() / kMs); }

TEST(Scheduler, RunsInDueOrderTiesInCreationOrder) {
  Rig r(kStill);
  auto& s = r.player->scheduler();
  auto root = r.root().self();
  s.after(root, std::chrono::milliseconds(30), [&] { note(stamp(r, "c")); });
  s.after(root, std::chrono::milliseconds(10), [&] { note(stamp(r, "a1")); });
  s.every(root, std::chrono::milliseconds(10), [&] { note(stamp(r, "e")); });
  s.after(root, std::chrono::milliseconds(10), [&] { note(stamp(r, "a2")); });
  s.after(nullptr, std::chrono::milliseconds(20), [&] { note(stamp(r, "b")); });
  r.advanceTo(30 * kMs);
  EXPECT_EQ(join(fx::trace()), "a1@10 e@10 a2@10 e@20 b@20 c@30 e@30");
}

TEST(Scheduler, TimersMadeByATimerRunWhenDueInTheSameAdvance) {
  Rig r(kStill);
  auto& s = r.player->scheduler();
  s.after(nullptr, std::chrono::milliseconds(10), [&] {
    note(stamp(r, "first"));
    s.after(nullptr, rt::Micros(0), [&] { note(stamp(r, "now")); });
    s.after(nullptr, std::chrono::milliseconds(5), [&] { note(stamp(r, "later")); });
  });
  r.advanceTo(100 * kMs);
  EXPECT_EQ(join(fx::trace()), "first@10 now@10 later@15");
}

struct DriftCase {
  const char* name;
  int64_t step;  // how the clock is advanced; 0: in one jump
};

class Repeating : public testing::TestWithParam<DriftCase> {};

// However the clock moves, a repeating timer is next due at its last due time plus its interval.
TEST_P(Repeating, NeverDrifts) {
  Rig r(kStill);
  std::vector<int64_t> times;
  r.player->scheduler().every(r.root().self(), std::chrono::milliseconds(100), [&] { times.push_back(r.nowUs()); });
  int64_t end = 1000 * kMs + 50;
  if (GetParam().step == 0) {
    r.advanceTo(end);
  } else {
    for (int64_t t = 0; t < end; t = std::min(end, t + GetParam().step)) r.advanceTo(std::min(end, t + GetParam().step));
  }
  std::vector<int64_t> want;
  for (int i = 1; i <= 10; ++i) want.push_back(i * 100 * kMs);
  EXPECT_EQ(times, want) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Repeating,
                         testing::Values(DriftCase{"one jump", 0}, DriftCase{"37 ms steps", 37 * kMs},
                                         DriftCase{"frame steps", 41'667}, DriftCase{"odd steps", 99'999}));

// Run late (a slow frame), a repeating timer catches up on the times it was due and keeps its
// phase: the next due time is never counted from the moment it ran.
TEST(Scheduler, ARepeatingTimerRunLateKeepsItsPhase) {
  rt::Scheduler s;
  std::vector<int64_t> times;
  s.every(nullptr, rt::Micros(100), [&] { times.push_back(rt::sinceStartUs(s.now())); });
  for (int64_t t : {105, 130, 350, 399, 400, 1010}) s.runDue(rt::atMicros(t));
  EXPECT_EQ(times, (std::vector<int64_t>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
  EXPECT_EQ(s.nextDue(), rt::atMicros(1100));
}

TEST(Scheduler, CancelStopsATimerAlsoFromItsOwnCall) {
  Rig r(kStill);
  auto& s = r.player->scheduler();
  int n = 0;
  auto once = s.after(nullptr, std::chrono::milliseconds(10), [&] { ++n; });
  s.cancel(once);
  rt::Scheduler::TaskId rep = 0;
  rep = s.every(nullptr, std::chrono::milliseconds(10), [&] {
    if (++n == 3) s.cancel(rep);
  });
  r.advanceTo(100 * kMs);
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(s.pending(once));
  EXPECT_FALSE(s.pending(rep));
}

struct OwnerCase {
  const char* owner;  // path of the owner below the root
  const char* removed;
};

class Owned : public testing::TestWithParam<OwnerCase> {};

// A timer owned by an object that leaves the stage is cancelled: it never fires, not even when
// the object comes back.
TEST_P(Owned, ATimerDiesWhenItsOwnerLeavesTheStage) {
  Rig r(kStill);
  auto owner = r.at(GetParam().owner)->self();
  auto removed = r.at(GetParam().removed)->self();
  auto* parent = removed->parent();
  auto& s = r.player->scheduler();
  int fired = 0;
  auto one = s.after(owner, std::chrono::milliseconds(50), [&] { ++fired; });
  auto rep = s.every(owner, std::chrono::milliseconds(20), [&] { ++fired; });
  r.advanceTo(30 * kMs);
  EXPECT_EQ(fired, 1);
  removed->removeFromParent();
  EXPECT_FALSE(s.pending(one));
  EXPECT_FALSE(s.pending(rep));
  parent->addChild(removed);
  r.advanceTo(200 * kMs);
  EXPECT_EQ(fired, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Owned,
                         testing::Values(OwnerCase{"page", "page"}, OwnerCase{"page/part", "page"},
                                         OwnerCase{"page/part", "page/part"}));

TEST(Scheduler, ATimerWhoseOwnerIsRemovedByAnEarlierTimerNeverFires) {
  Rig r(kStill);
  auto page = r.at("page")->self();
  auto& s = r.player->scheduler();
  s.after(nullptr, std::chrono::milliseconds(10), [&] { note("remove"); page->removeFromParent(); });
  s.after(page, std::chrono::milliseconds(10), [&] { note("page's"); });
  r.advanceTo(10 * kMs);
  EXPECT_EQ(join(fx::trace()), "remove");
}

TEST(Scheduler, ATimerWhoseOwnerIsDestroyedNeverFires) {
  Rig r(kStill);
  auto loose = std::make_shared<rt::Container>();
  bool fired = false;
  r.player->scheduler().after(loose, std::chrono::milliseconds(10), [&] { fired = true; });
  loose.reset();
  r.advanceTo(20 * kMs);
  EXPECT_FALSE(fired);
}

// Timers are not bound to frames: one due at 40 ms runs at 40 ms, before the frame at 41.67 ms.
TEST(Scheduler, ATimerRunsAtItsOwnTimeBetweenFrames) {
  Rig r(kStill);
  int64_t ranAt = -1;
  r.player->scheduler().after(r.root().self(), std::chrono::milliseconds(40), [&] { ranAt = r.nowUs(); });
  r.advanceTo(39'999);
  EXPECT_EQ(ranAt, -1);
  r.advanceTo(40'000);
  EXPECT_EQ(ranAt, 40'000);
  EXPECT_EQ(r.player->ticks(), 0u);
}

}  // namespace
