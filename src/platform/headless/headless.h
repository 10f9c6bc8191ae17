#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/services.h"
#include "runtime/clock.h"

namespace headless {

// Audio that plays nothing but knows, from each sound's length, what is audible when.
class RecordingAudio : public platform::AudioBackend {
 public:
  explicit RecordingAudio(const rt::Clock& clock) : clock_(clock) {}
  // The time sounds start and end at: the clock's, or (set by whoever runs the player) the
  // player's, which during a long advance runs ticks and timers at their own times before the
  // clock's final value.
  void setTimeSource(std::function<rt::Instant()> now) { timeSource_ = std::move(now); }
  // Lengths of the packaged sounds (ms); unknown names give no channel.
  void setLengths(std::map<std::string, int> lengths) { lengths_ = std::move(lengths); }

  bool has(const std::string& name) const override { return lengths_.count(name) > 0; }
  int lengthMs(const std::string& name) const override;
  std::optional<platform::ChannelId> play(const std::string& name, double offsetMs, bool stream) override;
  void stop(platform::ChannelId id) override;
  bool isPlaying(platform::ChannelId id) const override;
  void stopAll() override;
  // With a rate set, the device keeps its own clock, running at `rate` times the player's, and
  // says how far each channel has played by it (as a real device's clock drifts); unset, it
  // knows no clock of its own.
  void setDeviceClockRate(std::optional<double> rate) { deviceRate_ = rate; }
  std::optional<rt::Micros> played(platform::ChannelId id, rt::Instant now) const override;
  // Sounds started from now on last their length over `speed`, as the stretcher makes them.
  void setSpeed(double speed) override { speed_ = speed; }
  double speed() const { return speed_; }

  struct Playing {
    platform::ChannelId id;
    std::string name;
    bool stream;
    double offsetMs;
    rt::Instant start;
    double msPlayed;  // into the sound, counting the offset, in the sound's own time
    double speed;
  };
  // Everything audible now.
  std::vector<Playing> audible() const;
  // Every start so far: (time ms, name, offset ms).
  struct Start {
    double atMs;
    std::string name;
    double offsetMs;
    bool stream;
    double speed;
  };
  const std::vector<Start>& starts() const { return starts_; }
  int globalStops() const { return globalStops_; }

  // Sounds made while the app runs (the learner's recordings), whose samples are kept here.
  bool setPcm(const std::string& name, const std::vector<int16_t>& samples, int rate) override;
  std::vector<float> peaks(const std::string& name, double fromMs, double toMs, int bins) override;
  // The packaged sounds' files (absolute), read for their waveforms where a decoder is built in.
  void setFiles(std::map<std::string, std::string> files) { files_ = std::move(files); }

 private:
  rt::Instant now() const;
  struct Chan {
    std::string name;
    bool stream;
    double offsetMs;
    rt::Instant start;
    rt::Instant end;
    double speed;
    bool stopped = false;
  };
  const rt::Clock& clock_;
  std::function<rt::Instant()> timeSource_;
  std::map<std::string, int> lengths_;
  std::map<platform::ChannelId, Chan> chans_;
  std::vector<Start> starts_;
  platform::ChannelId next_ = 1;
  int globalStops_ = 0;
  std::optional<double> deviceRate_;
  double speed_ = 1.0;
  std::map<std::string, platform::Pcm> pcm_;
  std::map<std::string, std::string> files_;
  std::map<std::string, platform::Pcm> decoded_;  // the last few packaged sounds read
};

// A dialog that stays open until the caller answers it.
class RecordingDialog : public platform::DialogService {
 public:
  struct Open {
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(const std::string&)> onDismiss;
  };
  void show(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
            std::function<void(const std::string&)> onDismiss) override;
  void setDarkTheme(bool dark) override { dark_ = dark; }
  bool dark() const { return dark_; }
  const std::optional<Open>& open() const { return open_; }
  // Dismisses with the button that carries `text` ("" dismisses otherwise). False when no dialog
  // is open or no button carries the text.
  bool answer(const std::string& text);
  int shown() const { return shown_; }

 private:
  std::optional<Open> open_;
  bool dark_ = false;
  int shown_ = 0;
};

class RecordingNotifications : public platform::NotificationService {
 public:
  void registerApp() override { registered_ = true; }
  void cancelAll() override { pending_.clear(); }
  void schedule(const platform::Notification& n) override;
  std::vector<platform::Notification> pending() const override { return pending_; }
  bool registered() const { return registered_; }

 private:
  std::vector<platform::Notification> pending_;
  bool registered_ = false;
};

// Share, mail, rate prompt, browser, keep-awake and log, each remembering what it was asked.
class RecordingServices : public platform::ShareService,
                          public platform::MailService,
                          public platform::RatePrompt,
                          public platform::UrlOpener,
                          public platform::KeepAwake,
                          public platform::Log {
 public:
  struct Shared {
    std::string subject, message;
    int width, height;
  };
  struct Mail {
    std::string to, subject, body;
  };
  struct Opened {
    std::string url, target;
  };
  bool share(const std::string& subject, const std::string& message,
             std::shared_ptr<const platform::Image> picture) override;
  bool compose(const std::string& to, const std::string& subject, const std::string& body) override;
  void setup(const platform::RateSettings& s) override { rate = s; rateSetups++; }
  void prompt() override { ratePrompts++; }
  bool open(const std::string& url, const std::string& target) override;
  void keepAwake(bool on) override { awake = on; }
  void debug(const std::string& line) override { logLines.push_back(line); }

  std::vector<Shared> shared;
  std::vector<Mail> mails;
  std::vector<Opened> opened;
  std::optional<platform::RateSettings> rate;
  int rateSetups = 0, ratePrompts = 0;
  bool awake = false;
  std::vector<std::string> logLines;
};

}  // namespace headless
