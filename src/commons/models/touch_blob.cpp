/*
 * Builds a press marker that is not yet on display: the caller adds the shape to a container.
 */
#include "commons/models/touch_blob.h"

TouchBlob TouchBlob::make(int z, rt::Color colour, double x, double y) {
  TouchBlob b;
  b.z = z;
  b.shape = std::make_shared<rt::Shape>();
  b.shape->type = rt::Shape::Type::Circle;
  b.shape->r = RADIUS;
  b.shape->fill = colour;
  b.shape->alpha = ALPHA;
  b.shape->mouseEnabled = false;
  b.shape->x = x;
  b.shape->y = y;
  return b;
}
