#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend.h"
#include "platform/services.h"
#include "runtime/library.h"
#include "runtime/player.h"
#include "shell/app_state.h"

namespace app {

// The app of one run: the state its screens share and the classes linked with it, and what the
// app knows of its book. A Run makes one, links it into the library before the player boots,
// and lets the player go before it.
class App {
 public:
  explicit App(RunConfig config = {}) : state_(std::move(config)) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Links the app's classes to their symbol names; their instances share this run's state.
  void link(rt::Library& lib);

  AppState& state() { return state_; }
  const AppState& state() const { return state_; }

  // The shared state as the driver's `state` command prints it (fields of the parts that
  // exist); the driver adds the platform's own fields.
  nlohmann::json stateJson() const;

  // Sets one of the learner's settings (`setting NAME VALUE`) and puts it into effect; the
  // error in words when there is no such setting or value.
  std::optional<std::string> setSetting(const std::string& name, const std::string& value);

  // Moves the book to page N the way a bookmark row does (page change, then the page controls
  // refresh). False when the app has no book to move.
  bool gotoPage(int page);
  // Shows the book state (the main timeline at its label "main", when it has one).
  void showBook();
  // Opens page N: as gotoPage, or, on a pack whose main timeline has no app of its own, its
  // book `mcCon` at that frame.
  void openPage(int page);
  // The book as the pack places it: the main timeline's child `mcCon`, else the main timeline
  // itself; and its pages (0 without a main timeline).
  rt::Clip* book() const;
  static int pageCount(const rt::Library& lib);

 private:
  AppState state_;
};

// How a backend starts a run beyond its own parts.
struct StartOptions {
  // Far behind the clock, skip missed frames (zero: replay every frame; see rt::Player).
  rt::Micros maxCatchUp{0};
  // The main timeline to boot instead of the library's root symbol (benchmarks, tests).
  std::shared_ptr<rt::DisplayObject> root;
  // The learner's settings for this run only (`--setting NAME=VALUE`), over the stored ones,
  // which stay as they are. Each pair must be one the settings offer.
  std::vector<std::pair<std::string, std::string>> settings;
  // How the run is set up (the edition, the pointer tracker).
  RunConfig config;
  // Opens the book at this page (0: the start screen stays): the book state 300 ms after the
  // start, the page 100 ms later.
  int page = 0;
};

// One run of the app, composed the same way on every backend (desktop, headless, web): the
// app gets the backend's services and its classes are linked into the library, then the
// player is made on the backend's runtime parts and booted on the first screen. A restart
// quits and starts again on the same backend and library; the app's memory does not carry on.
class Run : public platform::Run {
 public:
  Run(rt::Clock& clock, platform::Backend backend, std::shared_ptr<rt::Library> lib, StartOptions o = {});
  ~Run() override;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  rt::Player& player() override { return *player_; }
  App& app() { return *app_; }
  const platform::Backend& backend() const { return backend_; }
  rt::Clock& clock() { return clock_; }
  rt::Library& library() { return *lib_; }
  void restart();

 private:
  void boot();
  void stop();

  rt::Clock& clock_;
  platform::Backend backend_;
  std::shared_ptr<rt::Library> lib_;
  StartOptions options_;
  // The player goes before the app whose state it runs.
  std::unique_ptr<App> app_;
  std::unique_ptr<rt::Player> player_;
};

// The first of `settings` (NAME, VALUE) that the pack's settings table does not offer, in words;
// none when it offers them all.
std::optional<std::string> checkSettings(const rt::Library& lib,
                                         const std::vector<std::pair<std::string, std::string>>& settings);

// Loads the pack in `dir` through `assets`, as every backend does (PackError when it cannot).
std::shared_ptr<rt::Library> loadLibrary(const std::string& dir,
                                         const platform::AssetReader& assets = platform::fileAssets());

}  // namespace app
