/*
 * Gives rectangles and circles their bounds, hit area and draw command, with circles centred on
 * the origin and the others starting at it.
 */
#include "runtime/shape.h"

#include "runtime/draw.h"

namespace rt {

Rect Shape::contentBounds() const {
  if (type == Type::Circle) return {-r, -r, 2 * r, 2 * r};
  return {0, 0, w, h};
}

bool Shape::hitContent(Point p) const {
  if (type == Type::Circle) return p.x * p.x + p.y * p.y <= r * r;
  return Rect{0, 0, w, h}.contains(p);
}

void Shape::drawSelf(DrawContext& ctx, const Transform& t, double a) const {
  DrawCmd c;
  c.op = type == Type::Circle ? DrawCmd::Op::Circle : type == Type::RoundRect ? DrawCmd::Op::RoundRect : DrawCmd::Op::Rect;
  c.r = t.apply(contentBounds());
  // The absolute scale keeps a mirrored shape's radius positive: r 10 at sx -2 gives 20.
  c.radius = r * std::abs(t.sx);
  c.fill = fill;
  c.stroke = stroke;
  c.strokeWidth = strokeWidth * std::abs(t.sx);
  c.alpha = a;
  ctx.out.push_back(c);
}

}  // namespace rt
