#pragma once
#include <SDL.h>

#include "platform/sdl/window.h"
#include "runtime/player.h"

namespace sdl {

// Turns SDL events into the player's input: mouse and fingers become pointers in stage units
// (a press that starts in a band reaches nothing), the device keys become Back, Menu and Search,
// and typing goes to the focused entry field.
class Input {
 public:
  enum class Result { None, Handled, Quit };
  explicit Input(Window& window);
  Result handle(const SDL_Event& e, rt::Player& player);
  // Starts or stops SDL text input to follow the player's focus.
  void followFocus(rt::Player& player);

  // The key an SDL key press stands for (Other when none).
  static rt::Key keyOf(const SDL_Keysym& k);

 private:
  void trace(const char* what, const rt::Point& p) const;
  Window& window_;
  bool trace_ = false;  // DRAVILO_TRACE_INPUT: every pointer event on stderr, in stage units
  bool mouseDown_ = false;
  bool textInput_ = false;
  static constexpr int kMaxFingers = 10;
  SDL_FingerID fingers_[kMaxFingers]{};
  bool fingerDown_[kMaxFingers]{};
  int fingerSlot(SDL_FingerID f, bool create);
};

}  // namespace sdl
