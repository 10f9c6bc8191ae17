#include "runtime/shape.h"

namespace rt {

Rect Shape::contentBounds() const {
  if (type == Type::Circle) return {-r, -r, 2 * r, 2 * r};
  return {0, 0, w, h};
}

bool Shape::hitContent(Point p) const {
  if (type == Type::Circle) return p.x * p.x + p.y * p.y <= r * r;
  return Rect{0, 0, w, h}.contains(p);
}

}  // namespace rt
