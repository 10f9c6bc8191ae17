#pragma once
#include <string>

namespace rt {

// Where the runtime and the app write debugging lines; a platform backend implements it.
class Log {
 public:
  virtual ~Log() = default;
  virtual void debug(const std::string& line) = 0;
};

}  // namespace rt
