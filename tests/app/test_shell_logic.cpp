// Pure logic of the shell and the book: swipe classification, go-to-page entries, the random
// source.
#include <gtest/gtest.h>

#include <map>

#include "book/page_dialog.h"
#include "shell/belmaro.h"
#include "utils/random.h"

// Calls the three pieces of logic directly, with no app or page set up. The first two tests walk
// tables of cases, and a scoped trace names the row that fails. The third draws from one seeded
// generator whose state carries on through the test, so its results depend on the order of the
// draws.
TEST(SwipeClassification, DirectionAndTurnByDistance) {
  struct Case {
    int x2, y2;  // from (500, 500)
    const char* dir;
    bool turns;
  };
  // Turning needs more than 100 units sideways: x 601 is 101 away and turns, 600 is exactly 100
  // and does not. Equal distances count as vertical, so (620, 620) is down.
  const Case cases[] = {{601, 540, "right", true}, {399, 460, "left", true}, {600, 500, "right", false},
                        {400, 500, "left", false}, {620, 620, "down", false}, {380, 380, "up", false},
                        {500, 500, "down", false}, {501, 900, "down", false}, {1000, 999, "right", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2);
    auto s = Belmaro::classifySwipe(500, 500, c.x2, c.y2);
    EXPECT_EQ(s.direction, c.dir);
    EXPECT_EQ(s.turns, c.turns);
  }
}

TEST(PageEntry, OnlyWholeNumbersFromOneToThePageCountArePages) {
  struct Case {
    std::string entry;
    std::optional<int> page;
  };
  // The value decides, not the length: 400 zeros and a 1 is page 1, while thirty nines must not
  // overflow into a valid page.
  const Case cases[] = {{"68", 68},
                        {"69", std::nullopt},
                        {"0", std::nullopt},
                        {"", std::nullopt},
                        {"007", 7},
                        {"00", std::nullopt},
                        {std::string(30, '9'), std::nullopt},
                        {std::string(400, '0') + "1", 1},
                        {"92233720368547758079", std::nullopt},
                        {"1a", std::nullopt},
                        {"-5", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.entry.substr(0, 40) + "'");
    EXPECT_EQ(PageDialog::pageOfEntry(c.entry, 68), c.page);
  }
}

TEST(RandomRange, StaysWithinItsBoundsAndReachesEachValue) {
  Utils utils;
  utils.seed(42);
  std::map<int, int> seen;
  for (int i = 0; i < 6000; ++i) {
    int v = utils.randomRange(1, 6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    ++seen[v];
  }
  EXPECT_EQ(seen.size(), 6u);
  for (auto& [v, n] : seen) EXPECT_GT(n, 800) << v;  // roughly uniform: 1000 each expected
  EXPECT_EQ(utils.randomRange(3, 3), 3);
  int r = utils.randomRange(5, 2);
  EXPECT_TRUE(r >= 2 && r <= 5) << "bounds the wrong way round";
  // The same seed repeats the same draws.
  utils.seed(7);
  std::vector<int> a, b;
  for (int i = 0; i < 20; ++i) a.push_back(utils.randomRange(0, 1000));
  // Without seeding again, b would continue the sequence after a's twenty draws instead of
  // repeating it.
  utils.seed(7);
  for (int i = 0; i < 20; ++i) b.push_back(utils.randomRange(0, 1000));
  EXPECT_EQ(a, b);
  for (int i = 0; i < 1000; ++i) {
    double x = utils.random01();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
  }
}
