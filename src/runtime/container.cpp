#include "runtime/container.h"

#include <algorithm>

#include "runtime/draw.h"
#include "runtime/mask.h"
#include "runtime/player.h"
#include "runtime/stage.h"

namespace rt {

namespace {
void notifyStage(DisplayObject* o, bool on) {
  o->stageChanged(on);
  if (auto* c = dynamic_cast<Container*>(o))
    for (auto& ch : std::vector<std::shared_ptr<DisplayObject>>(c->children())) notifyStage(ch.get(), on);
}
}  // namespace

// A child that outlives its container (held elsewhere, like the target of an event whose
// listener turned the page) must not point at the container that is gone.
Container::~Container() {
  for (auto& c : children_) c->parent_ = nullptr;
}

DisplayObject* Container::childByName(const std::string& n) const {
  for (auto& c : children_)
    if (c->name == n) return c.get();
  return nullptr;
}

int Container::indexOf(const DisplayObject* c) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == c) return static_cast<int>(i);
  return -1;
}

void Container::addChild(std::shared_ptr<DisplayObject> c) { addChildAt(std::move(c), children_.size()); }

void Container::addChildAt(std::shared_ptr<DisplayObject> c, size_t index) {
  if (!c || c.get() == this) return;
  if (c->parent_ == this) {
    // A move within this container: no stage change.
    auto it = std::find(children_.begin(), children_.end(), c);
    children_.erase(it);
    children_.insert(children_.begin() + static_cast<long>(std::min(index, children_.size())), c);
    return;
  }
  if (c->parent_) c->parent_->removeChild(c.get());
  c->parent_ = this;
  children_.insert(children_.begin() + static_cast<long>(std::min(index, children_.size())), c);
  if (onStage()) notifyStage(c.get(), true);
}

std::shared_ptr<DisplayObject> Container::removeChild(DisplayObject* c) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == c; });
  if (it == children_.end()) return nullptr;
  auto keep = *it;
  Stage* st = stage();
  children_.erase(it);
  if (st) {
    notifyStage(keep.get(), false);
    if (Player* p = st->player()) p->subtreeLeftStage(keep.get());
  }
  keep->parent_ = nullptr;
  return keep;
}

void Container::removeAllChildren() {
  while (!children_.empty()) removeChild(children_.back().get());
}

Rect Container::contentBounds() const {
  Rect r;
  for (auto& c : children_) {
    if (!c->visible) continue;
    Rect b = c->localTransform().apply(c->contentBounds());
    r = r.united(b);
  }
  return r;
}

void Container::drawSelf(DrawContext& ctx, const Transform& t, double a) const {
  const auto masks = siblingMasks(*this);
  for (auto& ch : children_)
    if (!isIn(masks, ch.get())) ch->draw(ctx, t, a);
}

Hit Container::hitSelf(Point stagePt) {
  const auto masks = siblingMasks(*this);
  for (size_t i = children_.size(); i-- > 0;) {
    DisplayObject* ch = children_[i].get();
    if (isIn(masks, ch)) continue;
    Hit r = ch->hitTest(stagePt);
    if (!r.hit) continue;
    if (mouseChildren && r.target) return r;
    // The rest of what is hit inside counts for the container; one that takes no pointer lets
    // it through to what lies beneath.
    if (mouseEnabled) return {true, this};
    if (!mouseChildren) return {};
  }
  return {};
}

}  // namespace rt
