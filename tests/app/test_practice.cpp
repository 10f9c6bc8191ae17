// The random letter drills: the deal on every entry, tiles that speak on their track.
#include <set>

#include "practice/drill.h"
#include "runtime/shape.h"
#include "test_lessons_util.h"
#include "utils/random.h"

namespace {

constexpr int kAlphabetDrillPage = 4, kMatraDrillPage = 62;

std::vector<int> dealt(lt::App& app) {
  std::vector<int> out;
  auto* holder = app.find<rt::Container>("**/mcRandomAlim");
  if (!holder) return out;
  for (auto& c : holder->children())
    if (auto* t = dynamic_cast<rt::Clip*>(c.get())) out.push_back(t->currentFrame());
  return out;
}

TEST(Practice, UniqueDrawTakesEveryEntryOnceThenZero) {
  Utils utils;
  utils.seed(7);
  std::vector<int> pool{1, 2, 3, 4, 5};
  std::multiset<int> got;
  for (int i = 0; i < 5; ++i) got.insert(practice::uniqueDraw(utils, pool));
  EXPECT_EQ(got, (std::multiset<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(pool.empty());
  EXPECT_EQ(practice::uniqueDraw(utils, pool), 0);
}

// Each entry deals every item once, in an order that changes from entry to entry.
TEST(Practice, EveryEntryDealsEachItemOnce) {
  REQUIRE_PACK();
  struct Row {
    int page;
    int items;
  };
  for (Row r : {Row{kAlphabetDrillPage, 30}, Row{kMatraDrillPage, 13}}) {
    lt::App app;
    app.appState().utils.seed(1234);
    std::set<std::vector<int>> orders;
    std::vector<int> firstTile(static_cast<size_t>(r.items) + 1, 0);
    const int entries = 60;
    for (int e = 0; e < entries; ++e) {
      app.gotoPage(r.page - 1);
      app.gotoPage(r.page);
      auto d = dealt(app);
      ASSERT_EQ(d.size(), static_cast<size_t>(r.items));
      std::set<int> items(d.begin(), d.end());
      EXPECT_EQ(items.size(), static_cast<size_t>(r.items));
      EXPECT_EQ(*items.begin(), 1);
      EXPECT_EQ(*items.rbegin(), r.items);
      orders.insert(d);
      firstTile[static_cast<size_t>(d[0])]++;
    }
    EXPECT_EQ(orders.size(), static_cast<size_t>(entries)) << r.page;
    // Over the entries the first tile shows many different items.
    int shown = 0;
    for (int n : firstTile) shown += n > 0;
    EXPECT_GE(shown, std::min(r.items, 20)) << r.page;
  }
}

// A tile speaks its item on the drill's track; a tap cuts off the item before it.
TEST(Practice, TileTapsSpeakOnTheTrack) {
  REQUIRE_PACK();
  struct Row {
    int page;
    const char* track;
    const char* symbol;
  };
  for (Row r : {Row{kAlphabetDrillPage, "mcAlifBaTaSnd", "mcAlifSnd"}, Row{kMatraDrillPage, "mcSound1", "mcSndMatra"}}) {
    lt::App app;
    app.gotoPage(r.page);
    app.wait(100);
    rt::Clip* t = app.track(r.track);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->symbolName, r.symbol);
    auto* tile1 = app.find<rt::Clip>("**/mcRandomAlim/tile1");
    auto* tile2 = app.find<rt::Clip>("**/mcRandomAlim/tile2");
    const std::string l1 = "_" + std::to_string(tile1->currentFrame());
    const std::string l2 = "_" + std::to_string(tile2->currentFrame());
    app.tap("**/mcRandomAlim/tile1");
    EXPECT_EQ(app.appState().FRAME_STR, l1);
    EXPECT_EQ(t->currentFrame(), t->frameOfLabel(l1));
    EXPECT_TRUE(t->streamSounding());
    EXPECT_TRUE(app.pauseShown());
    app.wait(500);
    app.tap("**/mcRandomAlim/tile2");
    EXPECT_EQ(t->currentFrame(), t->frameOfLabel(l2));
    EXPECT_EQ(app.audible(), std::vector<std::string>{r.symbol});
    // The same tile again plays from the start of its segment; looping repeats it.
    app.wait(500);
    app.tap("**/mcRandomAlim/tile2");
    EXPECT_DOUBLE_EQ(app.startsOf(r.symbol).back().offsetMs, lt::frameMs(t->frameOfLabel(l2) - 1));
    app.waitSegment(*t, l2);
    EXPECT_EQ(t->currentLabel(), l2);
    EXPECT_TRUE(t->streamSounding());
  }
}

// A drill made afresh on a page of our choosing: with a picture in its tile holder, or where
// its track is absent.
rt::Clip* placeDrill(lt::App& app, const std::string& symbol, bool pictureFirst) {
  auto o = app.player().library().create(symbol);
  auto* drill = dynamic_cast<rt::Clip*>(o.get());
  if (!drill) return nullptr;
  if (pictureFirst)
    if (auto* holder = drill->child<rt::Container>("mcRandomAlim")) {
      auto pic = std::make_shared<rt::Shape>();
      pic->w = pic->h = 10;
      holder->addChildAt(pic, 0);
    }
  app.book()->addChild(o);
  drill->runInitialScripts();
  return drill;
}

TEST(Practice, AChildThatIsNoTileUsesUpItsDraw) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(13);
  app.appState().utils.seed(99);
  rt::Clip* drill = placeDrill(app, "m4", true);
  ASSERT_NE(drill, nullptr);
  auto& kids = drill->child<rt::Container>("mcRandomAlim")->children();
  ASSERT_EQ(kids.size(), 31u);
  // 31 children, 30 items: the picture uses up one item, the 29 tiles after it show the other
  // 29 once each, and the last tile draws from an empty pool and is left unwired.
  std::set<int> shown;
  for (size_t i = 1; i < 30; ++i) {
    auto* t = dynamic_cast<rt::Clip*>(kids[i].get());
    ASSERT_NE(t, nullptr);
    shown.insert(t->currentFrame());
    EXPECT_TRUE(t->has(rt::ev::TAP, "tileHandler"));
  }
  EXPECT_EQ(shown.size(), 29u);
  EXPECT_FALSE(kids[30]->has(rt::ev::TAP, "tileHandler"));
}

TEST(Practice, AMissingTrackStillShowsPauseAndRecordsTheLabel) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(10);  // a page without mcSound1
  ASSERT_EQ(app.track("mcSound1"), nullptr);
  rt::Clip* drill = placeDrill(app, "m4matra", false);
  ASSERT_NE(drill, nullptr);
  auto* tile = dynamic_cast<rt::Clip*>(drill->child<rt::Container>("mcRandomAlim")->childAt(0));
  ASSERT_NE(tile, nullptr);
  rt::Event tap(rt::ev::TAP, true);
  tile->dispatch(tap);
  EXPECT_TRUE(app.pauseShown());
  EXPECT_EQ(app.appState().FRAME_STR, "_" + std::to_string(tile->currentFrame()));
  EXPECT_TRUE(app.audible().empty());
}

}  // namespace
