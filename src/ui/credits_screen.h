#pragma once
#include <memory>

#include "platform/image.h"
#include "runtime/clip.h"
#include "runtime/tween.h"
#include "shell/app_state.h"

// The credits overlay: share, rate, feedback, the maker's pages, and the taps that close it.
// The main class creates one, adds it on top, keeps it in the run's creditWindow and calls
// showHandler; closeHandler fades it out, removes it and empties creditWindow.
class CreditsScreen : public CreditsOverlay {
  AppState& app_;

 public:
  CreditsScreen(std::shared_ptr<const rt::Symbol> symbol, AppState& app);
  ~CreditsScreen() override;

  // Fades in from transparent over 0.5 s (elastic ease-in).
  void showHandler() override;
  // Fades out over 0.5 s (elastic ease-in); at the end leaves the parent and empties
  // the run's creditWindow.
  void closeHandler() override;

  // The picture of the app taken on the first frame (null before it, or where the platform
  // cannot render).
  std::shared_ptr<const platform::Image> picture() const { return picture_; }
  // The four action buttons answer (200 ms after the first frame).
  bool actionsWired() const { return actionsWired_; }

 private:
  void firstFrame();
  void wireActions();
  void shareHandler();
  void rateHandler();
  void feedbackHandler();
  void ourWorkHandler();
  void mailHandler();

  std::shared_ptr<const platform::Image> picture_;
  bool actionsWired_ = false;
  bool closing_ = false;
  rt::Tweens::Id fade_ = 0;
};
