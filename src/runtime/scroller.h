#pragma once
#include <cstdint>
#include <deque>
#include <memory>

#include "runtime/geometry.h"
#include "runtime/time.h"
#include "runtime/tween.h"

namespace rt {

class DisplayObject;

struct ScrollerSettings {
  enum class Orientation { Vertical, Horizontal };
  Orientation orientation = Orientation::Vertical;
  double viewW = 750, viewH = 1334;
  double holdArea = 10;      // the content follows only once the finger has moved this far along the axis
  bool stickAtEnds = false;  // off: beyond an end the content follows at half travel and springs back
  Easing easing = Easing::ExpoOut;
  double durationMs = 500;   // a move to a set position takes this long
  double startPercent = 0;   // where the content is shown from, in % of its scroll range
};

// Drag-and-throw scrolling of one display object along one axis. Positions are relative to
// where the content stood when it was given: at rest it lies between 0 and -(content - view),
// and at 0 when the content is no larger than the view.
class KineticScroller {
 public:
  explicit KineticScroller(ScrollerSettings s = {});

  void setSettings(const ScrollerSettings& s) { s_ = s; }
  const ScrollerSettings& settings() const { return s_; }
  // The content that moves and its length along the axis (its height, or width). Moves it to
  // the start position over the duration (at once when the start position is 0 and it is there).
  void setContent(const std::shared_ptr<DisplayObject>& content, double length, Instant now);
  void setContentLength(double length) { length_ = length; }
  DisplayObject* content() const { return content_.lock().get(); }

  void begin(Point stagePt, Instant now);
  void follow(Point stagePt, Instant now);
  void release(Instant now);  // the throw
  // Advances a throw, spring-back or set move; call every tick.
  void update(Instant now);

  bool dragging() const { return dragging_; }
  bool animating() const { return anim_; }
  double position() const { return pos_; }
  double minPos() const;
  double maxPos() const { return 0; }

 private:
  double axis(Point p) const;
  void apply();
  void animateTo(double target, Millis length, Easing e, Instant now);

  ScrollerSettings s_;
  std::weak_ptr<DisplayObject> content_;
  double base_ = 0, length_ = 0, pos_ = 0;
  bool dragging_ = false, following_ = false;
  double pressAxis_ = 0, pressPos_ = 0;
  struct Sample { Instant t; double a; };
  std::deque<Sample> samples_;
  // animation
  bool anim_ = false;
  Instant animStart_{};
  Millis animLength_{0};
  double animFrom_ = 0, animTo_ = 0;
  Easing animEase_ = Easing::ExpoOut;
};

}  // namespace rt
