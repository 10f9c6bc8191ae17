#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/owner.h"
#include "runtime/time.h"

namespace rt {

class DisplayObject;

enum class Easing { Linear, Default, ElasticIn, ElasticOut, ExpoOut, QuadOut };

// The easing curves, from tweeny. t in [0, 1].
double ease(Easing e, double t);

// Things that run every tick after timers: tweens, scroller animations.
class Tweens {
 public:
  using Id = uint64_t;
  // Fades `target`'s alpha from `from` to `to` over `length`; `onEnd` runs once at the end. The
  // tween belongs to `target` and dies with it.
  Id alpha(const std::shared_ptr<DisplayObject>& target, double from, double to, Micros length, Easing e,
           std::function<void()> onEnd = nullptr);
  // A function called every tick with the time, until it returns false or its owner goes.
  Id ticker(const std::shared_ptr<DisplayObject>& owner, std::function<bool(Instant now)> fn);
  void cancel(Id id);
  void cancelOwners(const OwnerSet& left);
  void update(Instant now);
  bool active() const { return !items_.empty(); }
  void setStart(Instant now) { now_ = now; }

 private:
  struct Item {
    Id id;
    Owner owner;
    std::function<bool(Instant)> fn;
    bool dead = false;
  };
  std::vector<Item> items_;
  Id next_ = 1;
  Instant now_{};
};

}  // namespace rt
