/*
 * Walks parent links to find an object's stage, transform and visibility and the route of a
 * bubbling event. Hit testing runs the other way: a container's hitSelf calls hitTest on its
 * children.
 */
#include "runtime/display_object.h"

#include <vector>

#include "runtime/container.h"
#include "runtime/mask.h"
#include "runtime/stage.h"

namespace rt {

DisplayObject::~DisplayObject() = default;

Stage* DisplayObject::stage() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  // A root without an override of its own answers null here, which also ends the recursion.
  return o == this ? nullptr : o->stage();
}

Player* DisplayObject::player() const {
  Stage* s = stage();
  return s ? s->player() : nullptr;
}

void DisplayObject::noteListenerOn(EventTarget& target) {
  // Expired targets go first; a living one is kept once, however often it is noted.
  std::erase_if(listenerTargets_, [](const EventTarget::Liveness& l) { return l.expired(); });
  for (auto& l : listenerTargets_)
    if (auto t = l.lock(); t && *t == &target) return;
  listenerTargets_.push_back(target.liveness());
}

void DisplayObject::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

Transform DisplayObject::stageTransform() const {
  Transform t = localTransform();
  for (const DisplayObject* p = parent_; p; p = p->parent_) t = p->localTransform().then(t);
  return t;
}

Rect DisplayObject::boundsOnStage() const { return stageTransform().apply(contentBounds()); }

bool DisplayObject::visibleOnStage() const {
  for (const DisplayObject* o = this; o; o = o->parent_)
    if (!o->visible) return false;
  return onStage();
}

void DisplayObject::dispatch(Event& e) {
  e.target_ = this;
  // The route is fixed and owned before the first listener runs, so one that removes an object
  // neither changes the route nor destroys an object still to be visited.
  std::vector<std::shared_ptr<DisplayObject>> chain;
  chain.push_back(shared_from_this());
  if (e.bubbles())
    for (DisplayObject* p = parent_; p; p = p->parent_) chain.push_back(p->shared_from_this());
  for (auto& o : chain) {
    e.currentTarget_ = o.get();
    o->deliver(e);
    if (e.propagationStopped()) break;
  }
  e.currentTarget_ = nullptr;
}

Hit DisplayObject::hitTest(Point stagePt) {
  if (!visible) return {};
  // A point outside the mask misses the children too, as they are tested in hitSelf.
  if (auto clip = maskArea(*this); clip && !clip->contains(stagePt)) return {};
  return hitSelf(stagePt);
}

Hit DisplayObject::hitSelf(Point stagePt) {
  if (!mouseEnabled || !hitContent(globalToLocal(stagePt))) return {};
  return {true, nullptr};  // pictures and shapes are hit on behalf of their parent
}

}  // namespace rt
