#pragma once
#include <cstdint>

namespace rt {

// Time comes from outside: the runtime never reads the wall clock itself.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in microseconds.
  virtual int64_t nowUs() const = 0;
  // Wall-clock time in milliseconds (virtual in tests), for notifications and the rate prompt.
  virtual int64_t wallMs() const = 0;
};

// A clock that moves only when told; tests and the headless backend use it.
class ManualClock : public Clock {
 public:
  int64_t nowUs() const override { return us_; }
  int64_t wallMs() const override { return wallBaseMs_ + us_ / 1000; }
  void set(int64_t us) { us_ = us; }
  void advance(int64_t us) { us_ += us; }
  void setWallBase(int64_t ms) { wallBaseMs_ = ms; }

 private:
  int64_t us_ = 0;
  int64_t wallBaseMs_ = 0;
};

}  // namespace rt
