// dravilo: the command line, the choice of backend and the run.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "app/app.h"
#include "content/pack.h"
#include "driver/driver.h"
#include "platform/files.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/runner.h"
#include "platform/sdl/services.h"
#include "runtime/clip.h"
#include "runtime/clock.h"
#include "runtime/player.h"
#include "shell/learner.h"

#ifndef DRAVILO_VERSION
#define DRAVILO_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: dravilo [--data-dir DIR] [--pack DIR] [--page N] [--mute] [--setting NAME=VALUE]\n"
    "               [--screenshot FILE]\n"
    "               [--tour DIR] [--headless --script FILE] [--capture-file WAV] [--version] [--help]\n"
    "\n"
    "  --data-dir DIR     the app's data folder (bookmarks, notifications); kept between runs\n"
    "  --pack DIR         the content pack (default: $DRAVILO_PACK, else pack/ beside the program)\n"
    "  --page N           open the book at page N\n"
    "  --mute             no sound\n"
    "  --setting NAME=VALUE\n"
    "                     a learner's setting for this run: speed=1|0.75|0.5,\n"
    "                     repeatGap=0|1000|2000|item (may be given more than once)\n"
    "  --screenshot FILE  run briefly, save the stage as shown in the window as PNG, and quit\n"
    "  --tour DIR         save every page of the book as DIR/page-NN.png and a contact sheet\n"
    "                     DIR/contact.png, without a window\n"
    "  --headless --script FILE\n"
    "                     run the command script FILE ('-': standard input) without a window,\n"
    "                     one JSON answer a line\n"
    "  --capture-file WAV the microphone records from this WAV file instead of a device\n";

struct Args {
  std::string dataDir, pack, screenshot, tour, script, captureFile;
  std::optional<int> page;
  std::vector<std::pair<std::string, std::string>> settings;
  bool mute = false, headless = false, version = false, help = false;
};

int usageError(const std::string& why) {
  std::fprintf(stderr, "dravilo: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Parses the command line; returns an exit code when the run should stop here.
std::optional<int> parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return false;
      out = argv[++i];
      return true;
    };
    if (s == "--data-dir") {
      if (!value(a.dataDir)) return usageError("--data-dir needs a folder");
    } else if (s == "--pack") {
      if (!value(a.pack)) return usageError("--pack needs a folder");
    } else if (s == "--screenshot") {
      if (!value(a.screenshot)) return usageError("--screenshot needs a file");
    } else if (s == "--setting") {
      std::string nv;
      if (!value(nv)) return usageError("--setting needs NAME=VALUE");
      auto eq = nv.find('=');
      if (eq == std::string::npos) return usageError("--setting needs NAME=VALUE, not '" + nv + "'");
      LearnerSettings check;
      if (auto err = check.set(nv.substr(0, eq), nv.substr(eq + 1))) return usageError("--setting: " + *err);
      a.settings.emplace_back(nv.substr(0, eq), nv.substr(eq + 1));
    } else if (s == "--tour") {
      if (!value(a.tour)) return usageError("--tour needs a folder");
    } else if (s == "--script") {
      if (!value(a.script)) return usageError("--script needs a file (or -)");
    } else if (s == "--capture-file") {
      if (!value(a.captureFile)) return usageError("--capture-file needs a WAV file");
    } else if (s == "--page") {
      std::string n;
      if (!value(n)) return usageError("--page needs a number");
      char* end = nullptr;
      long v = std::strtol(n.c_str(), &end, 10);
      if (!end || *end != '\0' || v < 1 || v > 100000) return usageError("--page needs a page number from 1");
      a.page = static_cast<int>(v);
    } else if (s == "--mute") {
      a.mute = true;
    } else if (s == "--headless") {
      a.headless = true;
    } else if (s == "--version") {
      a.version = true;
    } else if (s == "--help" || s == "-h") {
      a.help = true;
    } else {
      return usageError("unknown argument '" + s + "'");
    }
  }
  if (a.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (a.version) {
    std::printf("dravilo %s\n", DRAVILO_VERSION);
    return 0;
  }
  if (a.headless != !a.script.empty()) return usageError("--headless and --script go together");
  if (a.headless && (!a.tour.empty() || !a.screenshot.empty()))
    return usageError("--headless runs a script; --tour and --screenshot are runs of their own");
  if (!a.tour.empty() && !a.screenshot.empty()) return usageError("--tour and --screenshot are runs of their own");
  return std::nullopt;
}

std::string programDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

std::string packDir(const Args& a) {
  if (!a.pack.empty()) return a.pack;
  if (const char* env = std::getenv("DRAVILO_PACK"); env && *env) return env;
  return (fs::path(programDir()) / "pack").string();
}

// SDL's per-user folder, else (no HOME) a private folder of this user's; empty when neither.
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

// The book: the main timeline's child `mcCon`, else the main timeline itself.
rt::Clip* bookOf(rt::Player& player) {
  auto* root = dynamic_cast<rt::Clip*>(player.root());
  if (!root) return nullptr;
  if (auto* b = root->child<rt::Clip>("mcCon")) return b;
  return root;
}

// Shows the book: the main timeline at its label "main" (when it has one).
void showBook(rt::Player& player) {
  auto* root = dynamic_cast<rt::Clip*>(player.root());
  if (!root) return;
  for (auto& [f, l] : root->symbol()->labels)
    if (l == "main") {
      root->gotoAndStop(std::string("main"));
      return;
    }
}

// The pages of the book as the pack places it: the frames of the main timeline's `mcCon`, else
// of the main timeline itself.
int bookPages(const rt::Library& lib) {
  auto root = lib.find(lib.root);
  if (!root) return 0;
  if (auto book = lib.find(lib.symbolOfInstance(lib.root, "mcCon"))) return book->frames;
  return root->frames;
}

void openPage(app::App& run, rt::Player& player, int page) {
  if (run.gotoPage(page)) return;
  if (auto* b = bookOf(player); b && b != player.root()) b->gotoAndStop(page);
}

// A picture scaled down by averaging the pixels each target pixel covers.
platform::Image shrink(const platform::Image& src, int w, int h) {
  platform::Image out;
  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
    for (int x = 0; x < w; ++x) {
      int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
      unsigned sum[4] = {0, 0, 0, 0}, n = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const uint8_t* p = &src.rgba[(static_cast<size_t>(yy) * src.width + xx) * 4];
          for (int k = 0; k < 4; ++k) sum[k] += p[k];
          ++n;
        }
      uint8_t* d = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
      for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(sum[k] / n);
    }
  }
  return out;
}

int runHeadless(const Args& a) {
  sdl::initTextAndImages();
  std::shared_ptr<rt::Library> probe;
  std::string pack = packDir(a);
  sdl::Assets assets{pack, {}};
  try {
    probe = content::loadPack(pack);
    assets = sdl::assetsOf(*probe);
  } catch (const std::exception&) {
    // The driver reports a pack it cannot load in its own words.
  }
  sdl::Fonts fonts(assets);
  sdl::OffscreenRenderer renderer(fonts);
  sdl::SdlTextMetrics metrics(fonts);
  driver::Options o;
  o.pack = pack;
  o.dataDir = a.dataDir;
  o.script = a.script;
  o.captureFile = a.captureFile;
  o.settings = a.settings;
  o.renderer = &renderer;
  o.text = &metrics;
  if (a.script == "-") return driver::run(o, std::cin, std::cout);
  std::ifstream in(a.script);
  if (!in) {
    std::fprintf(stderr, "dravilo: cannot read the script %s\n", a.script.c_str());
    return 2;
  }
  return driver::run(o, in, std::cout);
}

int runTour(const Args& a) {
  sdl::initTextAndImages();
  app::App run;  // outlives the player below
  std::shared_ptr<rt::Library> lib;
  try {
    lib = app::loadLibrary(packDir(a));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravilo: %s\n", e.what());
    return 1;
  }
  std::error_code ec;
  fs::create_directories(a.tour, ec);
  sdl::Fonts fonts(sdl::assetsOf(*lib));
  sdl::OffscreenRenderer renderer(fonts);
  sdl::SdlTextMetrics metrics(fonts);
  rt::ManualClock clock;
  clock.setWallBase(1767258000000);
  rt::Platform p;
  p.renderer = &renderer;
  p.text = &metrics;
  // Pictures only: the tour runs without the app's services.
  app::StartOptions so;
  so.settings = a.settings;
  auto started = app::start(run, clock, p, platform::Services{}, lib, so);
  rt::Player& player = *started;
  auto wait = [&](int ms) {
    clock.advance(std::chrono::milliseconds(ms));
    player.advanceTo(clock.now());
  };
  wait(300);
  showBook(player);
  // The book fades in over a second.
  wait(1500);
  rt::Clip* book = bookOf(player);
  int pages = book ? book->totalFrames() : 1;
  int W = static_cast<int>(lib->stageW), H = static_cast<int>(lib->stageH);
  const int cols = std::min(10, std::max(1, pages)), tw = W / 5, th = H / 5, gap = 6;
  int rows = (pages + cols - 1) / cols;
  platform::Image sheet;
  sheet.width = cols * (tw + gap) + gap;
  sheet.height = rows * (th + gap) + gap;
  sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
  for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
    sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 48;
    sheet.rgba[i + 3] = 255;
  }
  int written = 0;
  for (int n = 1; n <= pages; ++n) {
    openPage(run, player, n);
    wait(250);
    auto img = player.renderStage(W, H);
    if (!img) continue;
    char name[32];
    std::snprintf(name, sizeof name, "page-%02d.png", n);
    if (renderer.writePng(*img, (fs::path(a.tour) / name).string())) ++written;
    platform::Image t = shrink(*img, tw, th);
    int ox = gap + ((n - 1) % cols) * (tw + gap), oy = gap + ((n - 1) / cols) * (th + gap);
    for (int y = 0; y < th; ++y)
      std::copy_n(&t.rgba[static_cast<size_t>(y) * tw * 4], static_cast<size_t>(tw) * 4,
                  &sheet.rgba[(static_cast<size_t>(oy + y) * sheet.width + ox) * 4]);
  }
  std::string contact = (fs::path(a.tour) / "contact.png").string();
  bool ok = renderer.writePng(sheet, contact);
  std::printf("tour: %d pages in %s (page-01.png ... page-%02d.png), contact sheet %s\n", written,
              fs::absolute(a.tour).string().c_str(), pages, ok ? fs::absolute(contact).string().c_str() : "not written");
  return written == pages && ok ? 0 : 1;
}

int runApp(const Args& a) {
  sdl::RunOptions o;
  o.dataDir = a.dataDir.empty() ? defaultDataDir() : a.dataDir;
  if (o.dataDir.empty()) return 1;
  o.mute = a.mute;
  o.captureFile = a.captureFile;
  o.needDisplay = a.screenshot.empty();
  {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    o.dialogProgram = ec ? "/proc/self/exe" : self.string();
  }
  if (const char* geo = std::getenv("DRAVILO_WINDOW"); geo && *geo) std::sscanf(geo, "%dx%d", &o.windowW, &o.windowH);
  // The pack loads on a worker while the window opens; the player is made here once both are done.
  std::string pack = packDir(a);
  app::App run;  // outlives the runner's player
  auto loading = std::async(std::launch::async, [pack] { return app::loadLibrary(pack); });
  o.start = [&run, settings = a.settings](rt::Clock& clock, const rt::Platform& p, const platform::Services& s,
                   std::shared_ptr<rt::Library> lib) {
    // A device that slept does not replay the frames it missed.
    app::StartOptions so;
    so.maxCatchUp = std::chrono::milliseconds(250);
    so.settings = settings;
    return app::start(run, clock, p, s, std::move(lib), so);
  };
  sdl::AppRunner runner(nullptr, o);
  bool window = runner.openWindow();
  std::shared_ptr<rt::Library> lib;
  try {
    lib = loading.get();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravilo: %s\n", e.what());
    return 1;
  }
  if (a.page && *a.page > bookPages(*lib)) {
    std::fprintf(stderr, "dravilo: --page %d: the book has %d pages\n", *a.page, bookPages(*lib));
    return 2;
  }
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
  auto& player = runner.player();
  using std::chrono::milliseconds;
  // Steps of the run at their times from its start, in order: open the book, open the page,
  // take the screenshot.
  struct Step {
    rt::Instant at;
    std::function<void()> run;
  };
  const rt::Instant t0 = runner.clock().now();
  std::vector<Step> steps;
  if (a.page) {
    steps.push_back({t0 + milliseconds(300), [&player] { showBook(player); }});
    steps.push_back({t0 + milliseconds(400), [&, page = *a.page] { openPage(run, player, page); }});
  }
  bool shotAsked = false;
  if (!a.screenshot.empty())
    steps.push_back({t0 + milliseconds(a.page ? 2200 : 1500), [&] {
                       runner.window().captureNext();
                       shotAsked = true;
                     }});
  size_t next = 0;
  while (runner.step(50)) {
    const rt::Instant now = runner.clock().now();
    if (shotAsked) {
      if (auto pic = runner.window().lastStagePicture()) {
        bool ok = runner.offscreen().writePng(*pic, a.screenshot);
        std::printf("screenshot: %s (%dx%d)\n", a.screenshot.c_str(), pic->width, pic->height);
        return ok ? 0 : 1;
      }
    }
    while (next < steps.size() && now >= steps[next].at) steps[next++].run();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The exit confirmation's own process (see sdl::ChildMessageBox).
  if (argc > 1 && std::string(argv[1]) == sdl::kMessageBoxArg) return sdl::messageBoxMain(argc, argv);
  Args a;
  if (auto code = parse(argc, argv, a)) return *code;
  try {
    if (a.headless) return runHeadless(a);
    if (!a.tour.empty()) return runTour(a);
    return runApp(a);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravilo: %s\n", e.what());
    return 1;
  }
}
