#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace rt {

// A picture in memory: RGBA, 8 bits a channel, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

}  // namespace rt
