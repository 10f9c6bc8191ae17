#pragma once
#include <cstdint>

// The app's one source of random numbers. The app seeds it from the clock at start; tests seed
// it with a fixed number so that a run repeats exactly.
struct Utils {
  static void seed(uint64_t s);
  // A uniform number in [0, 1).
  static double random01();
  // A whole number drawn uniformly from min to max inclusive: floor(random01() × (max − min + 1))
  // + min. Bounds given the wrong way round are taken the right way round.
  static int randomRange(int min, int max);
};
