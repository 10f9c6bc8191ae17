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
// on across restarts, and the app's run, which does not: each boot makes a new run with its own
// state.
class Session {
 public:
  explicit Session(const Options& o);
  ~Session();

  void boot();
  rt::Player& player() { return run_->player(); }
  // This run of the app and the state its screens share.
  app::App& app() { return run_->app(); }
  app::Run& run() { return *run_; }
  bool exited() const { return run_ && run_->player().exitRequested(); }
  // Quits and starts again on the same data folder (`restart`).
  void restart() { run_->restart(); }
  // Advances the virtual clock, running frames, timers, tweens and sound in order.
  void wait(double ms);
  // One line of the driver language, answered.
  nlohmann::json command(const std::string& line) { return host_.command(line); }
  nlohmann::json state() { return command("state"); }

  headless::RecordingAudio& audio() { return audio_; }
  headless::RecordingDialog& dialog() { return dialog_; }
  headless::RecordingNotifications& notifications() { return notes_; }
  headless::RecordingServices& services() { return services_; }
  platform::FileStoreProvider& stores() { return *stores_; }
  // The microphone: fed from a WAV file, or none.
  platform::FileCapture& capture() { return *capture_; }

 private:
  // What the recording services saw, for the driver's `state` and `answer`.
  class Records : public PlatformRecords {
   public:
    explicit Records(Session& s) : s_(s) {}
    nlohmann::json sounds() override;
    nlohmann::json dialog() override;
    std::optional<bool> answer(const std::string& text) override;
    nlohmann::json opened() override;
    nlohmann::json shared() override;
    nlohmann::json mail() override;

   private:
    Session& s_;
  };
  platform::Backend backend();

  Options opts_;
  std::string ownDir_;  // the data folder the session made for itself, "" when it was given one
  rt::ManualClock clock_;
  headless::RecordingAudio audio_{clock_};
  headless::RecordingDialog dialog_;
  headless::RecordingNotifications notes_;
  headless::RecordingServices services_;
  std::unique_ptr<platform::FileStoreProvider> stores_;
  std::unique_ptr<platform::FileCapture> capture_;
  std::shared_ptr<rt::Library> library_;
  std::unique_ptr<app::Run> run_;
  Records records_{*this};
  Host host_;
};

}  // namespace driver
