#pragma once
#include <cstdint>
#include <random>

// The app's one source of random numbers, one for each run (AppState::utils). The app seeds it
// from the clock at start; tests seed it with a fixed number so that a run repeats exactly.
class Utils {
 public:
  void seed(uint64_t s) { engine_.seed(s); }
  // A uniform number in [0, 1).
  double random01();
  // A whole number drawn uniformly from min to max inclusive: floor(random01() × (max − min + 1))
  // + min. Bounds given the wrong way round are taken the right way round.
  int randomRange(int min, int max);

 private:
  std::mt19937_64 engine_{0x5eed};
};
