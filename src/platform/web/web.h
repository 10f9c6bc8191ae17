#pragma once
// The browser backend: the draw list on a Canvas 2D, WebAudio, localStorage and the browser's
// own services. The JavaScript half is dravilo_library.js; the page's glue is site/app.js.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/address.h"
#include "platform/audio.h"
#include "platform/rate_counts.h"
#include "platform/services.h"
#include "platform/store.h"
#include "runtime/clock.h"
#include "runtime/draw.h"

namespace web {

// The browser's clocks: performance.now() for the runtime, Date.now() for the wall.
class BrowserClock : public rt::Clock {
 public:
  rt::Instant now() const override;
  // The same in microseconds, as the audio channels count it.
  int64_t nowUs() const { return rt::sinceStartUs(now()); }
  int64_t wallMs() const override;
};

// Paints draw lists on the page's canvas (at the device pixel ratio, the stage shown whole)
// and, for pictures of the stage, on a canvas of its own. Text is shaped by the browser in
// the pack's fonts; each rendered text is kept until the cache is over its budget.
class CanvasPainter : public rt::StageRenderer, public rt::TextMetrics {
 public:
  // The page's canvas. Returns false when there was nothing new to show and nothing asked
  // for a repaint (the canvas was resized, a picture arrived).
  bool present(const rt::DrawList& list, double stageW, double stageH, const rt::Color& stageColor);
  void invalidate() { dirty_ = true; }

  std::shared_ptr<platform::Image> render(const rt::DrawList& list, double stageW, double stageH,
                                          const rt::Color& background, int w, int h) override;
  // Keeps the PNG in the page (window.dravilo.files[path]); a browser has no folder to write to.
  bool writePng(const platform::Image& img, const std::string& path) override;
  double width(const std::string& text, rt::FontRole font, double size, bool bold) override;

 private:
  void paint(const rt::DrawList& list);
  // The page keeps a canvas per picture in memory, by an id that is never given to another
  // picture (an address can be).
  double imageId(const std::shared_ptr<const platform::Image>& img);
  std::map<const platform::Image*, std::pair<std::weak_ptr<const platform::Image>, double>> imageIds_;
  double nextImageId_ = 0;
  rt::DrawList last_;
  bool dirty_ = true;
};

// Packaged sounds through WebAudio. A sound is fetched when it is first asked for (a clip with
// that stream has been made, or it starts), decoded by stb_vorbis and handed to the page as an
// AudioBuffer; decoded sounds are kept up to a budget, the least recently started dropped first,
// never one that is sounding. A stream started before its sound has arrived begins, once it
// arrives, as far into the sound as the time since the start, so that it stays on its
// timeline; a single sound begins where it was asked to, late. Behind the first frame the
// shortest sounds are fetched ahead, two at a time, up to half the budget.
//
// At a speech speed below 1 a sound plays as its slowed copy (rt::stretch, as on the desktop),
// made from the decoded samples, which an entry keeps for that. Ahead, one sound a frame, so
// that no frame slows many: a sound that arrives, one a page asks for (`prepare`), and the
// sounds prepared last when the speed changes; a start that comes first slows its sound itself.
// Slowed copies count in the budget.
class WebAudio : public platform::AudioBackend {
 public:
  struct Sound {
    std::string url;  // relative to the page
    int ms = 0;
  };
  static constexpr size_t kDecodedBudget = size_t{64} << 20;  // floats and samples, ~8 min

  WebAudio(std::map<std::string, Sound> sounds, const rt::Clock& clock, size_t budget = kDecodedBudget);
  ~WebAudio() override;

  bool has(const std::string& name) const override { return sounds_.count(name) > 0; }
  int lengthMs(const std::string& name) const override;
  std::optional<platform::ChannelId> play(const std::string& name, double offsetMs, bool stream) override;
  void stop(platform::ChannelId id) override;
  bool isPlaying(platform::ChannelId id) const override;
  void stopAll() override;
  void prepare(const std::string& name) override;
  std::optional<rt::Micros> played(platform::ChannelId id, rt::Instant now) const override;
  void setSpeed(double speed) override;

  // Samples the AudioContext's clock against the page's; the page calls it each time it hands
  // the app control (a step, input), so that every start and stop of that turn is mapped alike.
  void sync();
  // The player's time, which starts and stops are placed at (unset: the clock's).
  void setTimeSource(std::function<rt::Instant()> now) { timeSource_ = std::move(now); }
  // The context's time (s) at the page's time `us`; -1 while the context is not running.
  double contextTimeAt(int64_t us) const;
  // The learner's recordings, handed to the page as AudioBuffers of their own.
  bool setPcm(const std::string& name, const std::vector<int16_t>& samples, int rate) override;
  // From each decoded sound's loudness, kept at 100 values a second (the page keeps its samples).
  std::vector<float> peaks(const std::string& name, double fromMs, double toMs, int bins) override;

  // The page has fetched a sound's file (or failed to: data null).
  void arrived(const std::string& name, const uint8_t* data, size_t size);
  // Once a frame: slows one sound that is wanted slowed, then fetches the next of the shortest
  // sounds while fewer than two fetches are out.
  void fetchAhead();
  size_t decodedBytes() const { return bytes_; }
  // Everything audible now: name and ms into the sound.
  nlohmann::json audible() const;

 private:
  enum class State { None, Fetching, Ready, Failed };
  struct Entry {
    State state = State::None;
    int buffer = 0;  // the page's AudioBuffer id
    size_t bytes = 0;
    uint64_t lastUse = 0;
    std::vector<int16_t> pcm;  // interleaved, for the slowed copies
    int channels = 1, rate = 22050;
    std::map<int, std::pair<int, size_t>> slowed;  // speed in thousandths → (buffer, bytes)
  };
  struct Chan {
    std::string name;
    bool stream;
    double offsetMs;
    int64_t startUs, endUs;
    double speed = 1;
    bool started = false;  // handed to WebAudio
    bool stopped = false;
    double contextStart = -1;  // the context's time (s) at which `offsetMs` sounds; -1: unknown
  };
  int64_t now() const;
  void fetch(const std::string& name, Entry& e);
  void start(platform::ChannelId id, Chan& c, Entry& e);
  // The page's buffer for `e` at `speed`, slowed now when it is not yet.
  int bufferAt(Entry& e, double speed);
  void freeBuffers(Entry& e);
  void trim();
  std::map<std::string, Sound> sounds_;
  const rt::Clock& clock_;
  std::function<rt::Instant()> timeSource_;
  bool mapped_ = false;
  double offsetSec_ = 0;  // the context's time less the page's clock, in seconds
  int64_t syncedUs_ = 0;
  size_t budget_;
  std::map<std::string, Entry> entries_;
  std::map<platform::ChannelId, Chan> chans_;
  size_t bytes_ = 0;
  uint64_t useClock_ = 0;
  std::vector<std::string> ahead_;  // shortest first, what is left to fetch ahead
  // Each decoded sound's peak per 10 ms, for its waveform.
  std::map<std::string, std::vector<float>> loudness_;
  void keepLoudness(const std::string& name, const std::vector<int16_t>& pcm, int channels, int frames, int rate);
  size_t aheadBytes_ = 0;
  int fetching_ = 0;
  int nextBuffer_ = 1;
  platform::ChannelId next_ = 1;
  double speed_ = 1.0;
  std::vector<std::string> prepared_;  // newest last
  std::deque<std::string> toSlow_;     // to slow ahead, one a frame
  void slowAhead();
};

// Stores in localStorage, one key a store ("Dravilo:NAME"). Each write reads the value as it is
// stored now and applies this run's changes to it, so that two tabs of the site keep both their
// changes; a storage event (another tab wrote) has the next refresh read it again. A value that
// cannot be used (not JSON, not an object, larger or deeper than a file store allows) is kept
// aside under a new key (NAME.corrupt-N) and the store starts empty; one that cannot be kept
// aside (no room) or read is never written over. A store opened twice by name is the same
// store, so values that could not be written are still there for the rest of the run.
class LocalStoreProvider : public platform::StoreProvider {
 public:
  std::shared_ptr<platform::Store> open(const std::string& name) override;
  // Forgets the stores opened so far: the next open reads localStorage again (a new run).
  void closeAll() { open_.clear(); }
  static std::string keyOf(const std::string& name) { return "Dravilo:" + name; }
  // Another tab wrote `key` of localStorage ("": all of it, cleared).
  void otherTabWrote(const std::string& key);

 private:
  std::map<std::string, std::shared_ptr<platform::Store>> open_;
};

// An in-page dialog (the page draws it over the canvas); the answer comes back through
// `answer`. One at a time: a second one waits for the first.
class PageDialog : public platform::DialogService {
 public:
  void show(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
            std::function<void(const std::string&)> onDismiss) override;
  // The same with any number of buttons.
  void showButtons(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                   std::function<void(const std::string&)> onDismiss);
  void setDarkTheme(bool dark) override { dark_ = dark; }
  bool answer(int id, const std::string& text);
  // The dialog shown now: {"title", "message", "buttons"} or null.
  nlohmann::json open() const;
  // Answers the dialog shown now with the button that carries `text` ("": dismissed).
  bool answerOpen(const std::string& text);

 private:
  struct Open {
    int id;
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(const std::string&)> onDismiss;
  };
  void showFront();
  std::vector<Open> queue_;
  int next_ = 1;
  bool dark_ = false;
};

// Browsers cannot schedule a local notification without a server: the pending ones are kept
// in localStorage and shown when they fall due while the app is open, or on its next open.
class PageNotifications : public platform::NotificationService {
 public:
  PageNotifications(platform::StoreProvider& stores, const rt::Clock& clock);
  void registerApp() override {}
  void cancelAll() override;
  void schedule(const platform::Notification& n) override;
  std::vector<platform::Notification> pending() const override { return pending_; }
  // Shows what is due; returns how many.
  int deliverDue();

 private:
  void save();
  std::shared_ptr<platform::Store> store_;
  const rt::Clock& clock_;
  std::vector<platform::Notification> pending_;
};

// Addresses, mail, sharing, keep-awake and the log, through the browser.
// Each remembers what it was asked, for `window.dravilo.script`'s state.
class PageServices : public platform::ShareService,
                     public platform::MailService,
                     public platform::UrlOpener,
                     public platform::KeepAwake,
                     public platform::Log {
 public:
  bool share(const std::string& subject, const std::string& message,
             std::shared_ptr<const platform::Image> picture) override;
  bool compose(const std::string& to, const std::string& subject, const std::string& body) override;
  // http and https only, in a new browsing context without a way back to this one.
  bool open(const std::string& url, const std::string& target) override;
  void keepAwake(bool on) override;
  void debug(const std::string& line) override;

  nlohmann::json opened, shared, mail;
};

// The rate prompt as the page's own dialog, with the texts the app set it up with; counted as
// on the desktop (RateCounts, in localStorage). The rate button opens the app's store page in a
// new window (the click on it is a user activation, so the browser lets it open).
class PageRatePrompt : public platform::RatePrompt {
 public:
  PageRatePrompt(platform::StoreProvider& stores, PageDialog& dialog, platform::UrlOpener& browser,
                 const rt::Clock& clock, std::string defaultAppId)
      : counts_(&stores, clock), dialog_(dialog), browser_(browser), defaultAppId_(std::move(defaultAppId)) {}
  void setup(const platform::RateSettings& s) override { counts_.setup(s); }
  void prompt() override;

 private:
  platform::RateCounts counts_;
  PageDialog& dialog_;
  platform::UrlOpener& browser_;
  std::string defaultAppId_;
  bool asking_ = false;
};

using platform::mailtoUrl;
// True for an absolute http or https address.
bool webAddress(const std::string& url);

// ---------------------------------------------------------------- the microphone

// The microphone through getUserMedia. The page asks the learner at the first start (the
// browser remembers the answer), records the input while held and hands the samples over at
// stop; the stream is let go after each recording. A refusal, which may come after the
// release, arrives through `refused`.
class PageCapture : public platform::CaptureService {
 public:
  void start(std::function<void(platform::CaptureRefusal)> onRefused) override;
  platform::Pcm stop(int maxMs) override;
  // From the page: no device (or no getUserMedia), or the learner said no.
  void refused(bool denied);

 private:
  std::function<void(platform::CaptureRefusal)> onRefused_;
};

}  // namespace web
