#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/capture.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/input.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/services.h"
#include "platform/sdl/window.h"
#include "platform/store.h"
#include "runtime/clock.h"
#include "runtime/library.h"
#include "runtime/player.h"

namespace sdl {

// The real clock: steady time for the runtime, system time for the wall.
class RealClock : public rt::Clock {
 public:
  rt::Instant now() const override {
    return rt::Instant(std::chrono::duration_cast<rt::Micros>(std::chrono::steady_clock::now() - start_));
  }
  int64_t wallMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Packaged sounds of a library as files.
std::map<std::string, MixerAudio::Sound> soundFiles(const rt::Library& lib);
Assets assetsOf(const rt::Library& lib);

// SDL's video runs on a driver that shows nothing (its offscreen or dummy fallback) without
// having been asked for it by name.
bool invisibleVideo();

struct RunOptions {
  std::string dataDir;     // the app's data folder (created when missing)
  bool mute = false;       // no audio device at all
  int windowW = 0, windowH = 0;  // 0: portrait, most of the screen's height
  std::string title = "Dravilo";
  // A window that nobody can see is refused (false from openWindow, with a message); off for a
  // run that only saves what the window shows (a screenshot).
  bool needDisplay = true;
  std::string storeAppId = "Dravilo_free";
  int audioBufferFrames = 256;
  // The binary that shows the exit confirmation in a process of its own (it must start with
  // sdl::messageBoxMain); empty: a modal box that holds the loop.
  std::string dialogProgram;  // 11.6 ms at the mixer's 22,050 Hz
  // A WAV file that feeds the microphone instead of the capture device (tests).
  std::string captureFile;
  // The main timeline to boot instead of the library's root symbol (benchmarks).
  std::function<std::shared_ptr<rt::DisplayObject>()> root;
  // Composes the run on the window's parts (the app's run); none: a bare player on `root` or
  // the library's root.
  std::function<std::unique_ptr<platform::Run>(rt::Clock&, const platform::Backend&, std::shared_ptr<rt::Library>)> start;
};

// One run of the app in a window: SDL, the window, the mixer, the desktop services, the real
// clock and the player, and the loop that joins them.
// SIGTERM and SIGINT end the app within a second whatever it is doing: the loop ends at its
// next turn, and an alarm ends the process should the loop be held. Called before SDL starts.
void endOnSignals();
bool endSignalled();

class AppRunner {
 public:
  AppRunner(std::shared_ptr<rt::Library> lib, RunOptions o);
  ~AppRunner();
  AppRunner(const AppRunner&) = delete;
  AppRunner& operator=(const AppRunner&) = delete;

  // Opens everything and boots the player; false (with a message) when there is no display.
  bool start();
  // The same in two halves, so that the pack can load while the window opens: the window
  // (a stage of the usual size until the pack says otherwise), then the rest and the boot.
  bool openWindow(double stageW = 750, double stageH = 1334);
  bool boot(std::shared_ptr<rt::Library> lib);
  // One pass of the loop: waits for input or the next frame (at most `maxWaitMs`), handles the
  // input, advances the player to now, runs modal windows, draws if anything changed.
  // False once the app has asked to exit.
  bool step(int maxWaitMs = 1000);
  // Runs steps until the app exits.
  void run();

  rt::Player& player() { return run_ ? run_->player() : *bare_; }
  Window& window() { return *window_; }
  MixerAudio& audio() { return *audio_; }
  RealClock& clock() { return clock_; }
  OffscreenRenderer& offscreen() { return *offscreen_; }
  Fonts& fonts() { return *fonts_; }
  SdlDialog& dialog() { return *dialog_; }
  // Called once, right after the first frame has been presented.
  std::function<void()> onFirstFrame;
  // Called after each event has gone to the player (benchmarks).
  std::function<void(const SDL_Event&)> onEvent;

 private:
  std::shared_ptr<rt::Library> lib_;
  RunOptions o_;
  RealClock clock_;
  std::unique_ptr<Fonts> fonts_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<OffscreenRenderer> offscreen_;
  std::unique_ptr<SdlTextMetrics> metrics_;
  std::unique_ptr<MixerAudio> audio_;
  std::unique_ptr<platform::FileStoreProvider> stores_;
  ModalQueue modal_;
  std::unique_ptr<SdlDialog> dialog_;
  std::unique_ptr<FileNotifications> notes_;
  std::unique_ptr<DesktopServices> services_;
  std::unique_ptr<SdlRatePrompt> rate_;
  std::unique_ptr<platform::CaptureService> capture_;
  SdlCapture* device_ = nullptr;  // the capture device, when capture_ is one
  std::unique_ptr<platform::Run> run_;
  std::unique_ptr<rt::Player> bare_;
  rt::Instant nextNoteCheck_{};
  bool firstFrame_ = false;
  bool quit_ = false;
};

}  // namespace sdl
