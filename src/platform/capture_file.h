#pragma once
// A microphone fed from a WAV file, for tests and for runs without a real one: recording from
// it gives the file's samples for as long as the recording lasted, on whatever clock it is given.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "runtime/time.h"

namespace platform {

// Reads a RIFF WAVE file of 8- or 16-bit PCM (mono, or more channels, mixed down to mono), a
// regular file of at most MAX_CAPTURE_BYTES. Empty, with the reason in `why`, when the file
// cannot be read, is larger, or is of another kind.
std::optional<Pcm> readWav(const std::string& path, std::string* why = nullptr);
// The same from the file's bytes.
std::optional<Pcm> parseWav(const std::string& bytes, std::string* why = nullptr);

// The peak (0 to 1) of each of `bins` equal parts of `samples` (mono at `rate`) from `fromMs`
// to `toMs`; parts past the end are 0.
std::vector<float> peaksOf(const int16_t* samples, size_t count, int rate, double fromMs, double toMs, int bins);
inline std::vector<float> peaksOf(const Pcm& p, int bins) {
  return peaksOf(p.samples.data(), p.samples.size(), p.rate, 0, p.ms(), bins);
}

class FileCapture : public CaptureService {
 public:
  // `now` is the clock that says how long the learner held the microphone. A file that
  // cannot be read acts as no microphone at all.
  FileCapture(const std::string& wavPath, std::function<rt::Instant()> now);
  // No source: no microphone.
  FileCapture(std::optional<Pcm> source, std::function<rt::Instant()> now);

  void setSource(std::optional<Pcm> source) { source_ = std::move(source); }
  // Every start is refused with `why` (a learner who says no), until cleared.
  void refuseWith(std::optional<CaptureRefusal> why) { refusal_ = why; }

  void start(std::function<void(CaptureRefusal)> onRefused) override;
  Pcm stop(int maxMs) override;

  bool usable() const { return source_.has_value(); }
  const std::string& problem() const { return problem_; }

 private:
  std::optional<Pcm> source_;
  std::string problem_;
  std::function<rt::Instant()> now_;
  std::optional<rt::Instant> started_;
  std::optional<CaptureRefusal> refusal_;
};

}  // namespace platform
