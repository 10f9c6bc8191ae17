#pragma once
#include <chrono>
#include <cstdint>

namespace rt {

// The runtime's one time type. Time comes from outside (a `Clock`): an `Instant` is a point on
// that clock, counted in microseconds from its start; the difference of two is a `Micros`.
// Durations given in milliseconds (`std::chrono::milliseconds`, or `Millis` with a fraction)
// convert to these; a fractional duration rounds to the microsecond with `toMicros`.
using Micros = std::chrono::microseconds;
using Millis = std::chrono::duration<double, std::milli>;

struct RuntimeClock {
  using duration = Micros;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<RuntimeClock, duration>;
  static constexpr bool is_steady = true;
};
using Instant = RuntimeClock::time_point;

// An instant `us` microseconds after the clock's start, and back.
constexpr Instant atMicros(int64_t us) { return Instant(Micros(us)); }
constexpr int64_t sinceStartUs(Instant t) { return t.time_since_epoch().count(); }
// Whole milliseconds from the clock's start (the fraction dropped).
constexpr int64_t sinceStartMs(Instant t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
// Milliseconds, with the fraction, from the clock's start or of a duration.
constexpr double toMillis(Instant t) { return Millis(t.time_since_epoch()).count(); }
constexpr double toMillis(Micros d) { return Millis(d).count(); }
// A duration with a fraction of a microsecond, rounded to the nearest one.
template <class Rep, class Period>
constexpr Micros toMicros(std::chrono::duration<Rep, Period> d) {
  return std::chrono::round<Micros>(std::chrono::duration<double, std::micro>(d));
}

}  // namespace rt
