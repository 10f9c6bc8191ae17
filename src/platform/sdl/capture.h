#pragma once
// The microphone through SDL's audio capture: a capture device opened for each recording
// (mono, 16-bit, 22,050 Hz, SDL converting from whatever the device gives) and closed at its end.
#include <mutex>
#include <vector>

#include <SDL.h>

#include "platform/services.h"

namespace sdl {

class SdlCapture : public platform::CaptureService {
 public:
  static constexpr int kRate = 22050;
  ~SdlCapture() override;
  void start(std::function<void(platform::CaptureRefusal)> onRefused) override;
  platform::Pcm stop(int maxMs) override;

 private:
  static void callback(void* self, Uint8* stream, int len);
  SDL_AudioDeviceID dev_ = 0;
  std::mutex lock_;
  std::vector<int16_t> samples_;
  size_t most_ = 0;
};

}  // namespace sdl
