/*
 * Flattens the display tree into a list of draw commands and prints such a list as text.
 * buildDrawList starts at the stage's children with an identity transform and full alpha;
 * DisplayObject::draw combines both with the object's own values and passes them to drawSelf. The
 * shared DrawContext collects the commands in visiting order, so list order is paint order and
 * clips must open and close in pairs.
 */
#include "runtime/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "runtime/bitmap.h"
#include "runtime/clip.h"
#include "runtime/mask.h"
#include "runtime/shape.h"
#include "runtime/stage.h"

namespace rt {

// Numbers are compared exactly and the image by pointer, so two separately loaded copies of one
// picture make the commands unequal.
bool DrawCmd::operator==(const DrawCmd& o) const {
  auto sameRect = [](const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
  return op == o.op && sameRect(r, o.r) && radius == o.radius && fill == o.fill && stroke == o.stroke &&
         strokeWidth == o.strokeWidth && alpha == o.alpha && text == o.text && font == o.font && size == o.size &&
         align == o.align && bold == o.bold && caret == o.caret && file == o.file && image == o.image;
}

// Shared steps of every object: visibility, alpha, transform and the mask's clip around the
// object's own drawing.
void DisplayObject::draw(DrawContext& ctx, const Transform& parentT, double parentAlpha) const {
  if (!visible) return;
  // Alphas multiply down the tree: 0.5 under a parent at 0.5 draws at 0.25. An own alpha above 1
  // counts as 1, so a child can't outshine its parent.
  const double a = parentAlpha * std::clamp(alpha, 0.0, 1.0);
  if (a <= 0) return;
  const Transform t = parentT.then(localTransform());
  // The area is already in stage units, so the transform is not applied to it. A mask with an
  // empty area still pushes a clip, of zero size.
  const std::optional<Rect> clip = maskArea(*this);
  if (clip) {
    DrawCmd c;
    c.op = DrawCmd::Op::PushClip;
    c.r = *clip;
    ctx.out.push_back(c);
  }
  drawSelf(ctx, t, a);
  // Tests the same value as the push did, which keeps each PushClip matched by a PopClip.
  if (clip) {
    DrawCmd c;
    c.op = DrawCmd::Op::PopClip;
    ctx.out.push_back(c);
  }
}

DrawList buildDrawList(const Stage& stage, const void* focus) {
  DrawList out;
  DrawContext ctx{out, focus};
  for (auto& ch : stage.children()) ch->draw(ctx, Transform{}, 1.0);
  return out;
}

namespace {
// %g keeps six significant digits, so 0.1 + 0.2 prints as 0.3, and lists that differ by rounding
// noise print alike.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}
std::string rect(const Rect& r) { return num(r.x) + " " + num(r.y) + " " + num(r.w) + " " + num(r.h); }
const char* opName(DrawCmd::Op op) {
  switch (op) {
    case DrawCmd::Op::Rect: return "rect";
    case DrawCmd::Op::RoundRect: return "roundrect";
    case DrawCmd::Op::Circle: return "circle";
    case DrawCmd::Op::Text: return "text";
    case DrawCmd::Op::Image: return "image";
    case DrawCmd::Op::PushClip: return "clip";
    case DrawCmd::Op::PopClip: return "unclip";
  }
  return "?";
}
}  // namespace

std::string drawListText(const DrawList& list) {
  std::string out;
  for (const DrawCmd& c : list) {
    std::string line = opName(c.op);
    switch (c.op) {
      case DrawCmd::Op::PopClip: break;
      case DrawCmd::Op::PushClip: line += " " + rect(c.r); break;
      case DrawCmd::Op::Rect:
      case DrawCmd::Op::RoundRect:
      case DrawCmd::Op::Circle:
        line += " " + rect(c.r) + " fill=" + c.fill.hex();
        // A zero radius, a zero stroke width and an alpha of 1 are left out, so a plain shape
        // gives a short line.
        if (c.radius) line += " radius=" + num(c.radius);
        if (c.strokeWidth) line += " stroke=" + c.stroke.hex() + " width=" + num(c.strokeWidth);
        break;
      case DrawCmd::Op::Text:
        line += " " + rect(c.r) + " \"" + c.text + "\" size=" + num(c.size) + " color=" + c.fill.hex();
        if (c.caret) line += " caret";
        break;
      case DrawCmd::Op::Image: line += " " + rect(c.r) + " " + c.file; break;
    }
    if (c.op != DrawCmd::Op::PushClip && c.op != DrawCmd::Op::PopClip && c.alpha != 1) line += " alpha=" + num(c.alpha);
    out += line + "\n";
  }
  return out;
}

}  // namespace rt
