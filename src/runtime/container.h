#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/display_object.h"

namespace rt {

class Container : public DisplayObject {
 public:
  ~Container() override;
  const char* kindName() const override { return "container"; }

  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  size_t numChildren() const { return children_.size(); }
  DisplayObject* childAt(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // First child with this instance name, or null.
  DisplayObject* childByName(const std::string& n) const;
  template <class T>
  T* child(const std::string& n) const { return dynamic_cast<T*>(childByName(n)); }
  int indexOf(const DisplayObject* c) const;

  // Adds on top (or at `index`); a child that has a parent is taken from it first.
  void addChild(std::shared_ptr<DisplayObject> c);
  void addChildAt(std::shared_ptr<DisplayObject> c, size_t index);
  std::shared_ptr<DisplayObject> removeChild(DisplayObject* c);
  void removeAllChildren();

  bool mouseChildren = true;
  Rect contentBounds() const override;

 protected:
  void drawSelf(DrawContext& ctx, const Transform& t, double a) const override;
  Hit hitSelf(Point stagePt) override;

  std::vector<std::shared_ptr<DisplayObject>> children_;
};

}  // namespace rt
