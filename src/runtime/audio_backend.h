#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/time.h"

namespace rt {

using ChannelId = int64_t;

// The audio the runtime calls, implemented by each platform backend. Plays packaged sounds by
// name. Single sounds and the streams laid along clip timelines go
// through the same calls; a stream is just a sound started at an offset.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool has(const std::string& name) const = 0;
  // Length of a packaged sound in ms, or -1 when it is unknown.
  virtual int lengthMs(const std::string& name) const = 0;
  // Starts `name` at `offsetMs` into the sound. Empty when no channel can be given.
  virtual std::optional<ChannelId> play(const std::string& name, double offsetMs, bool stream) = 0;
  virtual void stop(ChannelId id) = 0;
  virtual bool isPlaying(ChannelId id) const = 0;
  // The platform's global stop: every channel and every stream.
  virtual void stopAll() = 0;
  // A hint that `name` may start soon (a clip with that stream has just been made): a backend
  // that decodes ahead can begin now, so that the start itself is quick.
  virtual void prepare(const std::string& name) {}
  // How far channel `id` has played by the player's instant `now`, measured on the audio
  // device's own clock, for a stream's timeline to follow; none when the backend does not
  // know (the timeline then follows the player's clock).
  virtual std::optional<Micros> played(ChannelId id, Instant now) const { return std::nullopt; }
  // How fast the sounds started from now on play, the pitch kept (1, 0.75, 0.5). Offsets given
  // to `play` and `lengthMs` stay in the sound's own time; a sound at speed s lasts its length
  // over s, and `played` counts the device's time, not the sound's. A backend that makes its
  // slowed sounds ahead makes the prepared ones now.
  virtual void setSpeed(double speed) {}

  // Sounds made while the app runs (the learner's recordings): mono 16-bit samples at `rate`,
  // registered under `name` (replacing a sound of that name, which stops) so that `play`,
  // `has` and `lengthMs` know them. False where the backend cannot keep them.
  virtual bool setPcm(const std::string& name, const std::vector<int16_t>& samples, int rate) { return false; }
  // The loudness of `name` from `fromMs` to `toMs` in `bins` equal parts, each the peak
  // (0 to 1) of its part; empty when the samples are not known here.
  virtual std::vector<float> peaks(const std::string& name, double fromMs, double toMs, int bins) { return {}; }
};

}  // namespace rt
