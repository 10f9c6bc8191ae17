#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/library.h"
#include "shell/app_state.h"

namespace app {

// One run of the app: the state its screens share and the classes linked with it. Whoever runs
// the app (a main, the driver) makes one for each run, links it into the library before the
// player boots, and lets the player go before it.
class App {
 public:
  App() = default;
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

}  // namespace app
