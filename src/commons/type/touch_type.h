#pragma once
#include <string>

// The pointer modes the tracker knows. Every mode, and the empty setting, listens to the
// platform's pointer down, move and up events on the stage in the same way.
struct TouchType {
  static inline const std::string TUIO = "tuio";
  static inline const std::string PQLABS = "pqlabs";
  static inline const std::string MOUSE = "mouse";
  static inline const std::string MSMULTITOUCH = "msmultitouch";
  static inline const std::string DEFAULT = MOUSE;
};
