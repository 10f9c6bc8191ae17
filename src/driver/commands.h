#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "runtime/player.h"

namespace driver {

// Where the driver's commands act: the headless session on its virtual clock, or the app
// running in real time in a browser. The language itself is read in one place, `command`.
class Host {
 public:
  virtual ~Host() = default;
  // The running player and this run of the app; null before the first boot.
  virtual rt::Player* hostPlayer() = 0;
  virtual app::App* hostApp() = 0;
  virtual void restart() = 0;
  // `wait MS` and `drag X1 Y1 X2 Y2 MS`: carried out here (null) or answered for the caller
  // that keeps the time to carry out.
  virtual nlohmann::json carryWait(double ms) = 0;
  virtual nlohmann::json carryDrag(double x1, double y1, double x2, double y2, double ms) = 0;
  // The platform's part of `state`: t, sounds, dialog, notifications, opened, shared, mail.
  virtual nlohmann::json platformState() = 0;
  // Dismisses the open dialog with the button that carries the text ("": otherwise); false
  // when no button carries it, empty when no dialog is open.
  virtual std::optional<bool> answer(const std::string& text) = 0;
  virtual nlohmann::json shot(const std::string& file) = 0;
};

// The answer to one line of the driver language: an object, an array (one object a line), or
// null for no answer. Errors are answers ({"error": ...}); nothing throws.
nlohmann::json command(Host& host, const std::string& line);

// `get PATH`'s answer for an object.
nlohmann::json describe(rt::DisplayObject& o, const std::string& path);

}  // namespace driver
