#pragma once
#include <optional>
#include <string>

#include "runtime/audio_backend.h"

namespace rt {

// The channel a single sound plays on.
class SoundChannel {
 public:
  explicit SoundChannel(ChannelId id, std::string name) : id_(id), name_(std::move(name)) {}
  void stop() const;
  bool playing() const;
  ChannelId id() const { return id_; }
  const std::string& name() const { return name_; }

 private:
  ChannelId id_;
  std::string name_;
};

// A packaged sound, by name.
class Sound {
 public:
  explicit Sound(std::string name) : name_(std::move(name)) {}
  // Starts the sound; empty when the platform gives no channel (no audio, unknown sound).
  std::optional<SoundChannel> play(double startMs = 0) const;
  const std::string& name() const { return name_; }
  int lengthMs() const;

 private:
  std::string name_;
};

}  // namespace rt
