#include "runtime/tween.h"

#include <algorithm>
#include <tweeny/easing.h>

#include "runtime/display_object.h"

namespace rt {

double ease(Easing e, double t) {
  // The curves are exact at the ends whatever tweeny's float arithmetic gives (its exponential
  // ease-out stops at 0.999), so a tween lands on its end value.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float p = static_cast<float>(t);
  using E = tweeny::easing;
  switch (e) {
    case Easing::Linear: return E::linear.run(p, 0.0, 1.0);
    case Easing::Default:
    case Easing::QuadOut: return E::quadraticOut.run(p, 0.0, 1.0);
    case Easing::ElasticIn: return E::elasticIn.run(p, 0.0, 1.0);
    case Easing::ElasticOut: return E::elasticOut.run(p, 0.0, 1.0);
    case Easing::ExpoOut: return E::exponentialOut.run(p, 0.0, 1.0);
  }
  return t;
}

// Without a target there is nothing to fade: no tween is made (id 0) and onEnd never runs.
Tweens::Id Tweens::alpha(const std::shared_ptr<DisplayObject>& target, double from, double to, Micros length,
                         Easing e, std::function<void()> onEnd) {
  if (!target) return 0;
  target->alpha = from;
  const Instant start = now_;
  std::weak_ptr<DisplayObject> weak = target;
  auto fn = [weak, from, to, length, e, start, onEnd = std::move(onEnd)](Instant now) {
    auto t = weak.lock();
    if (!t) return false;
    const double p = length > Micros::zero() ? static_cast<double>((now - start).count()) / static_cast<double>(length.count()) : 1.0;
    if (p < 1) {
      t->alpha = from + (to - from) * ease(e, p);
      return true;
    }
    t->alpha = to;
    if (onEnd) onEnd();
    return false;
  };
  const Id id = next_++;
  items_.push_back(Item{id, Owner(target), std::move(fn)});
  return id;
}

// A ticker made without an owner (null) has nothing to die with and runs until it returns false.
Tweens::Id Tweens::ticker(const std::shared_ptr<DisplayObject>& owner, std::function<bool(Instant now)> fn) {
  if (!fn) return 0;
  const Id id = next_++;
  items_.push_back(Item{id, Owner(owner), std::move(fn)});
  return id;
}

// Items are kept in the order of their ids (ids only grow and new items go at the back), so an
// item is found by binary search. Removal is immediate, also from inside an item's function:
// update() looks items up again by id after every call instead of holding indices.
namespace {
template <class V>
auto findId(V& items, Tweens::Id id) {
  auto it = std::lower_bound(items.begin(), items.end(), id, [](const auto& item, Tweens::Id v) { return item.id < v; });
  return (it != items.end() && it->id == id) ? it : items.end();
}
}  // namespace

void Tweens::cancel(Id id) {
  auto it = findId(items_, id);
  if (it != items_.end()) items_.erase(it);
}

void Tweens::cancelOwners(const OwnerSet& left) {
  std::erase_if(items_, [&](const Item& item) { return item.owner.goneWith(left); });
}

void Tweens::update(Instant now) {
  now_ = now;
  // Only the items present now run; those added while running first run at the next update.
  std::vector<Id> ids;
  ids.reserve(items_.size());
  for (const Item& item : items_) ids.push_back(item.id);

  for (Id id : ids) {
    auto it = findId(items_, id);
    if (it == items_.end() || !it->fn) continue;  // cancelled meanwhile, or running further up the stack
    std::shared_ptr<DisplayObject> owner;
    if (it->owner.owned()) {
      owner = it->owner.lock();
      if (!owner) {
        items_.erase(it);
        continue;
      }
    }
    // The function is taken out while it runs so that it survives its item being removed.
    std::function<bool(Instant)> fn = std::move(it->fn);
    it->fn = nullptr;
    const bool more = fn(now);
    it = findId(items_, id);
    if (it == items_.end()) continue;
    if (more)
      it->fn = std::move(fn);
    else
      items_.erase(it);
  }
}

}  // namespace rt
