// The letter-matching game on its page: the menu, the deal, turns, the win panel, and leaving
// a board mid-deal or mid-turn.
#include <map>
#include <set>

#include "practice/match_game.h"
#include "shell/const.h"
#include "test_lessons_util.h"
#include "utils/random.h"

namespace {

constexpr int kGamePage = 8;
using practice::Card;
using practice::MatchGame;

struct Game : lt::App {
  Game() {
    gotoPage(kGamePage);
    wait(100);
  }
  MatchGame& game() {
    auto* g = find<MatchGame>("**/mcMatchGame");
    if (!g) throw std::runtime_error("no game");
    return *g;
  }
  Card* card(int k) { return game().child<Card>("tile" + std::to_string(k)); }
  void tapCard(int k) { tap("**/mcMatchGame/tile" + std::to_string(k)); }
  bool dimShown() { return game().dim() && game().dim()->visible; }
  // Chooses a level and waits until every card has shown.
  void choose(int level) {
    tap("**/mcMatchGame/btn" + std::to_string(level));
    wait(100 + 40.0 * MatchGame::cardsOf(game().labelStr) + 50);
  }
  // Card numbers of one pair and of two cards that differ.
  std::pair<int, int> pair() {
    for (int a = 1; a <= 14; ++a)
      for (int b = a + 1; b <= 14; ++b)
        if (card(a) && card(b) && card(a)->col == card(b)->col) return {a, b};
    return {0, 0};
  }
  std::pair<int, int> mismatch() {
    for (int b = 2; card(b); ++b)
      if (card(1)->col != card(b)->col) return {1, b};
    return {0, 0};
  }
  // Turns a and b; waits for the spin, the look and the animation that follows.
  void turn(int a, int b) {
    tapCard(a);
    wait(lt::frameMs(10));
    tapCard(b);
    wait(lt::frameMs(10) + 1000 + lt::frameMs(16));
  }
  rt::DisplayObject* no1() { return book()->childByName("no1"); }
};

// Pairs per level, each letter twice, letter 1 never, and every letter from 2 to 16 and every
// pairing of the places reachable.
TEST(Game, DealsOverManySeeds) {
  REQUIRE_PACK();
  Game g;
  const int levels[] = {1, 2, 3};
  for (int level : levels) {
    std::set<int> letters;
    std::set<std::vector<int>> pairings;
    for (int seed = 0; seed < 120; ++seed) {
      g.appState().utils.seed(static_cast<uint64_t>(seed));
      g.choose(level);
      const int cards = MatchGame::cardsOf(g.game().labelStr);
      ASSERT_EQ(cards, level == 1 ? 4 : level == 2 ? 6 : 14);
      std::map<int, int> count;
      std::vector<int> pairing;
      std::map<int, int> firstPlace;
      for (int k = 1; k <= cards; ++k) {
        Card* c = g.card(k);
        ASSERT_NE(c, nullptr);
        count[c->col]++;
        if (!firstPlace.count(c->col)) firstPlace[c->col] = k;
        pairing.push_back(firstPlace[c->col]);
        EXPECT_GE(c->col, 2);
        EXPECT_LE(c->col, 16);
        letters.insert(c->col);
      }
      EXPECT_EQ(count.size(), static_cast<size_t>(cards / 2));
      for (auto& [l, n] : count) EXPECT_EQ(n, 2) << "letter " << l;
      EXPECT_EQ(g.game().cardsLeft, static_cast<unsigned>(cards));
      pairings.insert(pairing);
      g.tap("**/mcMatchGame/btnBack" + std::to_string(level));
    }
    EXPECT_EQ(letters.size(), 15u) << "level " << level;
    // Level one: {12,34} {13,24} {14,23}; level two: the 15 ways to pair 6 places.
    const size_t ways = level == 1 ? 3 : level == 2 ? 15 : pairings.size();
    EXPECT_EQ(pairings.size(), ways) << "level " << level;
  }
}

TEST(Game, MenuPromptAndSubHeading) {
  REQUIRE_PACK();
  Game g;
  EXPECT_EQ(g.game().currentFrame(), 1);
  ASSERT_NE(g.no1(), nullptr);
  EXPECT_TRUE(g.no1()->visible);
  g.tap("**/btnApniPasand");
  EXPECT_EQ(g.state()["channel"], "apnipasandchuniye");
  g.choose(2);
  EXPECT_EQ(g.game().currentLabel(), "two");
  EXPECT_FALSE(g.no1()->visible);
  g.tap("**/btnBack2");
  EXPECT_EQ(g.game().currentFrame(), 1);
  EXPECT_TRUE(g.no1()->visible);
}

// The cards stand still in their first 100 ms, then show one by one every 40 ms; taps do nothing
// before the deal and while the dim layer is up.
TEST(Game, DealShowsTheCardsOneByOne) {
  REQUIRE_PACK();
  Game g;
  g.tap("**/mcMatchGame/btn3");
  ASSERT_EQ(g.game().currentLabel(), "three");
  g.tapCard(1);
  EXPECT_FALSE(g.game().first_tile.lock());
  g.wait(100);
  EXPECT_TRUE(g.dimShown());
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(g.card(k)->alpha, 0) << k;
  g.wait(40);
  EXPECT_EQ(g.card(1)->alpha, 1);
  EXPECT_EQ(g.card(2)->alpha, 0);
  g.tapCard(1);
  EXPECT_FALSE(g.game().first_tile.lock());
  g.wait(40 * 12);
  EXPECT_EQ(g.card(13)->alpha, 1);
  EXPECT_EQ(g.card(14)->alpha, 0);
  EXPECT_TRUE(g.dimShown());
  g.wait(40);
  EXPECT_EQ(g.card(14)->alpha, 1);
  EXPECT_FALSE(g.dimShown());
}

// A turned card speaks its letter once on the game page, looping or not; the face-up card tapped
// again leaves everything as it was.
TEST(Game, FirstCardSpeaksOnceAndIgnoresASecondTap) {
  REQUIRE_PACK();
  Game g;
  g.choose(1);
  rt::Clip* a = g.track("mcAlifBaTaSnd");
  g.tapCard(1);
  EXPECT_TRUE(g.dimShown());
  EXPECT_EQ(g.game().iFace, 1);
  g.wait(lt::frameMs(10));
  EXPECT_EQ(g.card(1)->currentFrame(), 2);
  EXPECT_FALSE(g.dimShown());
  EXPECT_EQ(g.game().iFace, -1);
  const std::string label = "_" + std::to_string(g.card(1)->col);
  EXPECT_EQ(a->currentLabel(), label);
  EXPECT_TRUE(a->streamSounding());
  EXPECT_NE(g.appState().FRAME_STR, label);
  EXPECT_FALSE(g.pauseShown());
  g.tapCard(1);
  EXPECT_FALSE(g.dimShown());
  EXPECT_EQ(g.game().iFace, -1);
  EXPECT_EQ(g.card(1)->currentFrame(), 2);
  g.waitSegment(*a, label, 30);
  EXPECT_EQ(g.startsOf("mcAlifSnd").size(), 1u);
  EXPECT_EQ(a->currentFrame(), 1);
  EXPECT_TRUE(g.audible().empty());
}

// A mismatch turns back after the look; the next turn can start only once the spin back ends.
TEST(Game, MismatchTurnsBackAndBlocksUntilTheSpinBackEnds) {
  REQUIRE_PACK();
  Game g;
  g.appState().utils.seed(3);
  g.choose(2);
  auto [a, b] = g.mismatch();
  ASSERT_TRUE(a && b);
  g.tapCard(a);
  g.wait(lt::frameMs(10));
  g.tapCard(b);
  EXPECT_EQ(g.game().iFace, 2);
  g.wait(lt::frameMs(10));
  // Second card's letter cuts off the first's.
  EXPECT_EQ(g.audible(), std::vector<std::string>{"mcAlifSnd"});
  EXPECT_EQ(g.track("mcAlifBaTaSnd")->currentLabel(), "_" + std::to_string(g.card(b)->col));
  EXPECT_TRUE(g.dimShown());
  int third = (b % 6) + 1 == a ? (b + 1) % 6 + 1 : (b % 6) + 1;
  g.tapCard(third);  // during the look
  EXPECT_EQ(g.game().second_tile.lock().get(), g.card(b));
  g.wait(1000 + lt::frameMs(3));
  EXPECT_FALSE(g.game().first_tile.lock());
  EXPECT_TRUE(g.dimShown());  // spinning back
  g.tapCard(third);
  EXPECT_FALSE(g.game().first_tile.lock());
  g.wait(lt::frameMs(8));
  EXPECT_FALSE(g.dimShown());
  EXPECT_EQ(g.card(a)->currentFrame(), 1);
  EXPECT_EQ(g.card(b)->currentFrame(), 1);
  EXPECT_EQ(g.game().cardsLeft, 6u);
  g.tapCard(third);
  EXPECT_EQ(g.game().first_tile.lock().get(), g.card(third));
}

// Each level played to the win panel; restart leads back to the menu and deals a new board.
TEST(Game, EveryLevelPlaysToTheWinPanel) {
  REQUIRE_PACK();
  for (int level : {1, 2, 3}) {
    Game g;
    g.appState().utils.seed(static_cast<uint64_t>(40 + level));
    g.choose(level);
    const int cards = MatchGame::cardsOf(g.game().labelStr);
    std::vector<int> before;
    for (int k = 1; k <= cards; ++k) before.push_back(g.card(k)->col);
    for (int left = cards; left > 0; left -= 2) {
      auto [a, b] = g.pair();
      ASSERT_TRUE(a && b) << "level " << level;
      g.turn(a, b);
      EXPECT_EQ(g.card(a), nullptr);
      EXPECT_EQ(g.card(b), nullptr);
      EXPECT_EQ(g.game().cardsLeft, static_cast<unsigned>(left - 2));
    }
    auto* win = g.find("**/mcMatchGame/mcWin");
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->visible);
    EXPECT_EQ(g.state()["channel"], "aapjeetgaye");
    EXPECT_EQ(g.audible(), std::vector<std::string>{"aapjeetgaye"});
    g.tap("**/btnReastart");
    g.wait(lt::frameMs(2));
    EXPECT_EQ(g.game().currentFrame(), 1);
    EXPECT_EQ(g.game().labelStr, "");
    EXPECT_TRUE(g.no1()->visible);
    g.choose(level);
    std::vector<int> after;
    for (int k = 1; k <= cards; ++k) after.push_back(g.card(k)->col);
    EXPECT_NE(before, after) << "level " << level;
    EXPECT_FALSE(g.find("**/mcMatchGame/mcWin")->visible);
  }
}

// Leaving a board mid-deal or mid-turn: nothing pending acts on a later board or another page.
TEST(Game, LeavingMidDealOrMidTurnCancelsWhatIsPending) {
  REQUIRE_PACK();
  {  // mid-deal, then another level
    Game g;
    g.tap("**/mcMatchGame/btn3");
    g.wait(180);
    g.tap("**/btnBack3");
    g.choose(1);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(g.card(k)->alpha, 1);
    EXPECT_EQ(g.game().iC, 4);
    EXPECT_FALSE(g.dimShown());
  }
  {  // mid-look, then the same level again
    Game g;
    g.appState().utils.seed(5);
    g.choose(1);
    auto [a, b] = g.pair();
    g.tapCard(a);
    g.wait(lt::frameMs(10));
    g.tapCard(b);
    g.wait(lt::frameMs(10) + 300);
    g.tap("**/btnBack1");
    g.choose(1);
    g.wait(2000);
    for (int k = 1; k <= 4; ++k) ASSERT_NE(g.card(k), nullptr) << k;
    EXPECT_EQ(g.game().cardsLeft, 4u);
    EXPECT_FALSE(g.dimShown());
    EXPECT_FALSE(g.game().first_tile.lock());
    // The first tap of the new board is a first card.
    g.tapCard(2);
    EXPECT_EQ(g.game().iFace, 1);
  }
  {  // mid-spin, leaving the page
    Game g;
    g.choose(1);
    g.tapCard(1);
    g.wait(lt::frameMs(4));
    g.gotoPage(kGamePage + 1);
    g.appState().stopAllSound();
    size_t starts = g.session().audio().starts().size();
    g.wait(3000);
    EXPECT_EQ(g.session().audio().starts().size(), starts);
    EXPECT_TRUE(g.audible().empty());
  }
}

// The game stops the events it handles; the first card's events of a pair rise unheard.
TEST(Game, CardEventsBubbleAndTheGameStopsTheOnesItHandles) {
  REQUIRE_PACK();
  Game g;
  g.appState().utils.seed(11);
  g.choose(2);
  std::map<std::string, int> above;
  auto* container = g.game().parent();
  for (const std::string& type : {Const::SPIN_FRONT, Const::HIDE_DIM, Const::CARD_FADE_OUT})
    container->on(type, "probe", [&above, type](rt::Event&) { above[type]++; });
  auto [a, b] = g.mismatch();
  g.turn(a, b);
  EXPECT_EQ(above[Const::SPIN_FRONT], 0);
  EXPECT_EQ(above[Const::HIDE_DIM], 1);  // the first card's
  auto [c, d] = g.pair();
  g.turn(c, d);
  EXPECT_EQ(above[Const::SPIN_FRONT], 0);
  EXPECT_EQ(above[Const::CARD_FADE_OUT], 1);
  EXPECT_EQ(g.game().cardsLeft, 4u);
}

// A card held at a frame labelled "bobo" turns face up silently and sends nothing.
TEST(Game, CardRevealAtBoboIsSilent) {
  REQUIRE_PACK();
  Game g;
  auto sym = std::make_shared<rt::Symbol>();
  sym->name = "holder";
  sym->addLabel("bobo", 1);
  auto holder = std::make_shared<rt::Clip>(sym);
  auto card = g.player().library().create("mcBox");
  auto* c = dynamic_cast<Card*>(card.get());
  ASSERT_NE(c, nullptr);
  holder->addChild(card);
  g.book()->addChild(holder);
  c->col = 5;
  int heard = 0;
  holder->on(Const::SPIN_FRONT, "probe", [&](rt::Event&) { ++heard; });
  size_t starts = g.session().audio().starts().size();
  c->fun()->gotoAndPlay("SpinFront");
  g.wait(lt::frameMs(10));
  EXPECT_EQ(c->currentFrame(), 2);
  EXPECT_EQ(c->child<rt::Clip>("mcAlif")->currentFrame(), 5);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(g.session().audio().starts().size(), starts);
}

}  // namespace
