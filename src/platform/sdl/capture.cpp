#include "platform/sdl/capture.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace sdl {

// What the app's thread, the opening thread and SDL's audio callback share, under `m`. It
// lives as long as the longest of them: a thread stuck in an open outlives the capture.
struct SdlCapture::Shared {
  std::mutex m;
  std::condition_variable cv;
  // Work for the opening thread: open for recording `gen`, or close a device.
  struct Job {
    uint64_t gen = 0;
    SDL_AudioDeviceID close = 0;
  };
  std::deque<Job> jobs;
  bool quit = false;
  bool busy = false;
  // The recording under way: each start and stop begins a new one.
  uint64_t gen = 0;
  bool recording = false;
  SDL_AudioDeviceID dev = 0;
  std::vector<int16_t> samples;
  size_t most = 0;
  bool refused = false;  // the device of recording `gen` could not be opened

  static void callback(void* self, Uint8* stream, int len) {
    auto* s = static_cast<Shared*>(self);
    std::lock_guard<std::mutex> g(s->m);
    if (!s->recording) return;
    size_t n = static_cast<size_t>(len) / sizeof(int16_t);
    size_t room = s->most > s->samples.size() ? s->most - s->samples.size() : 0;
    n = std::min(n, room);
    const size_t at = s->samples.size();
    s->samples.resize(at + n);
    std::memcpy(s->samples.data() + at, stream, n * sizeof(int16_t));
  }

  static void run(std::shared_ptr<Shared> s) {
    std::unique_lock<std::mutex> g(s->m);
    for (;;) {
      s->cv.wait(g, [&] { return s->quit || !s->jobs.empty(); });
      if (s->jobs.empty()) break;  // quit, with nothing left to close
      Job job = s->jobs.front();
      s->jobs.pop_front();
      s->busy = true;
      g.unlock();
      if (job.close) {
        SDL_CloseAudioDevice(job.close);  // waits for the callback; none runs after this
        g.lock();
      } else {
        SDL_AudioSpec want{}, have{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &Shared::callback;
        want.userdata = s.get();
        SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (!dev) std::fprintf(stderr, "dravilo: no microphone: %s\n", SDL_GetError());
        g.lock();
        if (dev && (job.gen != s->gen || !s->recording || s->quit)) {
          // Stopped (or started again) while it opened: this device is not wanted.
          s->jobs.push_front({0, dev});
        } else if (dev) {
          s->dev = dev;
          SDL_PauseAudioDevice(dev, 0);
        } else if (job.gen == s->gen && s->recording) {
          s->refused = true;
        }
      }
      s->busy = false;
      s->cv.notify_all();
    }
  }
};

SdlCapture::SdlCapture() : shared_(std::make_shared<Shared>()) {
  worker_ = std::thread(&Shared::run, shared_);
}

SdlCapture::~SdlCapture() {
  {
    std::unique_lock<std::mutex> g(shared_->m);
    shared_->recording = false;
    if (shared_->dev) shared_->jobs.push_back({0, shared_->dev});
    shared_->dev = 0;
    shared_->quit = true;
    shared_->cv.notify_all();
    // A thread held in an open is left to finish on its own: the app does not wait for it.
    shared_->cv.wait_for(g, std::chrono::milliseconds(200), [&] { return !shared_->busy && shared_->jobs.empty(); });
    if (shared_->busy || !shared_->jobs.empty()) {
      worker_.detach();
      return;
    }
  }
  worker_.join();
}

void SdlCapture::start(std::function<void(platform::CaptureRefusal)> onRefused) {
  // Audio is up already for the sounds; when it is not, it comes up here (it opens no device).
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "dravilo: no audio for the microphone: %s\n", SDL_GetError());
    if (onRefused) onRefused(platform::CaptureRefusal::NoDevice);
    return;
  }
  onRefused_ = std::move(onRefused);
  std::lock_guard<std::mutex> g(shared_->m);
  if (shared_->dev) shared_->jobs.push_back({0, shared_->dev});
  shared_->dev = 0;
  shared_->samples.clear();
  // A minute at most whatever the caller keeps; stop() cuts to its own limit.
  shared_->most = static_cast<size_t>(kRate) * 60;
  shared_->recording = true;
  shared_->refused = false;
  shared_->jobs.push_back({++shared_->gen, 0});
  shared_->cv.notify_all();
}

platform::Pcm SdlCapture::stop(int maxMs) {
  platform::Pcm out;
  std::lock_guard<std::mutex> g(shared_->m);
  if (!shared_->recording) return out;
  shared_->recording = false;
  ++shared_->gen;
  if (shared_->dev) shared_->jobs.push_back({0, shared_->dev});
  shared_->dev = 0;
  shared_->cv.notify_all();
  out.rate = kRate;
  out.samples = std::move(shared_->samples);
  shared_->samples.clear();
  size_t most = static_cast<size_t>(kRate) * static_cast<size_t>(std::max(0, maxMs)) / 1000;
  if (out.samples.size() > most) out.samples.resize(most);
  return out;
}

void SdlCapture::poll() {
  bool refused = false;
  {
    std::lock_guard<std::mutex> g(shared_->m);
    refused = shared_->refused;
    if (refused) {
      shared_->refused = false;
      shared_->recording = false;
    }
  }
  if (refused && onRefused_) onRefused_(platform::CaptureRefusal::NoDevice);
}

bool SdlCapture::deviceOpen() const {
  std::lock_guard<std::mutex> g(shared_->m);
  return shared_->dev != 0;
}

}  // namespace sdl
