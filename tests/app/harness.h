#pragma once
// A small harness for app tests: the app booted on the headless backend with the real pack.
// It finds objects by path, taps, swipes, presses keys, advances the virtual clock and reads
// what the recording audio and services saw.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include <unistd.h>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/paths.h"
#include "driver/session.h"
#include "runtime/player.h"
#include "shell/belmaro.h"

namespace harness {

inline bool packBuilt() { return std::filesystem::exists(std::string(PACK_DIR) + "/scene.json"); }

// Skips the test when the content pack has not been built.
#define REQUIRE_PACK()                                                    \
  do {                                                                    \
    if (!harness::packBuilt()) GTEST_SKIP() << "no pack at " PACK_DIR;    \
  } while (0)

// Folders the test program made for data, removed when it ends (a failed test's too: its
// files are in the failure's messages where they matter).
inline void removeAtExit(const std::filesystem::path& dir) {
  struct Made {
    std::vector<std::filesystem::path> dirs;
    ~Made() {
      std::error_code ec;
      for (auto& d : dirs) std::filesystem::remove_all(d, ec);
    }
  };
  static Made made;
  made.dirs.push_back(dir);
}

// A new, empty folder for one test's data in the temporary folder: PREFIX-TAG-PID-N, removed
// when the test program ends.
inline std::string freshDir(const std::string& prefix, const char* tag) {
  static int n = 0;
  auto d = std::filesystem::temp_directory_path() /
           (prefix + "-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  removeAtExit(d);
  return d.string();
}

// The file of the learner's store (bookmarks, record, settings) in a data folder.
inline std::filesystem::path storeFile(const std::string& dir) { return std::filesystem::path(dir) / "Dravilo_free.json"; }

class App {
 public:
  // A fresh data folder per app unless one is given (to test restarts across apps).
  explicit App(std::string dataDir = "", std::string pack = PACK_DIR) : App(RunConfig{}, std::move(dataDir), std::move(pack)) {}
  explicit App(RunConfig config, std::string dataDir = "", std::string pack = PACK_DIR) {
    if (dataDir.empty()) dataDir = freshDir("dravilo-app-test", "run");
    dir_ = dataDir;
    driver::Options o;
    o.pack = pack;
    o.dataDir = dataDir;
    o.config = std::move(config);
    s_ = std::make_unique<driver::Session>(o);
    s_->boot();
  }

  driver::Session& session() { return *s_; }
  rt::Player& player() { return s_->player(); }
  const std::string& dataDir() const { return dir_; }

  rt::DisplayObject* find(const std::string& path) { return driver::findPath(player(), path); }
  template <class T>
  T* find(const std::string& path) {
    return dynamic_cast<T*>(find(path));
  }
  // Fails the test when the path matches nothing.
  rt::DisplayObject& must(const std::string& path) {
    auto* o = find(path);
    if (!o) ADD_FAILURE() << "no object at " << path;
    static rt::Container none;
    return o ? *o : none;
  }

  void wait(double ms) { s_->wait(ms); }
  nlohmann::json state() { return s_->state(); }
  nlohmann::json run(const std::string& line) { return s_->command(line); }
  // A tap at the centre of the object (real hit testing).
  void tap(const std::string& path) {
    auto* o = find(path);
    ASSERT_NE(o, nullptr) << "no object at " << path;
    rt::Rect b = o->boundsOnStage();
    tapAt(b.x + b.w / 2, b.y + b.h / 2);
  }
  void tapAt(double x, double y) {
    player().pointerDown(x, y);
    player().pointerUp(x, y);
  }
  void drag(double x1, double y1, double x2, double y2, double ms = 200) {
    run("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
        std::to_string(y2) + " " + std::to_string(ms));
  }
  void key(rt::Key k) { player().keyDown(k); }

  // From the start screen into the book, controls wired.
  void enterBook() {
    tap("mcPlay");
    wait(100);
  }
  // Straight to a page, the way a bookmark row moves the book.
  void gotoPage(int n) {
    auto r = run("goto " + std::to_string(n));
    ASSERT_TRUE(r.is_null()) << r;
  }

  Belmaro& root() { return *appState().ROOT(); }
  // The state this run's screens share.
  AppState& appState() { return s_->app().state(); }

 private:
  std::string dir_;
  std::unique_ptr<driver::Session> s_;
};

}  // namespace harness
