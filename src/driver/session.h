#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "driver/commands.h"
#include "driver/driver.h"
#include "platform/capture_file.h"
#include "platform/headless/headless.h"
#include "platform/store.h"
#include "runtime/clock.h"
#include "runtime/player.h"

namespace driver {

// The app on the headless backend: a virtual clock and recording platform services that carry
// on across restarts, and the app itself, which does not: each boot makes a new run with its own
// state.
class Session : public Host {
 public:
  explicit Session(const Options& o);
  ~Session();

  void boot();
  rt::Player& player() { return *player_; }
  // This run of the app and the state its screens share.
  app::App& app() { return *app_; }
  bool exited() const { return player_ && player_->exitRequested(); }
  // Advances the virtual clock, running frames, timers, tweens and sound in order.
  void wait(double ms);
  // One line of the driver language, answered.
  nlohmann::json command(const std::string& line) { return driver::command(*this, line); }
  nlohmann::json state() { return command("state"); }

  // Where the driver's commands act.
  rt::Player* hostPlayer() override { return player_.get(); }
  app::App* hostApp() override { return app_.get(); }
  void restart() override;
  nlohmann::json carryWait(double ms) override;
  nlohmann::json carryDrag(double x1, double y1, double x2, double y2, double ms) override;
  nlohmann::json platformState() override;
  std::optional<bool> answer(const std::string& text) override;
  nlohmann::json shot(const std::string& file) override;

  headless::RecordingAudio& audio() { return audio_; }
  headless::RecordingDialog& dialog() { return dialog_; }
  headless::RecordingNotifications& notifications() { return notes_; }
  headless::RecordingServices& services() { return services_; }
  platform::FileStoreProvider& stores() { return *stores_; }
  // The microphone: fed from a WAV file, or none.
  platform::FileCapture& capture() { return *capture_; }

 private:
  Options opts_;
  rt::ManualClock clock_;
  headless::RecordingAudio audio_{clock_};
  headless::RecordingDialog dialog_;
  headless::RecordingNotifications notes_;
  headless::RecordingServices services_;
  std::unique_ptr<platform::FileStoreProvider> stores_;
  std::unique_ptr<platform::FileCapture> capture_;
  std::shared_ptr<rt::Library> library_;
  // The run goes before its state: the player is declared after the app.
  std::unique_ptr<app::App> app_;
  std::unique_ptr<rt::Player> player_;
};

}  // namespace driver
