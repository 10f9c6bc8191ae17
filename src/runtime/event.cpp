/*
 * Holds a target's listeners in the order they were added and runs those that match an event's
 * type. Entries are shared pointers, so a delivery in progress can keep using one that has just
 * been taken off the list. Listeners leave by key, by type, or together with their owner.
 */
#include "runtime/event.h"

#include <algorithm>

#include "runtime/display_object.h"

namespace rt {

std::string Event::toString() const {
  return "[Event type=\"" + type_ + "\" bubbles=" + (bubbles_ ? "true" : "false") +
         " cancelable=" + (cancelable_ ? "true" : "false") + "]";
}

EventTarget::~EventTarget() = default;

// The target holds the one strong pointer, so the weak copies given out expire when it is
// destroyed.
EventTarget::Liveness EventTarget::liveness() {
  if (!alive_) alive_ = std::make_shared<EventTarget*>(this);
  return alive_;
}

bool EventTarget::on(const std::string& type, const std::string& key, Listener fn,
                     const std::shared_ptr<DisplayObject>& owner) {
  std::string k = key;
  // Gives "#0", "#1" and so on, counted per target; the caller is not told the key.
  if (k.empty()) k = "#" + std::to_string(nextKey_++);
  if (has(type, k)) return false;
  auto e = std::make_shared<Entry>();
  e->type = type;
  e->key = k;
  e->fn = std::move(fn);
  // A listener owned by its own target is stored as unowned, so offOwners keeps it when the target
  // leaves the stage.
  if (owner && static_cast<EventTarget*>(owner.get()) != this) {
    e->owner = owner;
    // Lets Player::subtreeLeftStage find this target when the owner leaves.
    owner->noteListenerOn(*this);
  }
  entries_.push_back(std::move(e));
  return true;
}

bool EventTarget::off(const std::string& type, const std::string& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->type == type && (*it)->key == key) {
      (*it)->removed = true;
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

bool EventTarget::has(const std::string& type, const std::string& key) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& e) { return e->type == type && e->key == key; });
}

bool EventTarget::hasAny(const std::string& type) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->type == type; });
}

void EventTarget::offType(const std::string& type) {
  std::erase_if(entries_, [&](const auto& e) {
    if (e->type != type) return false;
    e->removed = true;
    return true;
  });
}

void EventTarget::offOwners(const OwnerSet& left) {
  std::erase_if(entries_, [&](const auto& e) {
    const bool gone = e->owner.goneWith(left);
    if (gone) e->removed = true;
    return gone;
  });
}

void EventTarget::deliver(Event& e) {
  // A copy: a listener removed meanwhile still hears this event; one added waits.
  std::vector<std::shared_ptr<Entry>> copy;
  for (const auto& en : entries_)
    if (en->type == e.type()) copy.push_back(en);
  for (const auto& en : copy) {
    // A listener whose owner was destroyed, perhaps by an earlier listener in this loop, is
    // dropped without being called.
    if (en->owner.expired()) {
      off(en->type, en->key);
      continue;
    }
    en->fn(e);
  }
}

}  // namespace rt
