/*
 * Turns pointer events into calls on the kinetic scroller and keeps a ticker alive while it has
 * work. Attaching hooks press and move to the content and release to its stage, whose player
 * supplies the time for each step. Press, release and attach start the ticker if needed; it ends
 * itself once neither a drag nor an animation is left.
 */
#include "runtime/scroll_binding.h"

#include <cstdint>

#include "runtime/player.h"
#include "runtime/stage.h"

namespace rt {

// The object's address makes the key differ between live bindings, so one does not remove
// another's listeners from a shared stage.
ScrollBinding::ScrollBinding(ScrollerSettings s)
    : scroller_(s), key_("scroll@" + std::to_string(reinterpret_cast<uintptr_t>(this))) {}

ScrollBinding::~ScrollBinding() { detachStage(); }

Player* ScrollBinding::player() const {
  auto s = stage_.lock();
  return s ? s->player() : nullptr;
}

void ScrollBinding::detachStage() {
  Player* pl = player();
  if (!pl) return;
  pl->stage().off(ev::POINTER_UP, key_);
  if (ticker_) pl->tweens().cancel(ticker_);
  ticker_ = 0;
}

void ScrollBinding::attach(const std::shared_ptr<DisplayObject>& content, const std::shared_ptr<DisplayObject>& owner,
                           double length, Hooks hooks) {
  // Must come before stage_ is replaced below, since the old player is found through it.
  detachStage();
  hooks_ = std::move(hooks);
  owner_ = owner;
  dragging_ = false;
  attached_ = content != nullptr;
  // The content is on a stage: its player ticks the scroller and hears the release.
  Player* player = content ? content->player() : this->player();
  if (player) stage_ = player->stage().self();
  scroller_.setContent(content, length, player ? player->now() : Instant{});
  if (!content || !player) return;
  auto& pl = *player;
  content->off(ev::POINTER_DOWN, key_);
  content->off(ev::POINTER_MOVE, key_);
  content->on(
      ev::POINTER_DOWN, key_,
      [this](Event& e) {
        if (auto* p = dynamic_cast<PointerEvent*>(&e)) press({p->stageX, p->stageY});
      },
      owner);
  content->on(
      ev::POINTER_MOVE, key_,
      [this](Event& e) {
        if (auto* p = dynamic_cast<PointerEvent*>(&e)) move({p->stageX, p->stageY});
      },
      owner);
  pl.stage().on(ev::POINTER_UP, key_, [this](Event&) { release(); }, owner);
  keepTicking();  // a start position other than 0 is reached by a move
}

void ScrollBinding::press(Point stagePt) {
  // A second finger pressing during a drag does not restart it.
  if (dragging_) return;
  // Refreshed before the scroller begins, which works out its end position from the length.
  if (hooks_.length) scroller_.setContentLength(hooks_.length());
  if (hooks_.onPress) hooks_.onPress();
  scroller_.begin(hooks_.point ? hooks_.point(stagePt) : stagePt, player()->now());
  dragging_ = true;
  keepTicking();
}

void ScrollBinding::move(Point stagePt) {
  if (!dragging_) return;
  scroller_.follow(hooks_.point ? hooks_.point(stagePt) : stagePt, player()->now());
}

void ScrollBinding::release() {
  // The whole stage is listened to, so releases that belong to no drag arrive here too.
  if (!dragging_) return;
  dragging_ = false;
  scroller_.release(player()->now());
  keepTicking();
}

void ScrollBinding::keepTicking() {
  if (ticker_ || !(dragging_ || scroller_.animating())) return;
  auto owner = owner_.lock();
  Player* pl = player();
  if (!owner || !pl) return;
  ticker_ = pl->tweens().ticker(owner, [this](Instant now) {
    scroller_.update(now);
    if (dragging_ || scroller_.animating()) return true;
    // A non-zero id means a ticker is running, so it is cleared here to let the next press start
    // another.
    ticker_ = 0;
    return false;
  });
}

}  // namespace rt
