/*
 * Runs the desktop app from start to exit code: it settles the options, loads the library on
 * another thread while the window opens, boots the runner and steps it until it ends. It also
 * picks the data folder and bundles fonts, renderer and text metrics for drawing without a window.
 */
#include "platform/sdl/desktop.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "platform/files.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/runner.h"
#include "platform/sdl/services.h"

namespace sdl {

namespace fs = std::filesystem;

bool isMessageBoxCall(int argc, char** argv) { return argc > 1 && std::string(argv[1]) == kMessageBoxArg; }

// Falls back to a private folder when SDL has no preference path; an empty result makes runWindow
// return 1.
std::string defaultDataDir() {
  if (char* p = SDL_GetPrefPath("Dravilo", "Dravilo_free")) {
    std::string s = p;
    SDL_free(p);
    return s;
  }
  std::string why;
  if (auto dir = platform::privateDataFolder("dravilo-data", &why)) return dir->string() + "/";
  std::fprintf(stderr, "dravilo: no folder for the app's data: %s\n", why.c_str());
  return {};
}

struct Pictures::Impl {
  explicit Impl(Assets assets) : fonts(std::move(assets)), renderer(fonts), metrics(fonts) {}
  // Declared first because the renderer and metrics are built from it, and so destroyed last.
  Fonts fonts;
  OffscreenRenderer renderer;
  SdlTextMetrics metrics;
};

Pictures::Pictures(const std::string& baseDir, const std::map<std::string, std::string>& fonts) {
  initTextAndImages();
  impl_ = std::make_unique<Impl>(Assets{baseDir, fonts});
}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
Pictures::~Pictures() = default;
rt::StageRenderer& Pictures::renderer() { return impl_->renderer; }
rt::TextMetrics& Pictures::text() { return impl_->metrics; }

int runWindow(const WindowRun& w) {
  RunOptions o;
  o.dataDir = w.dataDir.empty() ? defaultDataDir() : w.dataDir;
  if (o.dataDir.empty()) return 1;
  o.mute = w.mute;
  o.captureFile = w.captureFile;
  o.needDisplay = w.screenshot.empty();
  {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    o.dialogProgram = ec ? "/proc/self/exe" : self.string();
  }
  if (const char* geo = std::getenv("DRAVILO_WINDOW"); geo && *geo) std::sscanf(geo, "%dx%d", &o.windowW, &o.windowH);
  o.start = w.start;
  // The pack loads on a worker while the window opens; the run starts once both are done.
  auto loading = std::async(std::launch::async, w.load);
  AppRunner runner(nullptr, o);
  bool window = runner.openWindow();
  std::shared_ptr<rt::Library> lib;
  try {
    // Waits for the loader and rethrows what it threw, so a failed load ends in exit code 1.
    lib = loading.get();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravilo: %s\n", e.what());
    return 1;
  }
  // Runs before the window result is looked at, so its exit code counts even when no window
  // opened.
  if (w.check)
    if (auto code = w.check(*lib)) return *code;
  if (!window || !runner.boot(lib)) return 1;
  if (std::getenv("DRAVILO_REPORT_FIRST_FRAME")) {
    // For the start-up benchmark: when the first frame is on screen, say so and stop.
    runner.onFirstFrame = [&runner] {
      struct timespec ts;
      clock_gettime(CLOCK_MONOTONIC, &ts);
      std::printf("first-frame %lld\n", static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000);
      std::fflush(stdout);
      runner.player().requestExit();
    };
  }
  const rt::Instant shotAt = runner.clock().now() + std::chrono::milliseconds(w.screenshotAfterMs);
  bool shotAsked = false;
  while (runner.step(50)) {
    // Tested before the request below, so the picture is collected on a later turn, after another
    // step has run.
    if (shotAsked) {
      if (auto pic = runner.window().lastStagePicture()) {
        bool ok = runner.offscreen().writePng(*pic, w.screenshot);
        std::printf("screenshot: %s (%dx%d)\n", w.screenshot.c_str(), pic->width, pic->height);
        return ok ? 0 : 1;
      }
    }
    if (!w.screenshot.empty() && !shotAsked && runner.clock().now() >= shotAt) {
      runner.window().captureNext();
      shotAsked = true;
    }
  }
  return 0;
}

}  // namespace sdl
