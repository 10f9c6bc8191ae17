/*
 * Draws a bitmap by queuing one image command, with its w by h box mapped through `t`.
 */
#include "runtime/bitmap.h"

#include "runtime/draw.h"

namespace rt {

void Bitmap::drawSelf(DrawContext& ctx, const Transform& t, double a) const {
  DrawCmd c;
  c.op = DrawCmd::Op::Image;
  c.r = t.apply(contentBounds());
  c.file = file;
  c.image = image;
  c.alpha = a;
  ctx.out.push_back(c);
}

}  // namespace rt
