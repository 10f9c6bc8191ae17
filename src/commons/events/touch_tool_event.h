#pragma once
#include <memory>
#include <string>

#include "runtime/event.h"

// A press, move or release re-announced by the pointer tracker, with the pointer's position in
// stage units and the press number.
class TouchToolEvent : public rt::Event {
 public:
  static inline const std::string TOUCH_DOWN = "TouchToolEvent.TOUCH_DOWN";
  static inline const std::string TOUCH_MOVE = "TouchToolEvent.TOUCH_MOVE";
  static inline const std::string TOUCH_UP = "TouchToolEvent.TOUCH_UP";

  struct Params {
    double x = 0, y = 0;
    int z = 0;  // press number
  };

  TouchToolEvent(std::string type, Params params, bool bubbles = false, bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable), params(params) {}

  std::unique_ptr<rt::Event> clone() const override {
    return std::make_unique<TouchToolEvent>(type(), params, bubbles(), cancelable());
  }
  std::string toString() const override;

  Params params;
};
