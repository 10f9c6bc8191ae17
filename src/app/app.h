#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services.h"
#include "runtime/library.h"
#include "runtime/player.h"
#include "shell/app_state.h"

namespace app {

// One run of the app: the state its screens share and the classes linked with it. Whoever runs
// the app (a main, the driver) makes one for each run, links it into the library before the
// player boots, and lets the player go before it.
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

 private:
  AppState state_;
};

// How a backend starts a run beyond its platform and services.
struct StartOptions {
  // Far behind the clock, skip missed frames (zero: replay every frame; see rt::Player).
  rt::Micros maxCatchUp{0};
  // The main timeline to boot instead of the library's root symbol (benchmarks, tests).
  std::shared_ptr<rt::DisplayObject> root;
  // The learner's settings for this run only (`--setting NAME=VALUE`), over the stored ones,
  // which stay as they are. Each pair must be one the settings offer.
  std::vector<std::pair<std::string, std::string>> settings;
};

// Composes one run, the same for every backend (desktop, headless, web): `run` gets the
// platform's services and its classes are linked into the library, then the player is made
// and booted on the first screen. `run` must outlive the player.
std::unique_ptr<rt::Player> start(App& run, rt::Clock& clock, const rt::Platform& platform,
                                  const platform::Services& services, std::shared_ptr<rt::Library> lib,
                                  const StartOptions& o = {});

// Loads the pack in `dir` through `assets`, as every backend does (PackError when it cannot).
std::shared_ptr<rt::Library> loadLibrary(const std::string& dir,
                                         const platform::AssetReader& assets = platform::fileAssets());

}  // namespace app
