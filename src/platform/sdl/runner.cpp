#include "platform/sdl/runner.h"

#include "platform/capture_file.h"
#include "platform/sdl/capture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>

namespace sdl {

std::map<std::string, MixerAudio::Sound> soundFiles(const rt::Library& lib) {
  std::map<std::string, MixerAudio::Sound> out;
  for (auto& [name, info] : lib.sounds) {
    std::filesystem::path p(info.file);
    if (p.is_relative()) p = std::filesystem::path(lib.baseDir) / p;
    out[name] = MixerAudio::Sound{p.string(), info.ms};
  }
  return out;
}

Assets assetsOf(const rt::Library& lib) { return Assets{lib.baseDir, lib.fonts}; }

bool invisibleVideo() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  const std::string d = driver;
  if (d != "offscreen" && d != "dummy" && d != "evdev") return false;
  // Asked for by name: whoever asked knows that nothing shows.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !(asked && *asked);
}

namespace {

volatile sig_atomic_t endingSignal = 0;

void onEndSignal(int sig) {
  if (endingSignal) ::_exit(128 + sig);  // asked twice: at once
  endingSignal = sig;
  // The loop sees it within a turn and ends the app. Should anything hold the loop meanwhile
  // (a modal box, the pack still loading), the alarm ends the process a second later all the
  // same: every change of the learner's is written when it is made.
  ::alarm(1);
}

}  // namespace

void endOnSignals() {
  // SDL's own handlers would only post a quit event, which a held loop never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  struct sigaction dflt {};
  dflt.sa_handler = SIG_DFL;
  ::sigaction(SIGALRM, &dflt, nullptr);
}

bool endSignalled() { return endingSignal != 0; }

AppRunner::AppRunner(std::shared_ptr<rt::Library> lib, RunOptions o) : lib_(std::move(lib)), o_(std::move(o)) {}

AppRunner::~AppRunner() {
  run_.reset();
  bare_.reset();
  device_ = nullptr;
  capture_.reset();
  rate_.reset();
  services_.reset();
  notes_.reset();
  dialog_.reset();
  audio_.reset();
  metrics_.reset();
  offscreen_.reset();
  input_.reset();
  window_.reset();
  fonts_.reset();
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
}

bool AppRunner::start() {
  if (!lib_) return false;
  return openWindow(lib_->stageW, lib_->stageH) && boot(lib_);
}

bool AppRunner::openWindow(double stageW, double stageH) {
  endOnSignals();
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "dravilo: no display: %s\n", SDL_GetError());
    return false;
  }
  if (o_.needDisplay && invisibleVideo()) {
    // SDL fell back to a driver that shows nothing: a window there would run unseen forever.
    std::fprintf(stderr,
                 "dravilo: no display: DISPLAY and WAYLAND_DISPLAY name none, so the window could not be seen "
                 "(SDL's video driver is \"%s\"); `dravilo --tour DIR` saves the book's pages as pictures "
                 "without one\n",
                 SDL_GetCurrentVideoDriver());
    return false;
  }
  fonts_ = std::make_unique<Fonts>(lib_ ? assetsOf(*lib_) : Assets{});
  window_ = std::make_unique<Window>(*fonts_, stageW, stageH, o_.title, o_.windowW, o_.windowH);
  if (!window_->ok()) return false;
  input_ = std::make_unique<Input>(*window_);
  SDL_StopTextInput();
  return true;
}

bool AppRunner::boot(std::shared_ptr<rt::Library> lib) {
  if (!lib || !window_) return false;
  lib_ = std::move(lib);
  fonts_->setAssets(assetsOf(*lib_));
  window_->setStage(lib_->stageW, lib_->stageH);
  offscreen_ = std::make_unique<OffscreenRenderer>(*fonts_);
  metrics_ = std::make_unique<SdlTextMetrics>(*fonts_);
  // The device stays open for the whole run, so the first tap is as quick as the tenth.
  audio_ = std::make_unique<MixerAudio>(soundFiles(*lib_), !o_.mute, o_.audioBufferFrames);

  std::error_code ec;
  std::filesystem::create_directories(o_.dataDir, ec);
  stores_ = std::make_unique<platform::FileStoreProvider>(o_.dataDir);
  dialog_ = std::make_unique<SdlDialog>(modal_, window_->sdl(), o_.dialogProgram);
  notes_ = std::make_unique<FileNotifications>(o_.dataDir, clock_);
  auto* off = offscreen_.get();
  services_ = std::make_unique<DesktopServices>(
      o_.dataDir, [off](const platform::Image& img, const std::string& path) { return off->writePng(img, path); },
      true);
  rate_ = std::make_unique<SdlRatePrompt>(modal_, stores_.get(), services_.get(), clock_, window_->sdl(),
                                          o_.storeAppId, o_.dialogProgram);

  platform::Backend b;
  rt::Platform& p = b.runtime;
  p.audio = audio_.get();
  p.log = services_.get();
  // The microphone: a WAV file when one is given (tests), else the capture device.
  if (!o_.captureFile.empty()) {
    const rt::Clock* clock = &clock_;
    auto file = std::make_unique<platform::FileCapture>(o_.captureFile, [clock] { return clock->now(); });
    if (!file->usable()) std::fprintf(stderr, "dravilo: --capture-file: %s\n", file->problem().c_str());
    capture_ = std::move(file);
  } else {
    auto device = std::make_unique<SdlCapture>();
    device_ = device.get();
    capture_ = std::move(device);
  }
  p.text = metrics_.get();
  p.renderer = offscreen_.get();
  platform::Services& s = b.services;
  s.stores = stores_.get();
  s.dialog = dialog_.get();
  s.notifications = notes_.get();
  s.share = services_.get();
  s.mail = services_.get();
  s.rate = rate_.get();
  s.browser = services_.get();
  s.keepAwake = services_.get();
  s.capture = capture_.get();
  services_->keepAwake(true);
  if (o_.start) {
    run_ = o_.start(clock_, b, lib_);
  } else {
    // A bare player on the library's root (benchmarks).
    bare_ = std::make_unique<rt::Player>(clock_, p, lib_);
    // A device that slept does not replay the frames it missed.
    bare_->setMaxCatchUp(std::chrono::milliseconds(250));
    bare_->boot(o_.root ? o_.root() : nullptr);
  }
  return true;
}

bool AppRunner::step(int maxWaitMs) {
  if (endSignalled()) quit_ = true;
  if (quit_ || player().exitRequested()) return false;
  const rt::Instant now = clock_.now();
  const rt::Instant next = player().nextDue();
  const auto ahead = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  int waitMs = static_cast<int>(std::clamp<int64_t>(ahead, 0, maxWaitMs));
  SDL_Event e;
  bool got = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
  while (got) {
    // While a dialog is up the window is modal: only quitting and redrawing reach it.
    const bool held = (dialog_->waiting() || rate_->waiting()) && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT &&
                      e.type != SDL_RENDER_TARGETS_RESET && e.type != SDL_RENDER_DEVICE_RESET;
    if (!held && input_->handle(e, player()) == Input::Result::Quit) quit_ = true;
    if (onEvent) onEvent(e);
    got = SDL_PollEvent(&e) != 0;
  }
  if (quit_ || endSignalled()) return false;
  dialog_->poll();
  rate_->poll();
  if (device_) device_->poll();
  player().advanceTo(clock_.now());
  if (modal_.run()) {
    // A modal window held the loop; what it started runs from now on.
    window_->invalidate();
    player().advanceTo(clock_.now());
  }
  input_->followFocus(player());
  if (clock_.now() >= nextNoteCheck_) {
    notes_->deliverDue();
    nextNoteCheck_ = clock_.now() + std::chrono::seconds(1);
  }
  if (window_->present(player().drawList(), player().stage().color) && !firstFrame_) {
    firstFrame_ = true;
    // With the first frame on screen, the sounds are decoded behind it.
    audio_->preloadInBackground();
    if (onFirstFrame) onFirstFrame();
  }
  return !quit_ && !player().exitRequested();
}

void AppRunner::run() {
  while (step()) {
  }
}

}  // namespace sdl
