// dravilo: the command line and the choice of backend (a window, the tour, the headless
// driver); what each does is the backend's and the app's own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/tour.h"
#include "driver/driver.h"
#include "platform/sdl/desktop.h"

#ifndef DRAVILO_VERSION
// Used only when the build does not define a version itself; --version prints it.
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
    "                     a learner's setting for this run, as the settings sheet offers it\n"
    "                     (speed=0.75, repeatGap=item; may be given more than once)\n"
    "  --screenshot FILE  run briefly, save the stage as shown in the window as PNG, and quit\n"
    "  --tour DIR         save every page of the book as DIR/page-NN.png and a contact sheet\n"
    "                     DIR/contact.png, without a window\n"
    "  --headless --script FILE\n"
    "                     run the command script FILE ('-': standard input) without a window,\n"
    "                     one JSON answer a line\n"
    "  --capture-file WAV the microphone records from this WAV file instead of a device\n";

// What the command line asked for. An empty string means the option was not given, which works
// because parse refuses empty values; the page is optional instead, and settings keep the order
// they were typed in.
struct Args {
  std::string dataDir, pack, screenshot, tour, script, captureFile;
  std::optional<int> page;
  std::vector<std::pair<std::string, std::string>> settings;
  bool mute = false, headless = false, version = false, help = false;
};

// Exit code 2 marks a command line that cannot be used; a run that fails with an exception ends
// with 1.
int usageError(const std::string& why) {
  std::fprintf(stderr, "dravilo: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Parses the command line; returns an exit code when the run should stop here.
std::optional<int> parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // see it as an option. It is taken whatever it looks like, which is how the "-" of "--script
    // -" gets through. At the end of the line, or on an empty argument, `i` and `out` stay as they
    // were.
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
      // Splits at the first '=', so "speed=0.75" gives "speed" and "0.75", and a further '=' would
      // stay in the value.
      auto eq = nv.find('=');
      if (eq == std::string::npos) return usageError("--setting needs NAME=VALUE, not '" + nv + "'");
      // Checked against the pack's settings once it is loaded.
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
      // The whole text has to be a number: "12x" stops at the 'x' and "abc" at its first letter,
      // so both are refused. A number too large for a long comes back from strtol as the largest
      // long and fails the upper limit, which also keeps the cast below within an int.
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
  // Looked at after the loop, so an unknown argument is an error even beside --help, but before
  // the checks on combinations, so "--headless --help" still prints the help. With both given,
  // help wins over version.
  if (a.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (a.version) {
    std::printf("dravilo %s\n", DRAVILO_VERSION);
    return 0;
  }
  // True when exactly one of the two is given: --headless alone compares true with false, and
  // --script alone false with true.
  if (a.headless != !a.script.empty()) return usageError("--headless and --script go together");
  if (a.headless && (!a.tour.empty() || !a.screenshot.empty()))
    return usageError("--headless runs a script; --tour and --screenshot are runs of their own");
  if (!a.tour.empty() && !a.screenshot.empty()) return usageError("--tour and --screenshot are runs of their own");
  return std::nullopt;
}

// The folder of the running program, read from the Linux link to its own executable. Where that
// link cannot be read the answer is ".", so the default pack becomes ./pack in the working folder.
std::string programDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

std::string packDir(const Args& a) {
  if (!a.pack.empty()) return a.pack;
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("DRAVILO_PACK"); env && *env) return env;
  return (fs::path(programDir()) / "pack").string();
}

// The headless driver: pictures for `shot` from the pack's fonts when it loads (the driver
// reports a pack it cannot load in its own words).
int runHeadless(const Args& a) {
  const std::string pack = packDir(a);
  std::shared_ptr<rt::Library> probe;
  try {
    probe = app::loadLibrary(pack);
  } catch (const std::exception&) {
  }
  // Settings can only be checked against a loaded pack; without one the run goes on to the driver.
  if (probe)
    if (auto err = app::checkSettings(*probe, a.settings)) return usageError("--setting: " + *err);
  sdl::Pictures pictures = probe ? sdl::Pictures(*probe) : sdl::Pictures(pack, {});
  driver::Options o;
  o.pack = pack;
  o.dataDir = a.dataDir;
  o.script = a.script;
  o.captureFile = a.captureFile;
  o.settings = a.settings;
  // The options borrow the renderer and text from `pictures`, which has to stay alive until
  // driver::run returns.
  o.renderer = &pictures.renderer();
  o.text = &pictures.text();
  if (a.script == "-") return driver::run(o, std::cin, std::cout);
  std::ifstream in(a.script);
  if (!in) {
    std::fprintf(stderr, "dravilo: cannot read the script %s\n", a.script.c_str());
    return 2;
  }
  return driver::run(o, in, std::cout);
}

int runTour(const Args& a) {
  std::shared_ptr<rt::Library> lib;
  try {
    lib = app::loadLibrary(packDir(a));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravilo: %s\n", e.what());
    return 1;
  }
  // Checked before any picture is made, so a wrong setting ends the tour with code 2 and no pages
  // drawn.
  if (auto err = app::checkSettings(*lib, a.settings)) return usageError("--setting: " + *err);
  sdl::Pictures pictures(*lib);
  app::TourOptions o;
  o.dir = a.tour;
  o.settings = a.settings;
  return app::tour(lib, pictures.renderer(), &pictures.text(), o);
}

int runWindow(const Args& a) {
  sdl::WindowRun w;
  w.dataDir = a.dataDir;
  w.mute = a.mute;
  w.captureFile = a.captureFile;
  const std::string pack = packDir(a);
  // Loading, checking and starting are handed over as callbacks; each captures copies, so none
  // refers back to this function's locals.
  w.load = [pack] { return app::loadLibrary(pack); };
  // Answers as parse does: a number is an exit code, nothing means the run may go on.
  w.check = [page = a.page, settings = a.settings](const rt::Library& lib) -> std::optional<int> {
    if (auto err = app::checkSettings(lib, settings)) return usageError("--setting: " + *err);
    // The upper end of the range is known only from the pack; parse has already made sure of at
    // least 1. Page 40 of a book of 32 pages prints both numbers and gives 2.
    if (page && *page > app::App::pageCount(lib)) {
      std::fprintf(stderr, "dravilo: --page %d: the book has %d pages\n", *page, app::App::pageCount(lib));
      return 2;
    }
    return std::nullopt;
  };
  app::StartOptions so;
  // A device that slept does not replay the frames it missed.
  so.maxCatchUp = std::chrono::milliseconds(250);
  so.settings = a.settings;
  // 0 stands for no page asked for, which cannot clash with a real request since parse accepts
  // pages from 1.
  so.page = a.page.value_or(0);
  w.start = [so](rt::Clock& clock, const platform::Backend& backend, std::shared_ptr<rt::Library> lib) {
    return std::make_unique<app::Run>(clock, backend, std::move(lib), so);
  };
  w.screenshot = a.screenshot;
  w.screenshotAfterMs = a.page ? 2200 : 1500;
  return sdl::runWindow(w);
}

}  // namespace

// The message box call is recognised before parse, which would end the process with code 2 on any
// argument it does not know. After that, parse has ruled out conflicting modes, so the order of
// the tests below does not hide one request behind another.
int main(int argc, char** argv) {
  // The exit confirmation's own process.
  if (sdl::isMessageBoxCall(argc, argv)) return sdl::messageBoxMain(argc, argv);
  Args a;
  // Tests whether there is a code, not its value, so the 0 from --help or --version ends the run
  // too.
  if (auto code = parse(argc, argv, a)) return *code;
  // The last stop for exceptions from all three kinds of run: one line on standard error and exit
  // code 1.
  try {
    if (a.headless) return runHeadless(a);
    if (!a.tour.empty()) return runTour(a);
    return runWindow(a);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravilo: %s\n", e.what());
    return 1;
  }
}
