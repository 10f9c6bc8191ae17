#include "platform/sdl/capture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sdl {

SdlCapture::~SdlCapture() {
  if (dev_) SDL_CloseAudioDevice(dev_);
}

void SdlCapture::callback(void* self, Uint8* stream, int len) {
  auto* me = static_cast<SdlCapture*>(self);
  std::lock_guard<std::mutex> g(me->lock_);
  size_t n = static_cast<size_t>(len) / sizeof(int16_t);
  size_t room = me->most_ > me->samples_.size() ? me->most_ - me->samples_.size() : 0;
  n = std::min(n, room);
  const size_t at = me->samples_.size();
  me->samples_.resize(at + n);
  std::memcpy(me->samples_.data() + at, stream, n * sizeof(int16_t));
}

void SdlCapture::start(std::function<void(platform::CaptureRefusal)> onRefused) {
  if (dev_) {
    SDL_CloseAudioDevice(dev_);
    dev_ = 0;
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    samples_.clear();
    // A minute at most whatever the caller keeps; stop() cuts to its own limit.
    most_ = static_cast<size_t>(kRate) * 60;
  }
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "dravilo: no audio for the microphone: %s\n", SDL_GetError());
    if (onRefused) onRefused(platform::CaptureRefusal::NoDevice);
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlCapture::callback;
  want.userdata = this;
  dev_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (!dev_) {
    std::fprintf(stderr, "dravilo: no microphone: %s\n", SDL_GetError());
    if (onRefused) onRefused(platform::CaptureRefusal::NoDevice);
    return;
  }
  SDL_PauseAudioDevice(dev_, 0);
}

platform::Pcm SdlCapture::stop(int maxMs) {
  platform::Pcm out;
  if (!dev_) return out;
  SDL_CloseAudioDevice(dev_);  // waits for the callback; none runs after this
  dev_ = 0;
  std::lock_guard<std::mutex> g(lock_);
  out.rate = kRate;
  out.samples = std::move(samples_);
  samples_.clear();
  size_t most = static_cast<size_t>(kRate) * static_cast<size_t>(std::max(0, maxMs)) / 1000;
  if (out.samples.size() > most) out.samples.resize(most);
  return out;
}

}  // namespace sdl
