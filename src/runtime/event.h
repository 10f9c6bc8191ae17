#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/owner.h"

namespace rt {

class DisplayObject;

// Event type names the runtime itself raises.
namespace ev {
inline const std::string ENTER_FRAME = "enterFrame";
inline const std::string POINTER_DOWN = "pointerDown";
inline const std::string POINTER_MOVE = "pointerMove";
inline const std::string POINTER_UP = "pointerUp";
inline const std::string TAP = "tap";
inline const std::string CLICK = "click";
inline const std::string ADDED_TO_STAGE = "addedToStage";
inline const std::string REMOVED_FROM_STAGE = "removedFromStage";
inline const std::string KEY_DOWN = "keyDown";
inline const std::string CHANGE = "change";
// The focused text entry was submitted (Enter on a keyboard).
inline const std::string SUBMIT = "submit";
}  // namespace ev

class Event {
 public:
  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  virtual ~Event() = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }
  DisplayObject* target() const { return target_; }
  DisplayObject* currentTarget() const { return currentTarget_; }

  void stopPropagation() { stopped_ = true; }
  bool propagationStopped() const { return stopped_; }
  void preventDefault() {
    if (cancelable_) prevented_ = true;
  }
  bool defaultPrevented() const { return prevented_; }

  virtual std::unique_ptr<Event> clone() const { return std::make_unique<Event>(*this); }
  virtual std::string toString() const;

 private:
  friend class DisplayObject;
  friend class EventTarget;
  std::string type_;
  bool bubbles_, cancelable_;
  bool stopped_ = false, prevented_ = false;
  DisplayObject* target_ = nullptr;
  DisplayObject* currentTarget_ = nullptr;
};

// A pointer (mouse or finger) event; positions are stage units.
class PointerEvent : public Event {
 public:
  PointerEvent(std::string type, double stageX, double stageY, int pointerId, bool touch = true)
      : Event(std::move(type), true, false), stageX(stageX), stageY(stageY), pointerId(pointerId), touch(touch) {}
  std::unique_ptr<Event> clone() const override { return std::make_unique<PointerEvent>(*this); }
  double stageX, stageY;
  int pointerId;
  bool touch;
};

enum class Key { Back, Menu, Search, Other };

// Application-wide key press. The default action of Back is leaving the app.
class KeyEvent : public Event {
 public:
  KeyEvent(Key key, int code = 0) : Event(ev::KEY_DOWN, false, true), key(key), code(code) {}
  std::unique_ptr<Event> clone() const override { return std::make_unique<KeyEvent>(*this); }
  Key key;
  int code;
};

using Listener = std::function<void(Event&)>;

// Listeners behave as a set keyed by (type, key): adding the same key twice has no effect.
// A listener may name an owner other than the target; it dies when that owner leaves the stage
// (the owner keeps a weak note of the targets that hold its listeners).
class EventTarget {
 public:
  EventTarget() = default;
  EventTarget(const EventTarget&) = delete;
  EventTarget& operator=(const EventTarget&) = delete;
  virtual ~EventTarget();
  // Expires when the target goes.
  using Liveness = std::weak_ptr<EventTarget*>;
  Liveness liveness();

  // Returns false (and changes nothing) when (type, key) is already registered.
  // An empty key makes a fresh unique key.
  bool on(const std::string& type, const std::string& key, Listener fn,
          const std::shared_ptr<DisplayObject>& owner = nullptr);
  bool off(const std::string& type, const std::string& key);
  bool has(const std::string& type, const std::string& key) const;
  bool hasAny(const std::string& type) const;
  void offType(const std::string& type);
  // Removes the listeners whose owner is gone (destroyed, or among those that left).
  void offOwners(const OwnerSet& left);

  // Runs this target's listeners for the event on a copy of the list.
  void deliver(Event& e);

 private:
  struct Entry {
    std::string type, key;
    Listener fn;
    Owner owner;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  uint64_t nextKey_ = 0;
  std::shared_ptr<EventTarget*> alive_;  // made when a liveness is first asked for
};

}  // namespace rt
