#pragma once
// The letter-form pages: a controller with a small book of its own (`mcCon`, not the main book)
// turned by its own previous and next buttons, and the inner books' arrival scripts.
#include <memory>
#include <string>

#include "runtime/clip.h"
#include "runtime/sound.h"
#include "shell/app_state.h"

namespace lessons {

class CharsForms : public rt::Clip {
  AppState& app_;

 public:
  // `stopsOnTurn`: every turn of the inner book silences what plays (mcCharsForms);
  // `narration`: played at entry and replayed by `btnMufradaat` ("" for none).
  CharsForms(std::shared_ptr<const rt::Symbol> s, AppState& app, bool stopsOnTurn, std::string narration);
  void manageNP();
  rt::Clip* inner() const { return child<rt::Clip>("mcCon"); }

 private:
  void entry();
  void turn(int by);
  bool stopsOnTurn_;
  rt::Sound narration_;
};

// Inner book of mcCharsForms: pages 1, 2 and 29 wire a button each; nothing plays by itself.
class FormsBook : public rt::Clip {
  AppState& app_;

 public:
  FormsBook(std::shared_ptr<const rt::Symbol> s, AppState& app);

 private:
  rt::Sound page29_{""};
};

// Inner book of mcCharsExtraForms: each scripted page plays its sound on arrival and wires
// `btnSnd` + its number to replay it.
class Forms2Book : public rt::Clip {
  AppState& app_;

 public:
  Forms2Book(std::shared_ptr<const rt::Symbol> s, AppState& app);

 private:
  rt::Sound current_{""};
};

struct FormsPage {
  int page;
  const char* sound;
};
// The scripted inner pages of mcForms2, in page order.
const FormsPage* forms2Pages(size_t* count);

// `mcharkaaat`: speaks `SndMatra` once on its frame 2, without stopping other sounds.
class SpeakingPicture : public rt::Clip {
  AppState& app_;

 public:
  SpeakingPicture(std::shared_ptr<const rt::Symbol> s, AppState& app);
};

// `excercise` and `yaddastkhail`: heading pictures that stop at their script frame and replay
// their timeline on a click of `mcHead`.
class ReplayingHeading : public rt::Clip {
  AppState& app_;

 public:
  ReplayingHeading(std::shared_ptr<const rt::Symbol> s, AppState& app, int scriptFrame, std::string sound);

 private:
  rt::Sound sound_;
};

}  // namespace lessons
