#pragma once
#include <memory>

#include "runtime/clip.h"
#include "shell/app_state.h"

// The chapter index content (`clip` on page 1): every time it is made it stops all sound and
// speaks the index narration (its row's, `fehrist`) once, on a channel of its own. It also shows the
// learner's record: "continue at page N" at its top while a last page is known (a tap opens
// that page), and under each chapter row how much of the chapter has been heard.
class IndexChapter : public rt::Clip {
  AppState& app_;

 public:
  IndexChapter(std::shared_ptr<const rt::Symbol> symbol, AppState& app, std::string narration);
  static constexpr int TAP_LIMIT = 50;  // a tap after the list moved further is a drag

 private:
  void showContinue();
  void showProgress();
  void continueHandler();
  std::string narration_;
};
