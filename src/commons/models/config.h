#pragma once
#include <string>

// Settings the pointer tracker reads; a run holds its own (AppState::config).
struct Config {
  // A TouchType name; "" is the default mode.
  std::string SYSTEM_TOUCH_MODE = "";
  // Draw a marker under every pressed pointer.
  bool SYSTEM_SHOW_BLOBS = false;
};
