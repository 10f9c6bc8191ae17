#pragma once
#include <memory>
#include <string>

#include "runtime/image.h"
#include "runtime/display_object.h"

namespace rt {

// A picture: a file of the pack (or any path) or an image held in memory.
class Bitmap : public DisplayObject {
 public:
  const char* kindName() const override { return "bitmap"; }
  std::string file;
  std::shared_ptr<const Image> image;
  double w = 0, h = 0;

  Rect contentBounds() const override { return {0, 0, w, h}; }
  bool hitContent(Point p) const override { return Rect{0, 0, w, h}.contains(p); }

 protected:
  void drawSelf(DrawContext& ctx, const Transform& t, double a) const override;
};

}  // namespace rt
