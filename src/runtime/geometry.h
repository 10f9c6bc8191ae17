/*
 * Small value types for positions, areas, placement and colour, with the arithmetic the display
 * tree needs.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace rt {

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  // Left and top edges are inside, right and bottom are not: a 10 wide rectangle at 0 holds x = 0
  // but not x = 10, so neighbours never share a point.
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Rect united(const Rect& o) const {
    // An empty rectangle adds nothing, not even its position.
    if (empty()) return o;
    if (o.empty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    double r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
    return {l, t, r - l, b - t};
  }
  Rect intersected(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
    // Rectangles that merely touch count as not overlapping.
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
  }
  double centerX() const { return x + w / 2; }
  double centerY() const { return y + h / 2; }
};

// Scale-then-translate transform; the display tree has no rotation.
struct Transform {
  double sx = 1, sy = 1, tx = 0, ty = 0;
  Point apply(Point p) const { return {p.x * sx + tx, p.y * sy + ty}; }
  Point invert(Point p) const {
    // A zero scale can't be undone; that coordinate becomes 0 instead of a division by zero.
    return {sx != 0 ? (p.x - tx) / sx : 0, sy != 0 ? (p.y - ty) / sy : 0};
  }
  Rect apply(const Rect& r) const {
    Point a = apply(Point{r.x, r.y});
    Point b = apply(Point{r.x + r.w, r.y + r.h});
    // A negative scale swaps the corners: x = 2, w = 3 under sx = -1 gives -2 and -5, hence x =
    // -5, w = 3.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
  // this ∘ child: apply child first, then this.
  Transform then(const Transform& child) const {
    return {sx * child.sx, sy * child.sy, sx * child.tx + tx, sy * child.ty + ty};
  }
};

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color&) const = default;
  // "#rrggbb" or "#rrggbbaa"; anything else gives opaque black.
  static Color parse(const std::string& s);
  std::string hex() const;
};

}  // namespace rt
