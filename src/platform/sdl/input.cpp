/*
 * Translates SDL events into calls on the player and tells the caller whether an event was used,
 * ignored or asks to quit. Input::handle converts positions to stage units through the window,
 * then reports the mouse as pointer 0 and fingers as pointers 1 to 10. A move or release counts
 * only after a press that was accepted, which mouseDown_ and the finger slots remember.
 * followFocus is a separate step that switches SDL's text input when the player's focus appears or
 * goes.
 */
#include "platform/sdl/input.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sdl {

Input::Input(Window& window) : window_(window) {
  const char* t = std::getenv("DRAVILO_TRACE_INPUT");
  // Unset, empty and "0" all leave the trace off; any other value turns it on.
  trace_ = t && *t && std::string(t) != "0";
}

void Input::trace(const char* what, const rt::Point& p) const {
  if (trace_) std::fprintf(stderr, "input: %s %.1f %.1f\n", what, p.x, p.y);
}

rt::Key Input::keyOf(const SDL_Keysym& k) {
  if (k.sym == SDLK_ESCAPE || k.scancode == SDL_SCANCODE_AC_BACK) return rt::Key::Back;
  if (k.sym == SDLK_MENU || k.sym == SDLK_APPLICATION || k.sym == SDLK_F10 || k.scancode == SDL_SCANCODE_MENU ||
      k.scancode == SDL_SCANCODE_APPLICATION)
    return rt::Key::Menu;
  if (k.scancode == SDL_SCANCODE_AC_SEARCH || k.sym == SDLK_F3) return rt::Key::Search;
  return rt::Key::Other;
}

// Maps SDL's arbitrary finger ids to small stable numbers. A known finger is looked for first, so
// a repeated press keeps its slot; a new one takes the lowest free slot, and -1 means unknown, or
// all ten taken. If fingers hold slots 0 and 1 and the first lifts, the next finger gets slot 0
// again.
int Input::fingerSlot(SDL_FingerID f, bool create) {
  for (int i = 0; i < kMaxFingers; ++i)
    if (fingerDown_[i] && fingers_[i] == f) return i;
  if (!create) return -1;
  for (int i = 0; i < kMaxFingers; ++i)
    if (!fingerDown_[i]) {
      fingerDown_[i] = true;
      fingers_[i] = f;
      return i;
    }
  return -1;
}

Input::Result Input::handle(const SDL_Event& e, rt::Player& player) {
  switch (e.type) {
    case SDL_QUIT: return Result::Quit;
    case SDL_WINDOWEVENT:
      // After these the picture on screen may be missing or of the wrong size, so it has to be
      // drawn again.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        window_.invalidate();
      return Result::Handled;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: window_.invalidate(); return Result::Handled;
    case SDL_MOUSEBUTTONDOWN: {
      // Fingers arrive as their own events; SDL's synthesised mouse copy of them is ignored.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return Result::None;
      rt::Point p;
      if (!window_.toStage(e.button.x, e.button.y, p)) return Result::None;  // a band
      // Set only once the press is known to be on the stage, so the drag and release of a press in
      // a band are ignored too.
      mouseDown_ = true;
      trace("down", p);
      player.pointerDown(p.x, p.y, 0, false);
      return Result::Handled;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return Result::None;
      // Unclamped, so a drag that leaves the stage goes on with coordinates outside it instead of
      // stopping at the edge.
      rt::Point p = window_.toStageUnclamped(e.motion.x, e.motion.y);
      player.pointerMove(p.x, p.y, 0, false);
      return Result::Handled;
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        return Result::None;
      mouseDown_ = false;
      rt::Point p = window_.toStageUnclamped(e.button.x, e.button.y);
      trace("up", p);
      player.pointerUp(p.x, p.y, 0, false);
      return Result::Handled;
    }
    case SDL_FINGERDOWN: {
      rt::Point p;
      // Tested before a slot is taken, so a finger that lands in a band never uses one up.
      if (!window_.fractionToStage(e.tfinger.x, e.tfinger.y, p)) return Result::None;
      int slot = fingerSlot(e.tfinger.fingerId, true);
      if (slot < 0) return Result::None;
      trace("finger-down", p);
      player.pointerDown(p.x, p.y, 1 + slot, true);
      return Result::Handled;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int slot = fingerSlot(e.tfinger.fingerId, false);
      if (slot < 0) return Result::None;
      ShowAll v = window_.view();
      // SDL gives finger positions as fractions of the window: 0.5 across an output 800 wide is
      // pixel 400, which the view then turns into stage units.
      rt::Point p = v.toStageUnclamped(e.tfinger.x * v.outW, e.tfinger.y * v.outH);
      if (e.type == SDL_FINGERMOTION) {
        player.pointerMove(p.x, p.y, 1 + slot, true);
      } else {
        // Frees the slot for the next finger; the local `slot` still names the right pointer for
        // the release below.
        fingerDown_[slot] = false;
        trace("finger-up", p);
        player.pointerUp(p.x, p.y, 1 + slot, true);
      }
      return Result::Handled;
    }
    case SDL_KEYDOWN: {
      // Comes before the repeat test, so holding Backspace keeps deleting, while the device keys
      // act once per press.
      if (e.key.keysym.sym == SDLK_BACKSPACE && player.focus()) {
        player.textBackspace();
        return Result::Handled;
      }
      if (e.key.repeat) return Result::None;
      rt::Key k = keyOf(e.key.keysym);
      if (k == rt::Key::Other) return Result::None;
      if (trace_) std::fprintf(stderr, "input: key %s\n", k == rt::Key::Back ? "back" : k == rt::Key::Menu ? "menu" : "search");
      bool deflt = player.keyDown(k, static_cast<int>(e.key.keysym.sym));
      // Back left to its default action leaves the app.
      if (k == rt::Key::Back && deflt) return Result::Quit;
      return Result::Handled;
    }
    case SDL_TEXTINPUT:
      if (!player.focus()) return Result::None;
      player.textInput(e.text.text);
      return Result::Handled;
    default: return Result::None;
  }
}

void Input::followFocus(rt::Player& player) {
  bool want = static_cast<bool>(player.focus());
  // Acts only on a change, so it can be called as often as needed without restarting text input.
  if (want == textInput_) return;
  textInput_ = want;
  if (want)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

}  // namespace sdl
