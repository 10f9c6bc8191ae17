#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "platform/audio.h"

namespace sdl {

// Packaged sounds through SDL_mixer. Each file is decoded once, on first use, and kept; a start
// at an offset plays a chunk that points into the decoded samples. With no audio device (or
// muted) every call still answers and nothing sounds.
class MixerAudio : public platform::AudioBackend {
 public:
  struct Sound {
    std::string file;  // absolute
    int ms = 0;
  };
  // `bufferFrames`: the device buffer (small, for a quick answer to a tap).
  MixerAudio(std::map<std::string, Sound> sounds, bool open, int bufferFrames = 512);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool deviceOpen() const { return open_; }
  int frequency() const { return freq_; }
  // Decodes every sound now rather than at its first start.
  void preload();
  // Decodes every sound on a worker thread, so that even the first start of a sound finds it
  // decoded; a start that comes first decodes that one itself.
  void preloadInBackground();

  bool has(const std::string& name) const override { return sounds_.count(name) > 0; }
  int lengthMs(const std::string& name) const override;
  std::optional<platform::ChannelId> play(const std::string& name, double offsetMs, bool stream) override;
  void stop(platform::ChannelId id) override;
  bool isPlaying(platform::ChannelId id) const override;
  void stopAll() override;

 private:
  Mix_Chunk* chunk(const std::string& name);
  Mix_Chunk* decode(const std::string& name);
  void reclaim();
  struct Playing {
    int channel;
    Mix_Chunk* chunk;
    bool owned;  // a chunk made for an offset start, freed once it has stopped
  };
  std::map<std::string, Sound> sounds_;
  mutable std::mutex decodedLock_;  // decoded_ and failed_ are shared with the worker
  std::map<std::string, Mix_Chunk*> decoded_;
  std::set<std::string> failed_;
  std::thread worker_;
  std::atomic<bool> stopWorker_{false};
  std::map<platform::ChannelId, Playing> playing_;
  std::vector<Mix_Chunk*> retired_;
  platform::ChannelId next_ = 1;
  bool open_ = false;
  int freq_ = 0, channels_ = 0, channelCount_ = 0;
  Uint16 format_ = 0;
};

}  // namespace sdl
