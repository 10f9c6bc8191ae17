#include "runtime/stretch.h"

#include <algorithm>
#include <cmath>

namespace rt {

size_t stretchedFrames(size_t frames, double speed) {
  if (!(speed > 0) || speed == 1) return frames;
  return static_cast<size_t>(std::llround(static_cast<double>(frames) / speed));
}

namespace {

// How well the window at `p` continues the one at `t`: their correlation over the candidate's
// energy (from the running sums `sq`). Both lie inside the padded signal.
double similarity(const float* a, const double* sq, size_t p, size_t t, size_t len) {
  float cross[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  size_t j = 0;
  for (; j + 8 <= len; j += 8)
    for (size_t k = 0; k < 8; ++k) cross[k] += a[p + j + k] * a[t + j + k];
  double sum = 0;
  for (; j < len; ++j) sum += static_cast<double>(a[p + j]) * a[t + j];
  for (float c : cross) sum += c;
  return sum / std::sqrt(sq[p + len] - sq[p] + 1e-3);
}

// The signal averaged over each `by` samples, and its running sums of squares.
void decimate(const std::vector<float>& a, size_t by, std::vector<float>& d, std::vector<double>& sq) {
  d.assign(a.size() / by, 0.0f);
  for (size_t i = 0; i < d.size(); ++i) {
    float s = 0;
    for (size_t k = 0; k < by; ++k) s += a[i * by + k];
    d[i] = s / static_cast<float>(by);
  }
  sq.assign(d.size() + 1, 0.0);
  for (size_t i = 0; i < d.size(); ++i) sq[i + 1] = sq[i] + static_cast<double>(d[i]) * d[i];
}

}  // namespace

std::vector<int16_t> stretch(const int16_t* samples, size_t frames, int channels, int rate, double speed) {
  channels = std::max(channels, 1);
  const size_t ch = static_cast<size_t>(channels);
  if (!samples || frames == 0) return {};
  if (!(speed >= 0.25 && speed <= 4)) speed = 1;
  if (speed == 1) return std::vector<int16_t>(samples, samples + frames * ch);
  rate = std::max(rate, 1000);

  const size_t out = stretchedFrames(frames, speed);
  size_t len = static_cast<size_t>(std::lround(0.025 * rate)) & ~size_t{1};  // window, even
  len = std::max<size_t>(len, 16);
  const size_t hop = len / 2;                                           // output hop
  const size_t tol = static_cast<size_t>(std::lround(0.010 * rate));    // search either way
  // The signal the search compares: the channels' mean, with silence after the end so that a
  // window reaching past it reads zeros.
  const size_t pad = len + hop + tol;
  std::vector<float> a(frames + pad, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    float s = 0;
    for (size_t c = 0; c < ch; ++c) s += samples[i * ch + c];
    a[i] = s / static_cast<float>(ch);
  }
  std::vector<double> sq;
  std::vector<float> full;
  decimate(a, 1, full, sq);
  // The search runs first on a quarter of the rate (speech's periods are long enough), then
  // at the full rate around the best.
  constexpr size_t kBy = 4;
  std::vector<float> coarse;
  std::vector<double> coarseSq;
  decimate(a, kBy, coarse, coarseSq);
  std::vector<float> win(len);
  for (size_t j = 0; j < len; ++j) win[j] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * j / len));

  std::vector<float> acc((out + len) * ch, 0.0f), weight(out + len, 0.0f);
  size_t prev = 0;
  for (size_t k = 0; k * hop < out; ++k) {
    const size_t at = k * hop;
    size_t p = 0;
    if (k > 0) {
      // The input the last window would have gone on with, and where this window would be on
      // the plain pace: the best match near the latter.
      const size_t natural = std::min(prev + hop, frames);
      const auto ideal = static_cast<long long>(std::llround(static_cast<double>(k) * hop * speed));
      const size_t lo = static_cast<size_t>(std::max<long long>(0, ideal - static_cast<long long>(tol)));
      const size_t hi = std::min<size_t>(static_cast<size_t>(ideal) + tol, frames);
      size_t best = std::min(lo, hi);
      double bestScore = -1e300;
      for (size_t q = lo / kBy; q * kBy <= hi; ++q) {
        double s = similarity(coarse.data(), coarseSq.data(), q, natural / kBy, len / kBy);
        if (s > bestScore) bestScore = s, best = q * kBy;
      }
      const size_t c0 = std::max(lo, best > kBy ? best - kBy : 0), c1 = std::min(best + kBy, hi);
      bestScore = -1e300;
      p = c0;
      for (size_t q = c0; q <= c1; ++q) {
        double s = similarity(full.data(), sq.data(), q, natural, len);
        if (s > bestScore) bestScore = s, p = q;
      }
    }
    // Past the input's end a window adds neither sound nor weight, so the last of the sound
    // is the windows that still have some, not a fade cut short.
    for (size_t j = 0; j < len && p + j < frames; ++j) {
      for (size_t c = 0; c < ch; ++c) acc[(at + j) * ch + c] += win[j] * samples[(p + j) * ch + c];
      weight[at + j] += win[j];
    }
    prev = p;
  }

  std::vector<int16_t> result(out * ch);
  for (size_t i = 0; i < out; ++i) {
    const float w = weight[i];
    for (size_t c = 0; c < ch; ++c) {
      // Only the first frame has no window weight: it is the input's first frame.
      float v = w > 1e-6f ? acc[i * ch + c] / w : i == 0 ? samples[c] : 0.0f;
      result[i * ch + c] = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    }
  }
  return result;
}

}  // namespace rt
