#pragma once
#include <string>

// Settings the pointer tracker reads.
struct Config {
  // A TouchType name; "" is the default mode.
  static inline std::string SYSTEM_TOUCH_MODE = "";
  // Draw a marker under every pressed pointer.
  static inline bool SYSTEM_SHOW_BLOBS = false;
};
