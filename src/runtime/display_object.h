#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/event.h"
#include "runtime/geometry.h"

namespace rt {

class Container;
class Player;
class Stage;
struct DrawContext;

// What a pointer at a stage point hits: whether anything was hit, and the object that takes the
// event (null: something that is hit on behalf of its parent, a shape or a picture).
struct Hit {
  bool hit = false;
  DisplayObject* target = nullptr;
};

// The base of everything on the display tree. Parents own their children; everything else
// refers to an object through a weak_ptr.
class DisplayObject : public EventTarget, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  ~DisplayObject() override;

  std::string name;         // instance name, "" when none
  std::string symbolName;   // library symbol it was made from, "" when made in code
  double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
  bool visible = true;
  bool mouseEnabled = true;
  std::weak_ptr<DisplayObject> mask;  // an object whose area clips this one

  virtual const char* kindName() const { return "object"; }

  Container* parent() const { return parent_; }
  virtual Stage* stage() const;
  bool onStage() const { return stage() != nullptr; }
  // The player that runs this object: its stage's (a clip off the stage: the one that runs its
  // library); null when none does.
  virtual Player* player() const;
  std::shared_ptr<DisplayObject> self() { return shared_from_this(); }
  void removeFromParent();

  Transform localTransform() const { return {scaleX, scaleY, x, y}; }
  Transform stageTransform() const;
  // Bounds of the content in the object's own coordinates (before its own transform).
  virtual Rect contentBounds() const { return {}; }
  Rect boundsOnStage() const;
  double width() const { return contentBounds().w * std::abs(scaleX); }
  double height() const { return contentBounds().h * std::abs(scaleY); }
  // Visible on screen: this object and every ancestor visible.
  bool visibleOnStage() const;
  Point globalToLocal(Point stagePt) const { return stageTransform().invert(stagePt); }
  Point localToGlobal(Point p) const { return stageTransform().apply(p); }

  // Whether a point in own coordinates falls on this object's own content.
  virtual bool hitContent(Point) const { return false; }

  // Drawing: adds the calls of this object and what it holds to `ctx`, under the parent's stage
  // transform and alpha. Hidden or transparent objects add nothing; a mask clips what it masks.
  void draw(DrawContext& ctx, const Transform& parentT, double parentAlpha) const;
  // Hit testing at a stage point: visibility and the mask first, then the object's own test.
  Hit hitTest(Point stagePt);

  // Sends the event to this object and, when it bubbles, up through its ancestors.
  void dispatch(Event& e);

  // Called for every object of a subtree that joins or leaves the stage.
  virtual void stageChanged(bool /*onStage*/) {}

  int placementIndex() const { return placement_; }
  int placementFrame() const { return placedFrame_; }

  // Other targets that hold listeners this object owns: when it leaves the stage, they let go
  // of them (see Player::subtreeLeftStage).
  void noteListenerOn(EventTarget& target);
  std::vector<EventTarget::Liveness> takeListenerTargets() { return std::move(listenerTargets_); }

 protected:
  // This object's own drawing at stage transform `t` and alpha `a` (a container: its children).
  virtual void drawSelf(DrawContext& ctx, const Transform& t, double a) const {}
  // This object's own hit test, once it is visible and inside its mask. A leaf is hit on behalf
  // of its parent when the point falls on its content and it takes the pointer.
  virtual Hit hitSelf(Point stagePt);

  friend class Container;
  friend class Clip;
  Container* parent_ = nullptr;
  int placement_ = -1;    // index of the placement in the parent's symbol, -1 if made in code
  int placedFrame_ = 0;   // the parent's frame at which this instance was placed

 private:
  std::vector<EventTarget::Liveness> listenerTargets_;
};

}  // namespace rt
