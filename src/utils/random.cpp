#include "utils/random.h"

#include <cmath>
#include <utility>

double Utils::random01() {
  // 53 random bits make every double in [0, 1) on the grid of 2^-53 equally likely.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

int Utils::randomRange(int min, int max) {
  if (max < min) std::swap(min, max);
  const double span = static_cast<double>(max) - static_cast<double>(min) + 1.0;
  const double r = std::floor(random01() * span) + static_cast<double>(min);
  // random01 < 1, so r <= max; the clamp only guards rounding at the largest spans.
  return r > max ? max : static_cast<int>(r);
}
