#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/scroller.h"
#include "runtime/tween.h"

namespace rt {

class DisplayObject;
class Player;

// Drag-scrolling of one content object by a kinetic scroller: a press on the content begins a
// drag, moves over it follow the finger, a release anywhere on the stage throws, and the
// scroller is ticked while it drags or moves. The binding owns its listeners and its ticker:
// they belong to the owner given at `attach` and go with it (or with the binding).
class ScrollBinding {
 public:
  struct Hooks {
    // Runs when a press begins a drag, before the scroller hears it.
    std::function<void()> onPress;
    // The content's length along the axis, read again at every press (none: the length given
    // at `attach` stays).
    std::function<double()> length;
    // The pointer's stage point in the units the scroller counts in (none: stage units).
    std::function<Point(Point stagePt)> point;
  };

  explicit ScrollBinding(ScrollerSettings s = {});
  ~ScrollBinding();
  ScrollBinding(const ScrollBinding&) = delete;
  ScrollBinding& operator=(const ScrollBinding&) = delete;

  // Scrolls `content` (of `length` along the axis) from now on; `owner` holds the listeners and
  // the ticker. Attaching again starts afresh: a drag in progress is forgotten.
  void attach(const std::shared_ptr<DisplayObject>& content, const std::shared_ptr<DisplayObject>& owner, double length,
              Hooks hooks = {});
  void setSettings(const ScrollerSettings& s) { scroller_.setSettings(s); }
  void setContentLength(double length) { scroller_.setContentLength(length); }

  bool attached() const { return attached_; }
  bool dragging() const { return dragging_; }
  const KineticScroller& scroller() const { return scroller_; }

 private:
  void press(Point stagePt);
  void move(Point stagePt);
  void release();
  void keepTicking();
  void detachStage();
  // The player of the stage the content was on at `attach` (null once that stage is gone).
  Player* player() const;

  KineticScroller scroller_;
  Hooks hooks_;
  std::weak_ptr<DisplayObject> owner_;
  std::weak_ptr<DisplayObject> stage_;
  std::string key_;  // this binding's listener key, on the content and on the stage
  bool attached_ = false;
  bool dragging_ = false;
  Tweens::Id ticker_ = 0;
};

}  // namespace rt
