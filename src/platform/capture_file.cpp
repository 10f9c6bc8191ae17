/*
 * Turns WAV bytes into mono 16-bit samples and gives them out as if a microphone had recorded
 * them. readWav reads the file within the size limit and hands the bytes to parseWav, which walks
 * the chunks. FileCapture keeps the result: start notes the time on the given clock, and stop
 * copies samples from the beginning of the source for the time that has passed since. A stop
 * without an accepted start gives an empty recording.
 */
#include "platform/capture_file.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform {

namespace {

// Each byte goes through uint8_t, since a plain char may be negative and its sign would fill the
// higher bits. There is no bounds check here: the caller makes sure that the bytes from `at`
// exist.
uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

std::optional<Pcm> fail(std::string* why, const std::string& what) {
  if (why) *why = what;
  return std::nullopt;
}

}  // namespace

std::optional<Pcm> parseWav(const std::string& b, std::string* why) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    return fail(why, "not a RIFF WAVE file");
  int channels = 0, rate = 0, bits = 0;
  bool fmt = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    uint64_t len = le32(b, at + 4);
    size_t body = at + 8;
    if (body + len > b.size()) len = b.size() - body;  // a truncated last chunk: what is there
    if (id == "fmt ") {
      if (len < 16) return fail(why, "a short fmt chunk");
      uint16_t format = le16(b, body);
      channels = le16(b, body + 2);
      rate = static_cast<int>(le32(b, body + 4));
      bits = le16(b, body + 14);
      // 1: PCM; 0xFFFE: extensible, whose samples here are PCM as well.
      if (format != 1 && format != 0xFFFE) return fail(why, "not PCM (format " + std::to_string(format) + ")");
      if (channels < 1 || rate < 1000 || rate > 384000 || (bits != 8 && bits != 16))
        return fail(why, "unsupported: " + std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz, " +
                             std::to_string(bits) + " bits");
      fmt = true;
    } else if (id == "data") {
      if (!fmt) return fail(why, "data before fmt");
      // A frame holds one sample of every channel: 16-bit stereo takes 4 bytes, so 10 bytes of
      // data make 2 frames and the last 2 bytes are dropped.
      const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
      const size_t frames = static_cast<size_t>(len) / frameBytes;
      Pcm out;
      out.rate = rate;
      out.samples.resize(frames);
      for (size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
          size_t p = body + f * frameBytes + static_cast<size_t>(c) * (bits / 8);
          // 8-bit samples are unsigned with silence at 128; scaled to the 16-bit range, 0 becomes
          // -32768 and 255 becomes 32512.
          sum += bits == 16 ? static_cast<int16_t>(le16(b, p)) : (static_cast<uint8_t>(b[p]) - 128) * 256;
        }
        out.samples[f] = static_cast<int16_t>(sum / channels);
      }
      return out;
    }
    // A chunk of odd length is followed by a padding byte that its length does not count: after 5
    // bytes of body the next header starts at the 6th.
    at = body + len + (len & 1);
  }
  return fail(why, fmt ? "no data chunk" : "no fmt chunk");
}

std::optional<Pcm> readWav(const std::string& path, std::string* why) {
  // A regular file of a size a recording can be: a FIFO, a device or a huge file is refused at once.
  FileText got = readSmallFile(path, MAX_CAPTURE_BYTES);
  if (!got.ok()) return fail(why, "cannot use " + path + ": " + got.why);
  std::string reason;
  auto pcm = parseWav(got.text, &reason);
  if (!pcm) return fail(why, path + ": " + reason);
  return pcm;
}

std::vector<float> peaksOf(const int16_t* samples, size_t count, int rate, double fromMs, double toMs, int bins) {
  std::vector<float> out(static_cast<size_t>(std::max(0, bins)), 0.0f);
  if (bins <= 0 || rate <= 0 || toMs <= fromMs) return out;
  // Samples in one part, as a fraction: 1000 ms at 8000 Hz in 10 parts gives 800.
  const double perBin = (toMs - fromMs) / bins * rate / 1000.0;
  const double first = std::max(0.0, fromMs) * rate / 1000.0;
  for (int i = 0; i < bins; ++i) {
    size_t a = static_cast<size_t>(first + i * perBin), z = static_cast<size_t>(first + (i + 1) * perBin);
    // Each part looks at one sample at least, even when there are more parts than samples. Past
    // the end, `count` pulls z down to a or below, the inner loop does not run and the peak stays
    // 0.
    z = std::min(std::max(z, a + 1), count);
    int peak = 0;
    for (size_t k = a; k < z; ++k) peak = std::max(peak, std::abs(static_cast<int>(samples[k])));
    out[static_cast<size_t>(i)] = static_cast<float>(peak) / 32768.0f;
  }
  return out;
}

FileCapture::FileCapture(const std::string& wavPath, std::function<rt::Instant()> now) : now_(std::move(now)) {
  source_ = readWav(wavPath, &problem_);
}

FileCapture::FileCapture(std::optional<Pcm> source, std::function<rt::Instant()> now) : source_(std::move(source)), now_(std::move(now)) {}

void FileCapture::start(std::function<void(CaptureRefusal)> onRefused) {
  // A start during a recording begins it anew, and a refused start leaves nothing for stop to
  // return.
  started_.reset();
  if (!source_ || refusal_) {
    if (onRefused) onRefused(refusal_ ? *refusal_ : CaptureRefusal::NoDevice);
    return;
  }
  started_ = now_();
}

Pcm FileCapture::stop(int maxMs) {
  Pcm out;
  if (!source_ || !started_) return out;
  int64_t heldUs = std::max<int64_t>(0, (now_() - *started_).count());
  started_.reset();
  int64_t ms = std::min<int64_t>(heldUs / 1000, std::max(0, maxMs));
  // Held for 500 ms at 16000 Hz: 500 * 16000 / 1000 = 8000 samples, or the whole source if it is
  // shorter.
  size_t n = std::min(source_->samples.size(), static_cast<size_t>(ms * source_->rate / 1000));
  out.rate = source_->rate;
  out.samples.assign(source_->samples.begin(), source_->samples.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

}  // namespace platform
