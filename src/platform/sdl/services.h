#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include <SDL.h>

#include "platform/address.h"
#include "platform/rate_counts.h"
#include "platform/services.h"
#include "platform/store.h"
#include "runtime/clock.h"

namespace sdl {

using platform::mailtoUrl;
using platform::percentEncode;
// A `file://` address for a local path.
std::string fileUrl(const std::filesystem::path& p);
bool onPath(const std::string& program);

// Programs started without a shell and not waited for: each is collected once it has ended.
class ChildPrograms {
 public:
  ChildPrograms() = default;
  ChildPrograms(const ChildPrograms&) = delete;
  ChildPrograms& operator=(const ChildPrograms&) = delete;
  // Starts a program found on PATH with these arguments; false when it cannot.
  bool spawn(const std::vector<std::string>& argv);
  // Collects those that have ended.
  void reap();

 private:
  std::vector<pid_t> pids_;
};

// Modal windows are shown from the main loop, between ticks, never from inside a tick: a
// dialog asked for during a tap opens once the tap has been handled.
class ModalQueue {
 public:
  void post(std::function<void()> f) { q_.push_back(std::move(f)); }
  // Runs what was posted; true when anything ran.
  bool run();
  bool empty() const { return q_.empty(); }

 private:
  std::deque<std::function<void()>> q_;
};

// Asks SDL to show a message box with these buttons; returns the index chosen or -1.
int showMessageBox(SDL_Window* parent, bool dark, const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons);

// A message box shown by a process of its own (PROGRAM --message-box ...), so that the app's
// loop goes on while it is up: the answer arrives through `poll`, the app can end at any time
// (SIGTERM included) and takes the box with it, and a box whose app died closes itself.
class ChildMessageBox {
 public:
  // `program` is a binary whose main starts with `messageBoxMain` (the app's own).
  explicit ChildMessageBox(std::string program) : program_(std::move(program)) {}
  ~ChildMessageBox() { close(); }
  ChildMessageBox(const ChildMessageBox&) = delete;
  ChildMessageBox& operator=(const ChildMessageBox&) = delete;

  // Shows the box; `onAnswer` later gets the index of the button chosen, or -1 when the box
  // was closed otherwise or could not be shown. False (and nothing called) when no process
  // could be started or a box is already up.
  bool start(bool dark, const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
             std::function<void(int)> onAnswer);
  bool open() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Takes the answer when the box has gone; true when it did (and `onAnswer` ran).
  bool poll();
  // Closes a box that is up, without an answer, and reaps its process.
  void close();

 private:
  std::string program_;
  pid_t pid_ = 0;
  int fd_ = -1;
  std::string got_;
  std::function<void(int)> onAnswer_;
};

// The argument that makes the app's binary show one message box and print the button's index.
inline constexpr const char* kMessageBoxArg = "--message-box";
// The box process's main: PROGRAM --message-box APP_PID DARK(0|1) TITLE MESSAGE BUTTON...; prints the
// index chosen (-1: closed otherwise). Ends with the app that started it.
int messageBoxMain(int argc, char** argv);

class SdlDialog : public platform::DialogService {
 public:
  // With `program`, the dialog is a box of its own process and the loop goes on; without, a
  // modal box shown between ticks that holds the loop until it is answered.
  SdlDialog(ModalQueue& q, SDL_Window* parent, std::string program = "")
      : q_(q), parent_(parent), program_(std::move(program)) {}
  void show(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
            std::function<void(const std::string&)> onDismiss) override;
  void setDarkTheme(bool dark) override { dark_ = dark; }
  bool dark() const { return dark_; }
  void setParent(SDL_Window* w) { parent_ = w; }
  // A box of its own process is up: the app's window takes no input meanwhile.
  bool waiting() const { return child_ && child_->open(); }
  // Delivers the answer of a box that has gone; true when one came.
  bool poll() { return child_ && child_->poll(); }
  // The box's process (0 when none is up).
  pid_t childPid() const { return child_ ? child_->pid() : 0; }

 private:
  ModalQueue& q_;
  SDL_Window* parent_;
  std::string program_;
  std::unique_ptr<ChildMessageBox> child_;
  bool dark_ = false;
};

// Pending notifications kept as JSON in the app's data folder; one that falls due while the app
// runs is shown through the desktop's notification service (notify-send) when there is one.
class FileNotifications : public platform::NotificationService {
 public:
  FileNotifications(std::filesystem::path dir, const rt::Clock& clock);
  void registerApp() override { load(); }
  void cancelAll() override;
  void schedule(const platform::Notification& n) override;
  std::vector<platform::Notification> pending() const override { return pending_; }
  // Delivers those due by now; returns how many.
  int deliverDue();
  // When the next one falls due (wall ms), or -1.
  int64_t nextDueMs() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  bool save() const;
  std::filesystem::path file_;
  const rt::Clock& clock_;
  std::vector<platform::Notification> pending_;
  ChildPrograms shown_;  // the desktop's notification programs
};

// Outbound actions of the desktop: addresses in the system browser (SDL_OpenURL), mail as a
// `mailto:` address, share as a PNG in the data folder plus the text on the clipboard, keep-awake,
// and the debug log. Every address opened is recorded in the data folder (opened.jsonl).
class DesktopServices : public platform::ShareService,
                        public platform::MailService,
                        public platform::UrlOpener,
                        public platform::KeepAwake,
                        public platform::Log {
 public:
  using PngWriter = std::function<bool(const platform::Image&, const std::string&)>;
  DesktopServices(std::filesystem::path dataDir, PngWriter png, bool haveVideo);

  bool share(const std::string& subject, const std::string& message,
             std::shared_ptr<const platform::Image> picture) override;
  bool compose(const std::string& to, const std::string& subject, const std::string& body) override;
  bool open(const std::string& url, const std::string& target) override;
  void keepAwake(bool on) override;
  void debug(const std::string& line) override;

  struct Opened {
    std::string url, target;
  };
  const std::vector<Opened>& opened() const { return opened_; }

 private:
  std::filesystem::path dir_;
  PngWriter png_;
  bool video_;
  int shares_ = 0;
  std::vector<Opened> opened_;
};

// The rate prompt: asks for a rating once enough days, launches and significant events have
// passed since the first launch; "later" asks again after the reminding days, "never" never
// asks again, "OK" opens the app's store address. Its counts live in the store.
class SdlRatePrompt : public platform::RatePrompt {
 public:
  // With `program`, the prompt is a box of its own process, as SdlDialog's is.
  SdlRatePrompt(ModalQueue& q, platform::StoreProvider* stores, platform::UrlOpener* browser, const rt::Clock& clock,
                SDL_Window* parent, std::string defaultAppId, std::string program = "");
  void setup(const platform::RateSettings& s) override { counts_.setup(s); }
  // A launch reported by the app; the prompt shows when its conditions are met.
  void prompt() override;
  // A significant event (counts toward the third number).
  void significantEvent();
  void setParent(SDL_Window* w) { parent_ = w; }
  std::string storeUrl() const { return counts_.storeUrl(defaultAppId_); }
  bool due() const { return counts_.due(); }
  bool waiting() const { return child_ && child_->open(); }
  bool poll() { return child_ && child_->poll(); }

 private:
  void ask();
  void answered(int index);
  ModalQueue& q_;
  std::string program_;
  std::unique_ptr<ChildMessageBox> child_;
  platform::RateCounts counts_;
  platform::UrlOpener* browser_;
  SDL_Window* parent_;
  std::string defaultAppId_;
};

}  // namespace sdl
