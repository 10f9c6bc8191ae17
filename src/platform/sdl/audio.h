#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <SDL_mixer.h>

#include "platform/audio.h"

namespace sdl {

// Packaged sounds through SDL_mixer. The mixer runs at the speech's own format (22,050 Hz,
// mono), so a decoded second costs 43 KB. A sound is decoded on its first start, or ahead of it
// on a worker when a clip with that stream is made (`prepare`) and, behind the first frame, the
// shortest sounds up to half the budget; decoded sounds are kept up to `kDecodedBudget` bytes,
// the least recently started dropped first, never one that is sounding. A start at an offset
// plays a chunk that points into the decoded samples. With no audio device (or muted) every
// call still answers and nothing sounds.
//
// At a speech speed below 1 a sound plays as its slowed copy (rt::stretch), made once per
// sound and speed and held in the same budget as the decoded sounds: ahead, on the worker, for
// what `prepare` asks and, when the speed changes, for the sounds prepared last and the
// shortest sounds; otherwise at its first start.
class MixerAudio : public platform::AudioBackend {
 public:
  struct Sound {
    std::string file;  // absolute
    int ms = 0;
  };
  static constexpr int kRate = 22050;
  static constexpr int kChannels = 1;
  static constexpr size_t kDecodedBudget = size_t{24} << 20;  // about 9.5 minutes of speech

  // `bufferFrames`: the device buffer (small, for a quick answer to a tap).
  MixerAudio(std::map<std::string, Sound> sounds, bool open, int bufferFrames = 256,
             size_t decodedBudget = kDecodedBudget);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool deviceOpen() const { return open_; }
  int frequency() const { return freq_; }
  // Decodes every sound now rather than at its first start (as far as the budget allows).
  void preload();
  // Starts the decoding worker: what `prepare` asked for, then the shortest sounds up to half
  // the budget. A start that comes first decodes its sound itself.
  void preloadInBackground();
  // Bytes of decoded samples held now.
  size_t decodedBytes() const;

  bool has(const std::string& name) const override { return sounds_.count(name) > 0 || made_.count(name) > 0; }
  int lengthMs(const std::string& name) const override;
  std::optional<platform::ChannelId> play(const std::string& name, double offsetMs, bool stream) override;
  void stop(platform::ChannelId id) override;
  bool isPlaying(platform::ChannelId id) const override;
  void stopAll() override;
  void prepare(const std::string& name) override;
  void setSpeed(double speed) override;
  // Whether the sound is held, decoded (and slowed) for the current speed, so that a start
  // needs no work first.
  bool ready(const std::string& name) const;

  // The learner's recordings, converted to the device's format and kept until replaced.
  bool setPcm(const std::string& name, const std::vector<int16_t>& samples, int rate) override;
  std::vector<float> peaks(const std::string& name, double fromMs, double toMs, int bins) override;

 private:
  struct Made {
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> bytes;
  };
  std::map<std::string, Made> made_;
  struct Decoded {
    Mix_Chunk* chunk = nullptr;
    uint64_t lastUse = 0;
  };
  struct Playing {
    int channel;
    Mix_Chunk* chunk;
    Mix_Chunk* base;  // the decoded sound whose samples `chunk` plays
    bool owned;       // a chunk made for an offset start, freed once it has stopped
  };
  // What decoded_ holds a sound at a speed by: the name at 1×, "name@750" at 0.75×.
  static std::string keyOf(const std::string& name, double speed);
  Mix_Chunk* chunk(const std::string& key);
  Mix_Chunk* decode(const std::string& key);
  Mix_Chunk* slow(const std::string& key, const std::string& name, double speed);
  void workerLoop();
  void reclaim();
  // Drops the least recently started decoded sounds, none of them sounding, until the rest
  // fit the budget. Main thread only: it alone starts sounds.
  void trim();
  std::map<std::string, Sound> sounds_;
  size_t budget_;
  mutable std::mutex decodedLock_;  // decoded_, bytes_, failed_, pending_ are shared with the worker
  std::condition_variable wake_;
  std::map<std::string, Decoded> decoded_;
  size_t bytes_ = 0;
  uint64_t useClock_ = 0;
  std::set<std::string> failed_;
  std::deque<std::string> pending_;  // keys
  std::deque<std::string> prepared_;  // the names `prepare` asked for last, newest first
  double speed_ = 1.0;
  std::thread worker_;
  bool stopWorker_ = false;
  std::map<platform::ChannelId, Playing> playing_;
  std::vector<Mix_Chunk*> retired_;
  platform::ChannelId next_ = 1;
  bool open_ = false;
  int freq_ = 0, channels_ = 0, channelCount_ = 0;
  Uint16 format_ = 0;
};

}  // namespace sdl
