#pragma once
#include <optional>
#include <string>

#include "runtime/audio_backend.h"

namespace rt {

// The channel a single sound plays on, on the audio that started it.
class SoundChannel {
 public:
  SoundChannel(AudioBackend& audio, ChannelId id, std::string name) : audio_(&audio), id_(id), name_(std::move(name)) {}
  void stop() const { audio_->stop(id_); }
  bool playing() const { return audio_->isPlaying(id_); }
  ChannelId id() const { return id_; }
  const std::string& name() const { return name_; }

 private:
  AudioBackend* audio_;
  ChannelId id_;
  std::string name_;
};

// A packaged sound, by name.
class Sound {
 public:
  explicit Sound(std::string name) : name_(std::move(name)) {}
  // Starts the sound on `audio`; empty when it gives no channel (no audio, unknown sound).
  std::optional<SoundChannel> play(AudioBackend* audio, double startMs = 0) const;
  const std::string& name() const { return name_; }
  // -1 when `audio` does not know the sound (or there is no audio).
  int lengthMs(const AudioBackend* audio) const { return audio ? audio->lengthMs(name_) : -1; }

 private:
  std::string name_;
};

}  // namespace rt
