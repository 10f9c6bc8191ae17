#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "shell/app_state.h"

class TouchTool;
class TouchToolEvent;
namespace rt {
class KeyEvent;
}

// The main class of the app: the class of the main timeline (frame 1 "start": the start
// screen; frame 12 "main": the book state). Exactly one instance exists for a run; it is the
// run's state's THIS and ROOT (the main timeline of the run's player).
class Belmaro : public rt::Clip {
 public:
  Belmaro(std::shared_ptr<const rt::Symbol> symbol, AppState& state);
  ~Belmaro() override;

  // What the run's screens share.
  AppState& state() const { return state_; }

  void stopAllSound() { state_.stopAllSound(); }
  void stopAllHandler() { state_.stopAllHandler(); }
  void loopHandler();

  // "01" … "09", then "10" … ; the page count is ignored.
  static std::string getPageNumber(int page, int pageCount);
  // Refreshes previous / next, the page number text and the bookmark list after a page change.
  void manageNP();

  // The book state is shown (the main timeline's frame is beyond 3).
  bool bookShown() const { return currentFrame() > 3; }
  // The book `mcCon`, its current page, and the book state's controls; null when absent.
  rt::Clip* book() const;
  rt::DisplayObject* control(const std::string& name) const;

  // The exit confirmation (only where the platform has a dialog service).
  void showCloseAlert();
  // Cancels the pending reminders and schedules one, a day from now.
  void showNotification();
  void gotoLeft();   // next page
  void gotoRight();  // previous page

  // The id of the daily reminder; set by the start script.
  int NOTIFICATION_ID = 0;

  // Handlers, by the names the screens' descriptions use.
  void gotoCreditsHandler();
  void checkKeypress(rt::KeyEvent& e);
  void backHandler();
  // From a page of the book to the index; from the index to the start screen.
  void backOnePlace();
  void prevHandler();
  void nextHandler();
  void openPagePopup();
  void playBtnHandler();
  void delayCall1();
  void touchDown(const TouchToolEvent& e);
  void touchUp(const TouchToolEvent& e);

  // Swipe state: the pending press (empty when none), press and release positions, distances
  // and the direction of the last release.
  struct TouchOrigin {
    double x = 0, y = 0;
    int z = 0;
  };
  std::optional<TouchOrigin> _objTouchOrigin;
  int _iMouseStartX = 0, _iMouseStartY = 0, _iMouseCurrX = 0, _iMouseCurrY = 0;
  int i_diffX = 0, i_diffY = 0;
  std::string _strTouchDirection;
  // The pointer tracker made by the last start script.
  TouchTool* touchTool() const;

  // A swipe from the press to the release: the direction ("up", "down", "left", "right") and
  // whether it is long enough to turn a page.
  struct Swipe {
    std::string direction;
    bool turns = false;
  };
  static Swipe classifySwipe(int startX, int startY, int endX, int endY);
  static constexpr int SWIPE_MIN = 100;  // a turn needs more than this, horizontally

 private:
  AppState& state_;
  void startScript();
  void bookScript();
  void setupTouch();
  void wireStartScreen();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct BelmaroAccess;
};
