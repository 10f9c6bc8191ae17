#pragma once
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace rt {

class DisplayObject;

// The objects of a subtree that has left the stage: what they own goes with them.
class OwnerSet {
 public:
  OwnerSet() = default;
  OwnerSet(std::vector<const DisplayObject*> objects) : objects_(std::move(objects)) {  // NOLINT: a list of objects is a set
    std::sort(objects_.begin(), objects_.end());
  }
  OwnerSet(std::initializer_list<const DisplayObject*> objects) : OwnerSet(std::vector<const DisplayObject*>(objects)) {}
  bool empty() const { return objects_.empty(); }
  bool contains(const DisplayObject* o) const { return std::binary_search(objects_.begin(), objects_.end(), o); }

 private:
  std::vector<const DisplayObject*> objects_;
};

// The owner of a timer, a delayed call, a tween or a listener: held weakly and known by
// identity. The scheduler, the tweens and the event targets keep one each and sweep by it.
class Owner {
 public:
  Owner() = default;
  Owner(const std::shared_ptr<DisplayObject>& o) : weak_(o), raw_(o.get()) {}  // NOLINT: an object owns

  bool owned() const { return raw_ != nullptr; }
  // Owned, and the owner no longer exists.
  bool expired() const { return owned() && weak_.expired(); }
  // Owned, and the owner is gone: destroyed, or among the objects that left the stage.
  bool goneWith(const OwnerSet& left) const { return owned() && (weak_.expired() || left.contains(raw_)); }
  std::shared_ptr<DisplayObject> lock() const { return weak_.lock(); }

 private:
  std::weak_ptr<DisplayObject> weak_;
  const DisplayObject* raw_ = nullptr;
};

}  // namespace rt
