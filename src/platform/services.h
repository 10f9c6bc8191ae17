#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image.h"
#include "runtime/log.h"

namespace platform {

// A modal yes/no dialog. `onDismiss` gets the text of the button chosen, or "" when the
// dialog was dismissed otherwise.
class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual void show(const std::string& title, const std::string& message, const std::string& yes,
                    const std::string& no, std::function<void(const std::string&)> onDismiss) = 0;
  virtual void setDarkTheme(bool dark) = 0;
};

struct Notification {
  int id = 0;
  int64_t dueMs = 0;  // on the platform's wall clock (virtual in tests)
  std::string title, message, action;
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void registerApp() = 0;
  virtual void cancelAll() = 0;
  virtual void schedule(const Notification& n) = 0;
  virtual std::vector<Notification> pending() const = 0;
  // Raised by the platform; the app may listen.
  std::function<void()> onReceived, onResumed;
};

class ShareService {
 public:
  virtual ~ShareService() = default;
  virtual bool share(const std::string& subject, const std::string& message,
                     std::shared_ptr<const Image> picture) = 0;
};

class MailService {
 public:
  virtual ~MailService() = default;
  virtual bool compose(const std::string& to, const std::string& subject, const std::string& body) = 0;
};

struct RateSettings {
  std::string appId, title, message, ok, later, never;
  // days until the first prompt, launches until the prompt, significant events until the
  // prompt, days before reminding
  int daysUntilPrompt = 0, launchesUntilPrompt = 0, eventsUntilPrompt = 0, daysBeforeReminding = 0;
};

class RatePrompt {
 public:
  virtual ~RatePrompt() = default;
  virtual void setup(const RateSettings& s) = 0;
  virtual void prompt() = 0;
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool open(const std::string& url, const std::string& target) = 0;
};

class KeepAwake {
 public:
  virtual ~KeepAwake() = default;
  virtual void keepAwake(bool on) = 0;
};

// ---------------------------------------------------------------- the microphone

// Mono 16-bit samples at `rate` per second.
struct Pcm {
  std::vector<int16_t> samples;
  int rate = 0;
  int ms() const { return rate > 0 ? static_cast<int>(static_cast<int64_t>(samples.size()) * 1000 / rate) : 0; }
};

// Why the microphone gives nothing: there is none (or it cannot be opened), or the learner (or
// the browser) refused it.
enum class CaptureRefusal { NoDevice, Denied };

// Records the learner from the microphone. One recording at a time: `start`, then `stop`.
class CaptureService {
 public:
  virtual ~CaptureService() = default;
  // Starts recording. When no recording can be made, `onRefused` is called with the reason,
  // at once or later (a browser asks the learner first); `stop` then gives nothing.
  virtual void start(std::function<void(CaptureRefusal)> onRefused) = 0;
  // Stops and gives what was captured since `start`, at most `maxMs` of it (empty when nothing was).
  virtual Pcm stop(int maxMs) = 0;
};

using Log = rt::Log;

class StoreProvider;

// Reads the pack's files (the scene, the other-apps list): from the file system on the desktop,
// from what the page has fetched on the web. A read is held to `maxBytes`.
class AssetReader {
 public:
  virtual ~AssetReader() = default;
  virtual FileText read(const std::string& path, size_t maxBytes) const = 0;
};

// Regular files only, as `readSmallFile` reads them.
class FileAssets : public AssetReader {
 public:
  FileText read(const std::string& path, size_t maxBytes) const override { return readSmallFile(path, maxBytes); }
};
// The one the app reads files with where nobody gives it another.
const AssetReader& fileAssets();

// The app's own services: the runtime never calls them. Any of them may be missing (null).
struct Services {
  StoreProvider* stores = nullptr;
  DialogService* dialog = nullptr;
  NotificationService* notifications = nullptr;
  ShareService* share = nullptr;
  MailService* mail = nullptr;
  RatePrompt* rate = nullptr;
  UrlOpener* browser = nullptr;
  KeepAwake* keepAwake = nullptr;
  CaptureService* capture = nullptr;  // the microphone
  const AssetReader* assets = nullptr;
  // The reader to use: `assets`, or the file system's.
  const AssetReader& reader() const { return assets ? *assets : fileAssets(); }
};

}  // namespace platform
