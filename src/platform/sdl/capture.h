#pragma once
// The microphone through SDL's audio capture: a capture device opened for each recording
// (mono, 16-bit, 22,050 Hz, SDL converting from whatever the device gives) and closed at its end.
// Opening a device can take its time (a sound server that does not answer, a device held by
// another program): it is opened and closed on a thread of its own, so that the app's loop
// never waits for it. A device that cannot be opened is a refusal, delivered by `poll` on the
// loop's thread.
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <SDL.h>

#include "platform/services.h"

namespace sdl {

class SdlCapture : public platform::CaptureService {
 public:
  static constexpr int kRate = 22050;
  SdlCapture();
  ~SdlCapture() override;
  SdlCapture(const SdlCapture&) = delete;
  SdlCapture& operator=(const SdlCapture&) = delete;
  // Returns at once; the device opens meanwhile.
  void start(std::function<void(platform::CaptureRefusal)> onRefused) override;
  // Returns at once with what came in since `start` (nothing while the device is still opening).
  platform::Pcm stop(int maxMs) override;
  // Hands over a refusal that came in since (the loop calls this every turn).
  void poll();
  // The device of the recording under way is open.
  bool deviceOpen() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  std::function<void(platform::CaptureRefusal)> onRefused_;
};

}  // namespace sdl
