/*
 * Plays a memory game of letter pairs, from a level menu through the deal to the win panel. The
 * chosen level travels in labelStr through the "code" frame to its board frame, where a short
 * timer fills and deals the cards. A tap starts a card's spin; its end comes back as an event from
 * CardFun, and after the second one a pause to look leads to judge(). The dim layer is the shared
 * lock: it blocks taps during the deal and the animations, and a path that raises it must see it
 * lowered again or the board stays dead.
 */
#include "practice/match_game.h"

#include <cmath>

#include "lessons/audio.h"
#include "runtime/player.h"
#include "shell/belmaro.h"
#include "shell/const.h"
#include "utils/random.h"

namespace practice {

namespace {
const char* const kBoards[] = {"one", "two", "three"};

void cancel(AppState& app, rt::Scheduler::TaskId& id) {
  if (id && app.player()) app.player()->scheduler().cancel(id);
  id = 0;
}
}  // namespace

// ------------------------------------------------------------------ card animation
CardFun::CardFun(std::shared_ptr<const rt::Symbol> s) : rt::Clip(std::move(s)) {
  addFrameScript(kRest, [this] { stop(); });
  addFrameScript(kScaleOutEnd, [this] { stop(); });
  // reveal() turns the card up before the game hears of it. When it returns false no SPIN_FRONT
  // goes out, and iFace and the dim layer stay as the tap left them.
  addFrameScript(kSpinFrontEnd, [this] {
    stop();
    if (Card* c = card())
      if (c->reveal()) send(Const::SPIN_FRONT);
  });
  addFrameScript(kSpinBackEnd, [this] {
    stop();
    if (Card* c = card()) c->gotoAndStop(1);
    send(Const::HIDE_DIM);
  });
  addFrameScript(kFadeOutEnd, [this] {
    stop();
    send(Const::CARD_FADE_OUT);
  });
}

Card* CardFun::card() const { return dynamic_cast<Card*>(parent()); }

void CardFun::send(const std::string& type) {
  rt::Event e(type, true);
  dispatch(e);
}

// ------------------------------------------------------------------ card
Card::Card(std::shared_ptr<const rt::Symbol> s, AppState& app) : rt::Clip(std::move(s)), app_(app) {
  mouseChildren = false;  // a tap anywhere on the card is a tap on the card
  addFrameScript(1, [this] {
    stop();
    if (auto* f = fun()) f->gotoAndPlay("scaleOut");
  });
  addFrameScript(2, [this] { stop(); });
}

bool Card::reveal() {
  // The card goes to frame 2 first, so that the face clip is looked up on the face-up side. The
  // letter number picks both picture and sound: col 5 shows frame 5 and plays from "_5".
  gotoAndStop(2);
  if (auto* face = child<rt::Clip>("mcAlif")) face->gotoAndStop(col);
  auto* holder = dynamic_cast<rt::Clip*>(parent());
  if (holder && holder->symbol() && holder->symbol()->labelOn(holder->currentFrame()) == "bobo") return false;
  app_.player()->stopAllSounds();
  if (rt::Clip* a = app_.alphabetTrack()) a->gotoAndPlay("_" + std::to_string(col));
  return true;
}

// ------------------------------------------------------------------ container
GameContainer::GameContainer(std::shared_ptr<const rt::Symbol> s, AppState& app) : rt::Clip(std::move(s)), app_(app) {
  addFrameScript(1, [this] {
    stop();
    app_.stopAllSound();
  });
}

// ------------------------------------------------------------------ game
MatchGame::MatchGame(std::shared_ptr<const rt::Symbol> s, AppState& app) : rt::Clip(std::move(s)), app_(app) {
  addFrameScript(1, [this] {
    if (rt::Clip* a = app_.alphabetTrack()) a->prepareStream();  // the cards speak its letters
    menuEntry();
  });
  if (int f = frameOfLabel("code")) addFrameScript(f, [this] { preparation(); });
  for (const char* b : kBoards) {
    std::string level = b;
    if (int f = frameOfLabel(level)) addFrameScript(f, [this, level] { boardEntry(level); });
  }
}

int MatchGame::cardsOf(const std::string& level) {
  if (level == "one") return 4;
  if (level == "two") return 6;
  if (level == "three") return 14;
  return 0;
}

rt::DisplayObject* MatchGame::no1() const {
  auto* container = parent();
  return container && container->parent() ? container->parent()->childByName("no1") : nullptr;
}

std::shared_ptr<rt::DisplayObject> MatchGame::boardOwner() {
  if (auto* d = dim()) return d->self();
  return self();
}

// Run on entry to the menu and to a board. A first_tile left pointing at a card that still lives
// would make the first tap of the next board count as the second; clearing removed_ lets go of the
// cards taken off the last one.
void MatchGame::cancelPending() {
  cancel(app_, dealTimer_);
  cancel(app_, pauseTimer_);
  cancel(app_, setupTimer_);
  first_tile.reset();
  second_tile.reset();
  awaited.reset();
  iFace = -1;
  removed_.clear();
}

void MatchGame::menuEntry() {
  if (auto* n = no1()) n->visible = true;
  stop();
  // Nothing of a board left behind acts on a later one.
  cancelPending();
  if (auto* p = childByName("btnApniPasand"))
    p->on(rt::ev::TAP, "apniPasandHandler", [this](rt::Event&) {
      app_.stopAllSound();
      app_.playIntoChannel(prompt_);
    }, self());
  for (int i = 0; i < 3; ++i) {
    std::string level = kBoards[i];
    if (auto* b = childByName("btn" + std::to_string(i + 1)))
      b->on(rt::ev::TAP, "levelHandler", [this, level](rt::Event&) {
        // Set before the jump, because preparation() reads it to choose the board and stays on
        // "code" when it is empty.
        labelStr = level;
        gotoAndStop("code");
      }, self());
  }
  labelStr = "";
}

void MatchGame::preparation() {
  stop();
  arrColorDeck.clear();
  iC = 0;
  counter = -1;
  iFace = -1;
  tiles.clear();
  on(Const::SPIN_FRONT, "spinFrontHandler", [this](rt::Event& e) { onSpinFront(e); });
  congratulation_ = rt::Sound("aapjeetgaye");
  if (!labelStr.empty()) gotoAndStop(labelStr);
}

void MatchGame::boardEntry(const std::string& level) {
  stop();
  if (auto* n = no1()) n->visible = false;
  cancelPending();
  iC = 0;
  counter = -1;
  iFace = -1;
  allIndexDummy.clear();
  const int cards = cardsOf(level);
  const std::string back = level == "one" ? "btnBack1" : level == "two" ? "btnBack2" : "btnBack3";
  if (auto* b = childByName(back)) b->on(rt::ev::CLICK, "backHandler", [this](rt::Event&) { gotoAndStop(1); }, self());
  // Level one collects its cards and raises the dim layer at once, the others when the timer
  // fires; the deal itself waits for the timer on each level.
  if (level == "one") {
    fillBoard(cards);
    if (auto* d = dim()) d->visible = true;
  }
  setupTimer_ = app_.player()->scheduler().after(boardOwner(), std::chrono::milliseconds(kSetupMs), [this, level, cards] {
    setupTimer_ = 0;
    if (level != "one") {
      fillBoard(cards);
      if (auto* d = dim()) d->visible = true;
    }
    if (auto* win = child<rt::Container>("mcWin")) {
      win->visible = false;
      if (auto* r = win->childByName("btnReastart"))
        r->on(rt::ev::CLICK, "restartHandler", [this](rt::Event&) { gotoAndPlay("null"); }, self());
    }
    deal(cards / 2);
  });
}

void MatchGame::fillBoard(int cards) {
  tiles.clear();
  for (int k = 1; k <= cards; ++k)
    if (auto* c = child<Card>("tile" + std::to_string(k)))
      tiles.push_back(std::static_pointer_cast<Card>(c->self()));
  allIndexDummy.clear();
  for (int k = 1; k <= kPoolSize; ++k) allIndexDummy.push_back(k);
  arrColorDeck.clear();
  // Each draw takes a letter out of the pool, so no pair repeats: p = 4 first gives letter 5, and
  // a second 4 gives letter 6. As p starts at 1, letter 1 stays at position 0, and the size test
  // keeps the range from becoming empty.
  for (int i = 0; i < cards / 2 && allIndexDummy.size() > 1; ++i) {
    // Position 0, letter 1, is never drawn.
    int p = app_.utils.randomRange(1, static_cast<int>(allIndexDummy.size()) - 1);
    int letter = allIndexDummy[static_cast<size_t>(p)];
    allIndexDummy.erase(allIndexDummy.begin() + p);
    arrColorDeck.push_back(letter);
    arrColorDeck.push_back(letter);
  }
}

void MatchGame::deal(int cols) {
  cardsLeft = 0;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < cols; ++col) {
      // Runs through both rows as one index, from the -1 set in boardEntry(): with 3 columns the
      // second row starts at 3. cardsLeft counts only the cards that got a letter, as it decides
      // the win.
      ++counter;
      if (counter >= static_cast<int>(tiles.size()) || arrColorDeck.empty()) continue;
      auto card = tiles[static_cast<size_t>(counter)].lock();
      if (!card) continue;
      auto p = static_cast<size_t>(std::floor(app_.utils.random01() * static_cast<double>(arrColorDeck.size())));
      card->col = arrColorDeck[p];
      arrColorDeck.erase(arrColorDeck.begin() + static_cast<long>(p));
      Card* raw = card.get();
      card->on(rt::ev::TAP, "cardHandler", [this, raw](rt::Event&) { cardTap(*raw); }, self());
      card->alpha = 0;
      ++cardsLeft;
    }
  }
  cancel(app_, dealTimer_);
  dealTimer_ = app_.player()->scheduler().every(boardOwner(), std::chrono::milliseconds(kDealMs), [this] { dealTick(); });
}

// Shows one card a tick; with 6 tiles the sixth tick makes iC 6, stops the timer and opens the
// board to taps. With no tiles the first tick does so.
void MatchGame::dealTick() {
  if (iC < static_cast<int>(tiles.size()))
    if (auto card = tiles[static_cast<size_t>(iC)].lock()) {
      if (auto* f = card->fun()) f->gotoAndPlay("scaleOut");
      card->alpha = 1;
    }
  ++iC;
  if (iC >= static_cast<int>(tiles.size())) {
    cancel(app_, dealTimer_);
    if (auto* d = dim()) d->visible = false;
  }
}

void MatchGame::cardTap(Card& c) {
  // While the dim layer is up no card can be tapped.
  if (auto* d = dim(); d && d->visible) return;
  // iFace, set below, tells onSpinFront() which spin to expect. After a first card the dim layer
  // drops when its spin ends; after a second it stays up through the pause and the closing
  // animation.
  if (auto* d = dim()) d->visible = true;
  auto mine = std::static_pointer_cast<Card>(c.self());
  auto first = first_tile.lock();
  if (!first) {
    first_tile = mine;
    if (auto* f = c.fun()) f->gotoAndPlay("SpinFront");
    iFace = 1;
  } else if (!second_tile.lock() && first != mine) {
    second_tile = mine;
    if (auto* f = c.fun()) f->gotoAndPlay("SpinFront");
    iFace = 2;
  } else if (first == mine) {
    if (auto* d = dim()) d->visible = false;  // the face-up card again: nothing happens
  }
}

void MatchGame::onSpinFront(rt::Event& e) {
  if (iFace == 1) {
    iFace = -1;
    e.stopPropagation();
    if (auto* d = dim()) d->visible = false;
  } else if (iFace == 2) {
    iFace = -1;
    e.stopPropagation();
    // The result is fixed here and copied into the timer; a card that no longer exists counts as
    // no match.
    auto a = first_tile.lock(), b = second_tile.lock();
    bool same = a && b && a->col == b->col;
    cancel(app_, pauseTimer_);
    pauseTimer_ = app_.player()->scheduler().after(boardOwner(), std::chrono::milliseconds(kLookMs), [this, same] {
      pauseTimer_ = 0;
      judge(same);
    });
  }
}

void MatchGame::judge(bool same) {
  if (same)
    removePair();
  else
    turnBack();
}

void MatchGame::turnBack() {
  auto a = first_tile.lock(), b = second_tile.lock();
  for (auto& c : {a, b})
    if (c) {
      c->gotoAndStop(1);
      if (auto* f = c->fun()) f->gotoAndPlay("SpinBack");  // replaces the appearing animation
    }
  // Both slots are freed at once, but the dim layer still blocks taps until HIDE_DIM comes from
  // the second card, which stands for both as they turn together.
  first_tile.reset();
  second_tile.reset();
  if (!b) return;
  awaited = b;
  Card* raw = b.get();
  b->on(Const::HIDE_DIM, "hideDimHandler", [this, raw](rt::Event& e) {
    e.stopPropagation();
    raw->off(Const::HIDE_DIM, "hideDimHandler");
    awaited.reset();
    if (auto* d = dim()) d->visible = false;
  }, self());
}

// Unlike turnBack(), this keeps first_tile and second_tile until the fade has ended, since the
// handler needs them to take the cards off the board.
void MatchGame::removePair() {
  auto a = first_tile.lock(), b = second_tile.lock();
  for (auto& c : {a, b})
    if (c) {
      c->gotoAndStop(1);
      if (auto* f = c->fun()) f->gotoAndPlay("CardFadeOut");
    }
  if (!b) return;
  awaited = b;
  Card* raw = b.get();
  b->on(Const::CARD_FADE_OUT, "fadeOutHandler", [this, raw](rt::Event& e) {
    e.stopPropagation();
    raw->off(Const::CARD_FADE_OUT, "fadeOutHandler");
    awaited.reset();
    if (auto* d = dim()) d->visible = false;
    // The cards are kept alive until the board goes: this runs inside the card's own step.
    for (auto& w : {first_tile, second_tile})
      if (auto c = w.lock())
        if (c->parent() == this) removed_.push_back(removeChild(c.get()));
    first_tile.reset();
    second_tile.reset();
    // cardsLeft is unsigned, so the test stops it from wrapping below 0. Level one goes 4, 2, 0
    // and then shows the win panel.
    cardsLeft = cardsLeft >= 2 ? cardsLeft - 2 : 0;
    if (cardsLeft == 0) {
      if (auto* win = childByName("mcWin")) win->visible = true;
      // Sound stops first, or the congratulation would be cut off too.
      app_.stopAllSound();
      app_.playIntoChannel(congratulation_);
    }
  }, self());
}

}  // namespace practice
