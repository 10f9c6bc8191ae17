#pragma once
// Shared by the in-process SDL benchmarks: the app as it runs for a learner (the real pack, the
// window and renderer, the mixer on SDL's disk driver, the desktop services), driven one frame
// at a time at the pack's frame rate, with every phase of a frame timed.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <SDL.h>

#include "common.h"
#include "content/pack.h"
#include "app/app.h"
#include "driver/paths.h"
#include "platform/sdl/runner.h"
#include "runtime/clip.h"
#include "shell/belmaro.h"

namespace bench {

// The audio device of a machine without a sound card: SDL's disk driver runs the mixer at the
// device's pace and writes to /dev/null.
inline void diskAudio() {
  if (std::getenv("SDL_AUDIODRIVER")) return;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
}

struct FrameTime {
  double inputMs = 0, tickMs = 0, listMs = 0, paintMs = 0, presentMs = 0;
  double totalMs() const { return inputMs + tickMs + listMs + paintMs + presentMs; }
};

class LiveApp {
 public:
  LiveApp(const std::string& pack, const std::string& dataDir, bool mute = false) {
    auto lib = content::loadPack(pack);
    std::filesystem::remove_all(dataDir);
    sdl::RunOptions o;
    o.dataDir = dataDir;
    o.mute = mute;
    o.start = [this](rt::Clock& clock, const platform::Backend& backend, std::shared_ptr<rt::Library> l) {
      app::StartOptions so;
      so.maxCatchUp = std::chrono::milliseconds(250);
      auto r = std::make_unique<app::Run>(clock, backend, std::move(l), so);
      run_ = r.get();
      return r;
    };
    runner_ = std::make_unique<sdl::AppRunner>(lib, o);
  }

  // Opens the window and runs the loop until the first frame is on screen.
  bool start() {
    if (!runner_->start()) return false;
    for (int i = 0; i < 200 && runner_->window().framesPresented() == 0; ++i) runner_->step(10);
    return runner_->window().framesPresented() > 0;
  }

  sdl::AppRunner& runner() { return *runner_; }
  rt::Player& player() { return runner_->player(); }

  // The renderer SDL chose for the window.
  std::string rendererName() {
    SDL_RendererInfo info{};
    SDL_Renderer* r = SDL_GetRenderer(runner_->window().sdl());
    if (!r || SDL_GetRendererInfo(r, &info) != 0) return "?";
    return info.name;
  }
  std::string windowSize() {
    sdl::ShowAll v = runner_->window().view();
    return std::to_string(v.outW) + "x" + std::to_string(v.outH);
  }

  // The book state, as the start screen's play button leaves it.
  void showBook() {
    auto* root = dynamic_cast<rt::Clip*>(player().root());
    if (root) root->gotoAndStop(std::string("main"));
  }
  rt::Clip* book() { return run_ && run_->app().state().THIS() ? run_->app().state().THIS()->book() : nullptr; }
  int pages() {
    rt::Clip* b = book();
    return b ? b->totalFrames() : 0;
  }
  int page() {
    rt::Clip* b = book();
    return b ? b->currentFrame() : 0;
  }
  void gotoPage(int n) {
    if (!run_->app().gotoPage(n) && book()) book()->gotoAndStop(n);
  }
  rt::DisplayObject* find(const std::string& path) { return driver::findPath(player(), path); }

  // A tap at the centre of an object, in stage units, through the player's hit testing.
  bool tap(rt::DisplayObject* o) {
    if (!o) return false;
    rt::Rect b = o->boundsOnStage();
    player().pointerDown(b.x + b.w / 2, b.y + b.h / 2);
    player().pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    return true;
  }

  // One frame at the pack's frame rate: waits for the frame to fall due, then handles `input`
  // (taps given as the frame's input), ticks the player to now and draws. With `forceDraw` the
  // frame is painted and presented even when the draw list is the one on screen, so every frame
  // measured is a full one.
  FrameTime frame(const std::function<void()>& input = {}, bool forceDraw = true) {
    rt::Instant due = lastDue_ + player().frameDuration();
    rt::Instant now = runner_->clock().now();
    if (due > now) std::this_thread::sleep_for(due - now);
    lastDue_ = std::max(due, now);
    // Nothing arrives from the window during a benchmark; its events are taken off the queue
    // outside the timed part.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    FrameTime t;
    int64_t t0 = monoUs();
    if (input) input();
    int64_t t1 = monoUs();
    player().advanceTo(runner_->clock().now());
    int64_t t2 = monoUs();
    rt::DrawList list = player().drawList();
    int64_t t3 = monoUs(), t4 = t3;
    sdl::Window& w = runner_->window();
    if (forceDraw) {
      // What the window does with a changed list, in two timed halves.
      w.painter().paint(list, w.view(), player().stage().color);
      t4 = monoUs();
      SDL_RenderPresent(SDL_GetRenderer(w.sdl()));
    } else {
      w.present(list, player().stage().color);
    }
    int64_t t5 = monoUs();
    t.inputMs = (t1 - t0) / 1000.0;
    t.tickMs = (t2 - t1) / 1000.0;
    t.listMs = (t3 - t2) / 1000.0;
    t.paintMs = (t4 - t3) / 1000.0;
    t.presentMs = (t5 - t4) / 1000.0;
    return t;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

 private:
  app::Run* run_ = nullptr;  // the runner's
  std::unique_ptr<sdl::AppRunner> runner_;
  rt::Instant lastDue_{};
};

// The value below which `q` of the values lie (nearest rank).
inline double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t k = static_cast<size_t>(std::ceil(q * v.size()));
  return v[std::clamp<size_t>(k, 1, v.size()) - 1];
}

// Resident memory of this process, in MB (VmRSS, or VmHWM for the peak).
inline double residentMb(const char* field = "VmRSS:") {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double kb = -1;
  size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) kb = std::atof(line + n);
  std::fclose(f);
  return kb / 1024.0;
}

// A figure for scripts to pick up: "result <key> <value>".
inline void result(const std::string& key, double value) { std::printf("result %s %.2f\n", key.c_str(), value); }

inline bool flag(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

inline int intArg(int argc, char** argv, const std::string& name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace bench
