#pragma once
#include <memory>

#include "runtime/shape.h"

// A marker under a pressed pointer: a filled circle of radius 10 at half opacity, centred on the
// pointer. It never takes pointer events itself.
struct TouchBlob {
  int z = 0;  // the press number it belongs to
  std::shared_ptr<rt::Shape> shape;

  static constexpr double RADIUS = 10;
  static constexpr double ALPHA = 0.5;
  static TouchBlob make(int z, rt::Color colour, double x, double y);
};
