// The rate prompt's bookkeeping: when it is due, and what each answer does, across runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rate_counts.h"
#include "runtime/clock.h"

namespace {

namespace fs = std::filesystem;
constexpr int64_t kDay = 24LL * 3600 * 1000;

struct Rig {
  Rig() : dir(fs::temp_directory_path() / ("dravilo-rate-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    clock.setWallBase(1767258000000);
  }
  ~Rig() { fs::remove_all(dir); }
  // A run: the counts as a new run reads them.
  platform::RateCounts run(const platform::RateSettings& s) {
    stores = std::make_unique<platform::FileStoreProvider>(dir.string());
    platform::RateCounts c(stores.get(), clock);
    c.setup(s);
    return c;
  }
  void days(double d) { clock.advance(rt::Micros(static_cast<int64_t>(d * kDay) * 1000)); }
  fs::path dir;
  rt::ManualClock clock;
  std::unique_ptr<platform::FileStoreProvider> stores;
};

platform::RateSettings app() {
  platform::RateSettings s;
  s.title = "Dravilo";
  s.message = "If you like this app, please rate it.";
  s.ok = "OK";
  s.later = "Maybe another time";
  s.never = "Don't ask again";
  s.daysBeforeReminding = 3;
  return s;
}

TEST(RateCounts, TheAppsSettingsAskAtOnceAndOfferItsThreeButtons) {
  Rig r;
  auto c = r.run(app());
  EXPECT_TRUE(c.launch());
  EXPECT_EQ(c.buttons(), (std::vector<std::string>{"OK", "Maybe another time", "Don't ask again"}));
  EXPECT_EQ(c.storeUrl("Dravilo_free"), "https://play.google.com/store/apps/details?id=Dravilo_free");
}

// Later (or a prompt closed otherwise) waits the reminding days, and the wait survives a new
// run; never and rate end the asking for good.
TEST(RateCounts, AnswersPutOffOrEndTheAsking) {
  struct Case {
    int answer;
    bool rated;
    bool dueAfterFourDays;
  };
  for (Case k : {Case{1, false, true}, Case{-1, false, true}, Case{2, false, false}, Case{0, true, false}}) {
    SCOPED_TRACE("answer " + std::to_string(k.answer));
    Rig r;
    {
      auto c = r.run(app());
      ASSERT_TRUE(c.launch());
      EXPECT_EQ(c.answered(k.answer), k.rated);
      EXPECT_FALSE(c.launch());
    }
    r.days(2.9);
    EXPECT_FALSE(r.run(app()).launch());
    r.days(1.1);
    EXPECT_EQ(r.run(app()).launch(), k.dueAfterFourDays);
  }
}

TEST(RateCounts, DaysLaunchesAndEventsBeforeTheFirstPrompt) {
  Rig r;
  auto s = app();
  s.daysUntilPrompt = 2;
  s.launchesUntilPrompt = 3;
  auto c = r.run(s);
  EXPECT_FALSE(c.launch());
  EXPECT_FALSE(c.launch());
  EXPECT_FALSE(c.launch()) << "three launches, but not two days";
  r.days(2);
  EXPECT_TRUE(r.run(s).launch());
}

// What another hand left in the store: each value of the wrong type or out of range keeps its
// default and costs none of the others.
TEST(RateCounts, StoredValuesOfTheWrongTypeKeepTheirDefaults) {
  struct Case {
    const char* what;
    nlohmann::json stored;
    bool due;  // at the first launch, with the app's settings (due at once)
  };
  const Case cases[] = {
      {"texts and numbers swapped", {{"launches", "many"}, {"never", "yes"}, {"rated", 1}, {"firstMs", "soon"}}, true},
      {"out of range", {{"launches", -4}, {"events", 1e300}, {"remindAtMs", 18446744073709551615ull}}, true},
      {"never, beside nonsense", {{"never", true}, {"launches", nlohmann::json::array()}}, false},
      {"rated, beside nonsense", {{"rated", true}, {"firstMs", nlohmann::json::object()}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    {
      platform::FileStoreProvider p(r.dir.string());
      auto s = p.open("rate_prompt");
      for (auto& [k, v] : c.stored.items()) s->set(k, v);
      ASSERT_TRUE(s->flush());
    }
    EXPECT_EQ(r.run(app()).launch(), c.due);
  }
}

}  // namespace
