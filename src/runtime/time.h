#pragma once
#include <chrono>

namespace rt {

// Durations on the runtime's clock are std::chrono durations; the clock itself counts
// microseconds. A duration given in milliseconds converts to one of these without loss.
using Micros = std::chrono::microseconds;

}  // namespace rt
