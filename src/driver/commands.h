#pragma once
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "runtime/player.h"

namespace driver {

// What only the platform knows of a run, for the driver's `state` and `answer`: each backend
// reads its own records (the headless one what it recorded, the browser's what the page did).
class PlatformRecords {
 public:
  virtual ~PlatformRecords() = default;
  // Every sound audible now: {"name", "ms"} with ms played so far.
  virtual nlohmann::json sounds() = 0;
  // The open dialog, {"title", "message", "buttons"}, or null.
  virtual nlohmann::json dialog() = 0;
  // Dismisses the open dialog with the button that carries the text ("": otherwise); false
  // when no button carries it, empty when no dialog is open.
  virtual std::optional<bool> answer(const std::string& text) = 0;
  // Every address opened ({"url", "target"}), share ({"subject", "message", "width",
  // "height"}) and composed mail ({"to", "subject"}) so far.
  virtual nlohmann::json opened() = 0;
  virtual nlohmann::json shared() = 0;
  virtual nlohmann::json mail() = 0;
};

// Where the driver's commands act: a run of the app, on the headless backend with its virtual
// clock or in a browser in real time, read in one place. The language itself is `command`.
class Host {
 public:
  // `run` is the app's run (null before the first boot); `records` the platform's.
  Host(std::function<app::Run*()> run, PlatformRecords& records) : run_(std::move(run)), records_(records) {}

  // `wait MS` and `drag X1 Y1 X2 Y2 MS` need time to pass. With `advance` (the headless clock)
  // the host carries them out; without, it answers {"wait": MS} and {"drag": [x1, y1, x2, y2,
  // ms]} for the caller that keeps the time to carry out with `down`, `move` and `up`.
  std::function<void(double ms)> advance;

  // The answer to one line: an object, an array (one object a line), or null for no answer.
  // Errors are answers ({"error": ...}); nothing throws.
  nlohmann::json command(const std::string& line);

  app::Run* run() { return run_(); }
  // The platform's part of `state`: sounds, dialog, notifications, opened, shared, mail.
  nlohmann::json platformState();
  nlohmann::json shot(const std::string& file);
  nlohmann::json wait(double ms);
  nlohmann::json drag(double x1, double y1, double x2, double y2, double ms);
  PlatformRecords& records() { return records_; }

 private:
  std::function<app::Run*()> run_;
  PlatformRecords& records_;
};

// `get PATH`'s answer for an object.
nlohmann::json describe(rt::DisplayObject& o, const std::string& path);

}  // namespace driver
