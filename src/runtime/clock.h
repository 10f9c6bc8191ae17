#pragma once
#include <cstdint>

#include "runtime/time.h"

namespace rt {

// Time comes from outside: the runtime never reads the wall clock itself.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time.
  virtual Instant now() const = 0;
  // Wall-clock time in milliseconds since 1970 (virtual in tests), for notifications and the
  // rate prompt: a date, not a point on the runtime's clock.
  virtual int64_t wallMs() const = 0;
};

// A clock that moves only when told; tests and the headless backend use it.
class ManualClock : public Clock {
 public:
  Instant now() const override { return now_; }
  int64_t wallMs() const override {
    return wallBaseMs_ + sinceStartMs(now_);
  }
  void set(Instant t) { now_ = t; }
  void advance(Micros d) { now_ += d; }
  void setWallBase(int64_t ms) { wallBaseMs_ = ms; }

 private:
  Instant now_{};
  int64_t wallBaseMs_ = 0;
};

}  // namespace rt
