#include "runtime/draw.h"

#include <algorithm>

#include "runtime/bitmap.h"
#include "runtime/clip.h"
#include "runtime/shape.h"
#include "runtime/stage.h"

namespace rt {

bool DrawCmd::operator==(const DrawCmd& o) const {
  auto sameRect = [](const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
  return op == o.op && sameRect(r, o.r) && radius == o.radius && fill == o.fill && stroke == o.stroke &&
         strokeWidth == o.strokeWidth && alpha == o.alpha && text == o.text && font == o.font && size == o.size &&
         align == o.align && bold == o.bold && caret == o.caret && file == o.file && image == o.image;
}

namespace {

void emit(const DisplayObject& o, const Transform& parentT, double parentAlpha, const void* focus, DrawList& out) {
  if (!o.visible) return;
  double a = parentAlpha * std::clamp(o.alpha, 0.0, 1.0);
  if (a <= 0) return;
  Transform t = parentT.then(o.localTransform());
  bool clipped = false;
  if (auto m = o.mask.lock()) {
    DrawCmd c;
    c.op = DrawCmd::Op::PushClip;
    c.r = m->boundsOnStage();
    out.push_back(c);
    clipped = true;
  }
  if (auto* s = dynamic_cast<const Shape*>(&o)) {
    DrawCmd c;
    c.op = s->type == Shape::Type::Circle ? DrawCmd::Op::Circle
           : s->type == Shape::Type::RoundRect ? DrawCmd::Op::RoundRect
                                               : DrawCmd::Op::Rect;
    c.r = t.apply(s->contentBounds());
    c.radius = s->r * std::abs(t.sx);
    c.fill = s->fill;
    c.stroke = s->stroke;
    c.strokeWidth = s->strokeWidth * std::abs(t.sx);
    c.alpha = a;
    out.push_back(c);
  } else if (auto* tf = dynamic_cast<const TextField*>(&o)) {
    DrawCmd c;
    c.op = DrawCmd::Op::Text;
    c.r = t.apply(tf->contentBounds());
    c.text = tf->text;
    c.font = tf->font;
    c.size = tf->size * std::abs(t.sy);
    c.fill = tf->color;
    c.align = tf->align;
    c.bold = tf->bold;
    c.alpha = a;
    c.caret = focus == static_cast<const void*>(tf);
    out.push_back(c);
  } else if (auto* b = dynamic_cast<const Bitmap*>(&o)) {
    DrawCmd c;
    c.op = DrawCmd::Op::Image;
    c.r = t.apply(b->contentBounds());
    c.file = b->file;
    c.image = b->image;
    c.alpha = a;
    out.push_back(c);
  }
  if (auto* cont = dynamic_cast<const Container*>(&o)) {
    // An object that masks another is not drawn.
    std::vector<const DisplayObject*> masks;
    for (auto& ch : cont->children())
      if (auto m = ch->mask.lock()) masks.push_back(m.get());
    for (auto& ch : cont->children())
      if (masks.empty() || std::find(masks.begin(), masks.end(), ch.get()) == masks.end()) emit(*ch, t, a, focus, out);
  }
  if (clipped) {
    DrawCmd c;
    c.op = DrawCmd::Op::PopClip;
    out.push_back(c);
  }
}

}  // namespace

DrawList buildDrawList(const Stage& stage, const void* focus) {
  DrawList out;
  for (auto& ch : stage.children()) emit(*ch, Transform{}, 1.0, focus, out);
  return out;
}

}  // namespace rt
