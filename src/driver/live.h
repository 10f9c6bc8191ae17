#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "runtime/player.h"

namespace driver {

// The driver's commands against an app that runs in real time (the browser's), one line at a
// time. The caller keeps the time: `wait MS` answers {"wait": MS} and `drag ...` answers
// {"drag": [x1, y1, x2, y2, ms]} for the caller to carry out with `down`, `move` and `up`.
// What only the platform knows comes through the hooks.
struct LiveApp {
  std::function<rt::Player*()> player;
  // This run of the app (its shared state, the book), or null before the first boot.
  std::function<app::App*()> app;
  std::function<void()> restart;
  // The platform's part of `state`: sounds, dialog, notifications, opened, shared, mail.
  std::function<nlohmann::json()> platformState;
  // Dismisses the open dialog with the button that carries the text ("": otherwise); false
  // when no button carries it. Null when no dialog is open.
  std::function<std::optional<bool>(const std::string&)> answer;
  std::function<nlohmann::json(const std::string& file)> shot;
};

// The answer to one line: an object, an array (one object a line), or null for no answer.
nlohmann::json liveCommand(LiveApp& app, const std::string& line);

}  // namespace driver
