#pragma once
#include "runtime/display_object.h"

namespace rt {

class Shape : public DisplayObject {
 public:
  enum class Type { Rect, RoundRect, Circle };
  const char* kindName() const override { return "shape"; }

  Type type = Type::Rect;
  double w = 0, h = 0, r = 0;  // a circle is centred on the origin with radius r
  Color fill{0, 0, 0, 0};
  Color stroke{0, 0, 0, 0};
  double strokeWidth = 0;

  Rect contentBounds() const override;
  bool hitContent(Point p) const override;

 protected:
  void drawSelf(DrawContext& ctx, const Transform& t, double a) const override;
};

}  // namespace rt
