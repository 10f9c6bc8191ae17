#pragma once
// The letter-matching game: the container on the game page, the game clip with its level menu
// and three boards, and the card with its animation clip.
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/scheduler.h"
#include "runtime/sound.h"
#include "shell/app_state.h"

namespace practice {

class Card;

// `mcFun`: four segments, each ending at a frame that stops the clip and reports to the game.
class CardFun : public rt::Clip {
 public:
  static constexpr int kRest = 1, kScaleOutEnd = 10, kSpinFrontEnd = 18, kSpinBackEnd = 26, kFadeOutEnd = 39;
  explicit CardFun(std::shared_ptr<const rt::Symbol> s);

 private:
  Card* card() const;
  void send(const std::string& type);
};

// `mcBox`: face down on frame 1, face up on frame 2; `col` is its letter.
class Card : public rt::Clip {
  AppState& app_;

 public:
  Card(std::shared_ptr<const rt::Symbol> s, AppState& app);
  int col = 0;
  rt::Clip* fun() const { return child<rt::Clip>("mcFun"); }
  // The end of "SpinFront": face up, and unless the holder stands on a frame labelled "bobo",
  // the letter is spoken on the alphabet track. Returns whether it spoke (and SPIN_FRONT goes).
  bool reveal();
};

// `mcGameContainer`: stops all sound each time its page is entered.
class GameContainer : public rt::Clip {
  AppState& app_;

 public:
  GameContainer(std::shared_ptr<const rt::Symbol> s, AppState& app);
};

// `mcMatchGame`.
class MatchGame : public rt::Clip {
  AppState& app_;

 public:
  MatchGame(std::shared_ptr<const rt::Symbol> s, AppState& app);

  // Game state, as named on the drawing board.
  std::string labelStr;
  std::vector<int> allIndexDummy;  // the letter pool
  std::vector<int> arrColorDeck;   // each drawn letter twice
  std::vector<std::weak_ptr<Card>> tiles;
  int counter = -1;
  int iC = 0;
  unsigned cardsLeft = 0;
  int iFace = -1;
  std::weak_ptr<Card> first_tile, second_tile, awaited;

  static constexpr int kDealMs = 40, kLookMs = 1000, kSetupMs = 100;
  static constexpr int kPoolSize = 16;

  // Cards and letters of a level ("one", "two", "three"); 0 for any other.
  static int cardsOf(const std::string& level);
  rt::DisplayObject* dim() const { return childByName("mcDim"); }

 private:
  void menuEntry();
  void preparation();
  void boardEntry(const std::string& level);
  void fillBoard(int cards);
  void deal(int cols);
  void dealTick();
  void cardTap(Card& c);
  void onSpinFront(rt::Event& e);
  void judge(bool same);
  void turnBack();
  void removePair();
  void cancelPending();
  rt::DisplayObject* no1() const;
  // The board's timers die with the board's own objects.
  std::shared_ptr<rt::DisplayObject> boardOwner();

  rt::Scheduler::TaskId dealTimer_ = 0, pauseTimer_ = 0, setupTimer_ = 0;
  rt::Sound prompt_{"apnipasandchuniye"};
  rt::Sound congratulation_{"aapjeetgaye"};
  std::vector<std::shared_ptr<rt::DisplayObject>> removed_;
};

}  // namespace practice
