// The time stretcher: slower by the factor asked, the pitch kept, no clicks where windows join,
// and what is said at a time heard at that time over the speed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "runtime/stretch.h"

namespace {

constexpr int kRate = 22050;

// A voiced vowel: harmonics of f0 whose strength falls with their number, as speech has them.
std::vector<int16_t> vowel(double f0, double seconds, double startAt = 0) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * kRate), 0);
  for (size_t i = static_cast<size_t>(startAt * kRate); i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate, v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(2 * M_PI * f0 * h * t + h) / h;
    s[i] = static_cast<int16_t>(v * 7000);
  }
  return s;
}

// The fundamental of the middle of `s`, by autocorrelation over 60..400 Hz, refined between
// lags.
double fundamental(const std::vector<int16_t>& s) {
  const size_t from = s.size() / 4, n = s.size() / 2;
  const int lo = kRate / 400, hi = kRate / 60;
  std::vector<double> r(hi + 2, 0);
  for (int lag = lo - 1; lag <= hi + 1; ++lag)
    for (size_t i = from; i < from + n; ++i) r[lag] += static_cast<double>(s[i]) * s[i + lag];
  // The shortest lag near the strongest: a period's multiples correlate as well as it does.
  double top = 0;
  for (int lag = lo; lag <= hi; ++lag) top = std::max(top, r[lag]);
  int best = lo;
  while (best < hi && !(r[best] >= 0.9 * top && r[best] >= r[best - 1] && r[best] >= r[best + 1])) ++best;
  double a = r[best - 1], b = r[best], c = r[best + 1];
  double shift = (a - c) / (2 * (a - 2 * b + c));
  return kRate / (best + shift);
}

// The largest step between two samples, the last 50 ms left out: the sound ends where the
// input does, mid-wave.
int largestStep(const std::vector<int16_t>& s) {
  int m = 0;
  for (size_t i = 1; i + kRate / 20 < s.size(); ++i) m = std::max(m, std::abs(s[i] - s[i - 1]));
  return m;
}

TEST(Stretch, SlowerWithThePitchKept) {
  struct Case {
    double f0, speed;
  };
  for (Case c : {Case{110, 0.75}, Case{110, 0.5}, Case{140, 0.75}, Case{140, 0.5}, Case{230, 0.5}, Case{230, 2}}) {
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz at " << c.speed);
    auto in = vowel(c.f0, 1.0);
    auto out = rt::stretch(in.data(), in.size(), 1, kRate, c.speed);
    EXPECT_EQ(out.size(), rt::stretchedFrames(in.size(), c.speed));
    EXPECT_NEAR(static_cast<double>(out.size()), in.size() / c.speed, 1.0);
    EXPECT_NEAR(fundamental(out), c.f0, c.f0 * 0.02);
    // Windows joined out of phase would show as steps far larger than the wave's own.
    EXPECT_LE(largestStep(out), largestStep(in) * 1.25);
  }
}

TEST(Stretch, WhatIsSaidAtTIsHeardAtTOverTheSpeed) {
  // Silence, then the voice from 0.4 s on: slowed, it begins at 0.4 / speed.
  auto in = vowel(140, 1.0, 0.4);
  for (double speed : {0.75, 0.5}) {
    auto out = rt::stretch(in.data(), in.size(), 1, kRate, speed);
    size_t onset = 0;
    while (onset < out.size() && std::abs(out[onset]) < 500) ++onset;
    EXPECT_NEAR(onset / static_cast<double>(kRate), 0.4 / speed, 0.025) << speed;
  }
}

TEST(Stretch, EdgeCases) {
  auto in = vowel(140, 0.2);
  EXPECT_EQ(rt::stretch(in.data(), in.size(), 1, kRate, 1.0), in);  // 1× is the sound itself
  EXPECT_TRUE(rt::stretch(nullptr, 0, 1, kRate, 0.5).empty());
  // Shorter than one window, still the length asked for.
  EXPECT_EQ(rt::stretch(in.data(), 100, 1, kRate, 0.5).size(), 200u);
  // Two channels stay two channels, each slowed alike.
  std::vector<int16_t> stereo;
  for (int16_t v : in) stereo.insert(stereo.end(), {v, static_cast<int16_t>(-v)});
  auto out = rt::stretch(stereo.data(), in.size(), 2, kRate, 0.5);
  ASSERT_EQ(out.size(), 2 * rt::stretchedFrames(in.size(), 0.5));
  for (size_t i = 0; i < out.size(); i += 2) ASSERT_NEAR(out[i], -out[i + 1], 1);
  // A speed out of reach is taken as 1, never a division by zero.
  EXPECT_EQ(rt::stretch(in.data(), in.size(), 1, kRate, 0).size(), in.size());
  EXPECT_EQ(rt::stretchedFrames(1000, 0), 1000u);
}

}  // namespace
