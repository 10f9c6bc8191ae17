/*
 * Carries the app's clock, drawing, sound, storage, dialogs, notifications, links and microphone
 * over to the browser through the dravilo_js_ functions. Most classes hand a request to the page,
 * and results the page gives later come back through methods such as arrived, answer,
 * otherTabWrote and refused. Sound holds the most state: a start may wait for its fetch, then be
 * decoded, perhaps stretched, and placed on the audio context's clock, which sync must have mapped
 * first. Stores, dialogs and notifications keep their own queue or copy here and tell the page
 * after changing it.
 */
#include "platform/web/web.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/notifications.h"
#include "runtime/player.h"
#include "runtime/stretch.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

// The page's half, in dravilo_library.js.
extern "C" {
// Opens a drawing with target 0 (the stage) or 1 (a picture of w by h pixels) and closes it with
// -1. The shape, text, image and clip calls belong between the two.
void dravilo_js_begin(int target, double stageW, double stageH, uint32_t color, int w, int h);
void dravilo_js_shape(int op, double x, double y, double w, double h, double radius, uint32_t fill, uint32_t stroke,
                      double sw, double alpha);
void dravilo_js_text(const char* text, int font, double size, int align, int bold, int caret, uint32_t color, double x,
                     double y, double w, double h, double alpha);
// Either rgba points to iw * ih * 4 bytes and key names the picture, or rgba is null and file says
// what to draw.
void dravilo_js_image(const char* file, const uint8_t* rgba, int iw, int ih, double key, double x, double y, double w,
                      double h, double alpha);
void dravilo_js_clip(int push, double x, double y, double w, double h);
void dravilo_js_read(uint8_t* out, int w, int h);
int dravilo_js_png(const uint8_t* rgba, int w, int h, const char* path);
double dravilo_js_measure(const char* text, int font, double size, int bold);
void dravilo_js_audio_buffer(int id, const float* samples, int frames, int channels, int rate);
void dravilo_js_audio_free(int id);
double dravilo_js_audio_now();
// Returns the context time of the start, -1 while the context is not running, or -2 for a stream
// already past its end. A negative when means that no context time is known.
double dravilo_js_audio_play(double chan, int buffer, double offsetSec, double when, int stream, const char* name);
void dravilo_js_audio_stop(double chan, double when);
void dravilo_js_fetch_sound(const char* name, const char* url);
// The caller frees the returned string with std::free. Null means there is no value, and refused
// tells that apart from a browser that denies access.
char* dravilo_js_store_get(const char* key, int* refused);
int dravilo_js_store_set(const char* key, const char* value);
void dravilo_js_dialog(int id, const char* title, const char* message, const char* buttonsJson, int dark);
void dravilo_js_notify(const char* title, const char* message);
int dravilo_js_share(const char* subject, const char* message, const uint8_t* rgba, int w, int h);
int dravilo_js_open(const char* url);
int dravilo_js_mail(const char* url);
void dravilo_js_keep_awake(int on);
void dravilo_js_capture_start();
// Returns the number of samples held. The rate and take calls come after it, the latter with a
// buffer for that many.
int dravilo_js_capture_stop(int maxMs);
int dravilo_js_capture_rate();
void dravilo_js_capture_take(int16_t* out, int n);
void dravilo_js_log(const char* line);
}

namespace web {

// Comes from the steady clock, so it does not jump when the system time is set. Its zero point is
// arbitrary: only differences between two instants mean something.
rt::Instant BrowserClock::now() const {
  return rt::Instant(std::chrono::duration_cast<rt::Micros>(std::chrono::steady_clock::now().time_since_epoch()));
}

// Milliseconds since the Unix epoch, for times that must hold across page loads, such as the due
// time of a notification.
int64_t BrowserClock::wallMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// ---------------------------------------------------------------- drawing

namespace {

// Red goes in the highest byte and alpha in the lowest: r 0x12, g 0x34, b 0x56, a 0x78 gives
// 0x12345678. Each channel is widened to 32 bits before its shift, since red shifted by 24 could
// overflow a signed int.
uint32_t packed(const rt::Color& c) {
  return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | uint32_t{c.a};
}

}  // namespace

// Gives a picture the same number for as long as it lives, so that the page can recognise it. The
// number belongs to the object, not to its pixels: changing those in place keeps the old number.
double CanvasPainter::imageId(const std::shared_ptr<const platform::Image>& img) {
  auto it = imageIds_.find(img.get());
  // A new picture can be allocated at the address of a freed one. The weak pointer must therefore
  // still lead to this very object, or the page would be given the number of the old picture.
  if (it != imageIds_.end() && it->second.first.lock() == img) return it->second.second;
  // Forgets dead pictures only when a new one is numbered, which keeps the map from growing
  // without a sweep on each draw.
  std::erase_if(imageIds_, [](const auto& kv) { return kv.second.first.expired(); });
  imageIds_[img.get()] = {img, ++nextImageId_};
  return nextImageId_;
}

// Sends the commands in list order, later ones over earlier ones. It must run between an opening
// and a closing dravilo_js_begin, as present and render do, and it relies on the list to pair its
// clips.
void CanvasPainter::paint(const rt::DrawList& list) {
  for (const auto& c : list) {
    const rt::Rect& r = c.r;
    switch (c.op) {
      case rt::DrawCmd::Op::Rect:
      case rt::DrawCmd::Op::RoundRect:
      case rt::DrawCmd::Op::Circle:
        dravilo_js_shape(static_cast<int>(c.op), r.x, r.y, r.w, r.h, c.radius, packed(c.fill), packed(c.stroke),
                         c.strokeWidth, c.alpha);
        break;
      case rt::DrawCmd::Op::Text:
        // An empty text still goes to the page when it carries the caret, so that an empty input
        // field shows one.
        if (c.text.empty() && !c.caret) break;
        dravilo_js_text(c.text.c_str(), static_cast<int>(c.font), c.size, static_cast<int>(c.align), c.bold,
                        c.caret, packed(c.fill), r.x, r.y, r.w, r.h, c.alpha);
        break;
      // Pixels win over a file name, but only if the buffer holds four bytes for each pixel,
      // because the page reads that many. A picture that is too short falls through to the file,
      // and with no file nothing is drawn.
      case rt::DrawCmd::Op::Image:
        if (c.image && c.image->width > 0 &&
            c.image->rgba.size() >= static_cast<size_t>(c.image->width) * c.image->height * 4)
          dravilo_js_image("", c.image->rgba.data(), c.image->width, c.image->height,
                           imageId(c.image), r.x, r.y, r.w, r.h, c.alpha);
        else if (!c.file.empty())
          dravilo_js_image(c.file.c_str(), nullptr, 0, 0, 0, r.x, r.y, r.w, r.h, c.alpha);
        break;
      case rt::DrawCmd::Op::PushClip: dravilo_js_clip(1, r.x, r.y, r.w, r.h); break;
      case rt::DrawCmd::Op::PopClip: dravilo_js_clip(0, 0, 0, 0, 0); break;
    }
  }
}

// Draws only when the list differs from the last one shown or dirty_ is set, and returns whether
// it drew. The stage size and colour are not compared, so a change in those alone needs dirty_.
bool CanvasPainter::present(const rt::DrawList& list, double stageW, double stageH, const rt::Color& stageColor) {
  if (!dirty_ && list == last_) return false;
  dravilo_js_begin(0, stageW, stageH, packed(stageColor), 0, 0);
  paint(list);
  dravilo_js_begin(-1, 0, 0, 0, 0, 0);
  last_ = list;
  dirty_ = false;
  return true;
}

std::shared_ptr<platform::Image> CanvasPainter::render(const rt::DrawList& list, double stageW, double stageH,
                                                       const rt::Color& background, int w, int h) {
  // The limit bounds the buffer below: 8192 by 8192 pixels at four bytes each is 268,435,456
  // bytes.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  dravilo_js_begin(1, stageW, stageH, packed(background), w, h);
  paint(list);
  auto img = std::make_shared<platform::Image>();
  img->width = w;
  img->height = h;
  img->rgba.resize(static_cast<size_t>(w) * h * 4);
  // The pixels are read before the closing call, while the off-screen picture is still the current
  // target.
  dravilo_js_read(img->rgba.data(), w, h);
  dravilo_js_begin(-1, 0, 0, 0, 0, 0);
  return img;
}

bool CanvasPainter::writePng(const platform::Image& img, const std::string& path) {
  // The page reads width * height * 4 bytes from the pointer, so a shorter buffer is turned down
  // here.
  if (img.width <= 0 || img.height <= 0 || img.rgba.size() < static_cast<size_t>(img.width) * img.height * 4)
    return false;
  return dravilo_js_png(img.rgba.data(), img.width, img.height, path.c_str()) != 0;
}

double CanvasPainter::width(const std::string& text, rt::FontRole font, double size, bool bold) {
  if (text.empty() || size <= 0) return 0;
  return dravilo_js_measure(text.c_str(), static_cast<int>(font), size, bold);
}

// ---------------------------------------------------------------- sound

WebAudio::WebAudio(std::map<std::string, Sound> sounds, const rt::Clock& clock, size_t budget)
    : sounds_(std::move(sounds)), clock_(clock), budget_(budget) {
  for (auto& [name, s] : sounds_) ahead_.push_back(name);
  // Sorted with the longest first, and names descending among equal lengths, because fetchAhead
  // takes from the back: the shortest sounds come first, and ties go in alphabetical order.
  std::sort(ahead_.begin(), ahead_.end(), [&](const std::string& a, const std::string& b) {
    return sounds_[a].ms != sounds_[b].ms ? sounds_[a].ms > sounds_[b].ms : a > b;
  });
}

// Makes at most one slowed copy, then keeps up to two fetches under way. Starts and prepare call
// fetch directly, so they are not held back by that limit of two, though their fetches count
// towards it.
void WebAudio::fetchAhead() {
  slowAhead();
  while (fetching_ < 2 && !ahead_.empty()) {
    std::string name = ahead_.back();
    ahead_.pop_back();
    Entry& e = entries_[name];
    // A sound already asked for by a start or by prepare is passed over without being counted in
    // aheadBytes_.
    if (e.state != State::None) continue;
    // A second of speech: 22,050 floats, and the samples kept for slowing.
    size_t guess = static_cast<size_t>(sounds_[name].ms) * 22050 / 1000 * (sizeof(float) + sizeof(int16_t));
    // Fetching ahead may fill only half the budget, by estimate: a sound of 1000 ms counts as
    // 22,050 * 6 = 132,300 bytes. The first one that does not fit ends it for good, since the list
    // is cleared; the rest, being at least as long, are fetched when they are needed.
    if (aheadBytes_ + guess > budget_ / 2) {
      ahead_.clear();
      return;
    }
    aheadBytes_ += guess;
    fetch(name, e);
  }
}

WebAudio::~WebAudio() {
  for (auto& [id, c] : chans_)
    if (c.started && !c.stopped) dravilo_js_audio_stop(static_cast<double>(id), -1);
  for (auto& [name, e] : entries_)
    if (e.state == State::Ready) freeBuffers(e);
}

namespace {
// Slowed copies are keyed by whole thousandths, as doubles make poor map keys: 0.75 becomes 750.
// Speeds that round to the same thousandth share one copy.
int thousandths(double speed) { return static_cast<int>(std::lround(speed * 1000)); }

// Planar floats, as an AudioBuffer holds them, handed to the page as buffer `id`; its bytes.
size_t handOver(int id, const std::vector<int16_t>& pcm, int channels, int rate) {
  // Samples come interleaved and leave one channel after the other: L0 R0 L1 R1 becomes L0 L1 R0
  // R1. Dividing by 32768 maps -32768 to -1.0 and keeps the largest sample just under 1. The
  // channel count must be above zero.
  const size_t frames = pcm.size() / static_cast<size_t>(channels);
  std::vector<float> planar(pcm.size());
  for (size_t ch = 0; ch < static_cast<size_t>(channels); ++ch)
    for (size_t i = 0; i < frames; ++i) planar[ch * frames + i] = pcm[i * channels + ch] / 32768.0f;
  dravilo_js_audio_buffer(id, planar.data(), static_cast<int>(frames), channels, rate);
  return planar.size() * sizeof(float);
}
}  // namespace

// Frees the page's buffers only. The entry still lists them and bytes_ still counts them, so the
// caller has to settle both.
void WebAudio::freeBuffers(Entry& e) {
  dravilo_js_audio_free(e.buffer);
  for (auto& [k, b] : e.slowed) dravilo_js_audio_free(b.first);
}

// Returns the buffer to play at this speed, stretching the kept samples the first time a speed is
// asked for. The entry must be Ready. A new copy adds to bytes_, but trim is left to the caller,
// because trimming here could drop the very entry in use.
int WebAudio::bufferAt(Entry& e, double speed) {
  if (speed == 1) return e.buffer;
  const int k = thousandths(speed);
  if (auto it = e.slowed.find(k); it != e.slowed.end()) return it->second.first;
  auto slowed = rt::stretch(e.pcm.data(), e.pcm.size() / e.channels, e.channels, e.rate, speed);
  const int id = nextBuffer_++;
  const size_t bytes = handOver(id, slowed, e.channels, e.rate);
  e.slowed[k] = {id, bytes};
  bytes_ += bytes;
  return id;
}

void WebAudio::setSpeed(double speed) {
  // Written as a negation so that NaN is refused too, along with zero and negative speeds.
  if (!(speed > 0) || speed == speed_) return;
  speed_ = speed;
  // Copies at other speeds go (unless sounding); the pages made last get theirs now.
  for (auto& [name, e] : entries_) {
    bool sounding = false;
    // A sounding entry keeps all its copies, since one of them may be what the page is playing.
    // Channels already started also keep the speed they began with.
    for (auto& [id, c] : chans_)
      if (c.name == name && !c.stopped && now() < c.endUs) sounding = true;
    if (sounding) continue;
    for (auto it = e.slowed.begin(); it != e.slowed.end();) {
      if (it->first == thousandths(speed)) {
        ++it;
        continue;
      }
      dravilo_js_audio_free(it->second.first);
      bytes_ -= it->second.second;
      it = e.slowed.erase(it);
    }
  }
  // The pages made last, newest first, one a frame.
  toSlow_.assign(prepared_.rbegin(), prepared_.rend());
  trim();
}

void WebAudio::slowAhead() {
  while (!toSlow_.empty()) {
    // Copied before the pop, which destroys the string in the queue.
    std::string name = toSlow_.front();
    toSlow_.pop_front();
    auto it = entries_.find(name);
    if (speed_ == 1 || it == entries_.end() || it->second.state != State::Ready ||
        it->second.slowed.count(thousandths(speed_)))
      continue;
    // Stretching is slow, so one call makes one copy and returns. Names that need no copy are
    // skipped without using up the turn.
    bufferAt(it->second, speed_);
    trim();
    return;
  }
}

// The time the player is at (a start made during a tick belongs to that tick's time).
int64_t WebAudio::now() const { return rt::sinceStartUs(timeSource_ ? timeSource_() : clock_.now()); }

int WebAudio::lengthMs(const std::string& name) const {
  auto it = sounds_.find(name);
  return it == sounds_.end() ? -1 : it->second.ms;
}

// Does nothing unless the state is None, so callers need not check, and a sound is never asked for
// twice at once. The answer comes through arrived, which takes fetching_ down again. The name must
// be in sounds_, or at() throws.
void WebAudio::fetch(const std::string& name, Entry& e) {
  if (e.state != State::None) return;
  e.state = State::Fetching;
  ++fetching_;
  dravilo_js_fetch_sound(name.c_str(), sounds_.at(name).url.c_str());
}

// Readies a sound that is expected soon: fetched if missing, otherwise marked as used and put
// first in line for slowing.
void WebAudio::prepare(const std::string& name) {
  if (!has(name)) return;
  // Removing the name before adding it moves a repeated one to the newest place. The list thus
  // holds at most eight different names, which setSpeed queues for slowing again.
  std::erase(prepared_, name);
  prepared_.push_back(name);
  if (prepared_.size() > 8) prepared_.erase(prepared_.begin());
  Entry& e = entries_[name];
  if (e.state == State::Ready) {
    e.lastUse = ++useClock_;
    toSlow_.push_front(name);
  }
  fetch(name, e);
}

// Measures how far the audio context's clock is from the page's, for contextTimeAt. It has to be
// called again and again, as the mapping is only as good as its last measurement.
void WebAudio::sync() {
  double ctx = dravilo_js_audio_now();
  if (ctx < 0) {
    // Not running (not unlocked yet, or the tab is hidden): its time stands still.
    mapped_ = false;
    return;
  }
  // The real clock and not now(): the player's time may run ahead of it, which would shift the
  // offset by as much.
  int64_t t = rt::sinceStartUs(clock_.now());
  // The context's time moves in steps of what the device renders at once, so its difference
  // to the page's clock is a sawtooth: the mapping keeps its upper edge, which stands still,
  // and follows an audio clock that runs slow (ahead: the edge rises by itself).
  double s = ctx - t / 1e6;
  // A reading above the edge is taken at once, and so is one more than 50 ms below it, which is a
  // jump and not the sawtooth. Otherwise the edge sinks by 1 ms for each second, so 16 ms after
  // the last call it is 16 microseconds lower.
  if (!mapped_ || s > offsetSec_ || s < offsetSec_ - 0.05)
    offsetSec_ = s;
  else if (t > syncedUs_)
    offsetSec_ -= (t - syncedUs_) / 1e6 * 0.001;
  syncedUs_ = t;
  mapped_ = true;
}

double WebAudio::contextTimeAt(int64_t us) const { return mapped_ ? us / 1e6 + offsetSec_ : -1; }

// Needs a Ready entry. It writes to the channel: whether it started, the context time, and a moved
// start and end if it was late.
void WebAudio::start(platform::ChannelId id, Chan& c, Entry& e) {
  // Started on the context's clock at the player's time of the start: a start made ahead of
  // time (the loop runs the player a little ahead) sounds on the sample. One that is late (its
  // sound arrived after it, a slow step) starts now: a stream as far into itself as it is late,
  // so that it sounds where its timeline is; a single sound where it was asked to, ending later.
  // Into a slowed copy the offset (in the sound's own time) is 1 / speed as far.
  double when = contextTimeAt(c.startUs);
  double at = dravilo_js_audio_play(static_cast<double>(id), bufferAt(e, c.speed), c.offsetMs / c.speed / 1000.0, when,
                                    c.stream ? 1 : 0, c.name.c_str());
  // The channel stays unstarted, so no stop is sent for it later; its end time lets it run out.
  if (at == -2) return;  // a stream past its end
  c.started = true;
  c.contextStart = at;  // -1: the context is not running yet
  if (!c.stream && at >= 0 && when >= 0) {
    // Asked for at 10.0 s and begun at 10.2 s, a single sound is 200,000 microseconds late, so its
    // start and end both move by that much and isPlaying holds until it has really ended. Up to 50
    // ms is left as it is. Streams keep their times, as they skip ahead instead.
    int64_t lateUs = static_cast<int64_t>((at - when) * 1e6);
    if (lateUs > 50000) {
      c.startUs += lateUs;
      c.endUs += lateUs;
    }
  }
}

// How long the channel has sounded by the audio clock. It is time passed, not a place in the
// sound: neither the offset nor the speed is applied. It is negative before a start that lies
// ahead, and nothing is returned while the context is unmapped.
std::optional<rt::Micros> WebAudio::played(platform::ChannelId id, rt::Instant now) const {
  auto it = chans_.find(id);
  if (it == chans_.end() || !it->second.started || it->second.stopped || it->second.contextStart < 0 || !mapped_)
    return std::nullopt;
  return rt::Micros(std::llround((contextTimeAt(rt::sinceStartUs(now)) - it->second.contextStart) * 1e6));
}

// Returns a channel even when the sound is still to be fetched; arrived starts it then. Only an
// unknown name or a sound that failed to decode gives none.
std::optional<platform::ChannelId> WebAudio::play(const std::string& name, double offsetMs, bool stream) {
  auto s = sounds_.find(name);
  if (s == sounds_.end()) return std::nullopt;
  Entry& e = entries_[name];
  if (e.state == State::Failed) return std::nullopt;
  int64_t t = now();
  offsetMs = std::max(0.0, offsetMs);
  platform::ChannelId id = next_++;
  // A sound made while the app runs (a recording, with no address) plays as it was made.
  const double speed = s->second.url.empty() ? 1.0 : speed_;
  // The end is in player time, so what is left is divided by the speed: 3000 ms from offset 500 at
  // speed 0.8 lasts 2500 / 0.8 = 3125 ms. An offset past the end gives a length of zero.
  Chan c{name, stream, offsetMs, t, t + static_cast<int64_t>(std::max(0.0, s->second.ms - offsetMs) * 1000 / speed),
         speed};
  e.lastUse = ++useClock_;
  if (e.state == State::Ready)
    start(id, c, e);
  else
    fetch(name, e);
  // Stored after start, which writes to the local c; a copy made sooner would miss those changes.
  chans_[id] = c;
  // It must follow the line that stores the channel: only then does trim see this sound as
  // sounding and leave it alone.
  if (e.state == State::Ready && c.speed != 1) trim();  // a copy slowed at this start counts
  // Channels are cleared out here, at the next start, once stopped or a second past their end.
  std::erase_if(chans_, [&](const auto& kv) { return kv.second.stopped || kv.second.endUs < t - 1000000; });
  return id;
}

void WebAudio::stop(platform::ChannelId id) {
  auto it = chans_.find(id);
  if (it == chans_.end() || it->second.stopped) return;
  // Set even if nothing sounds yet: this mark keeps arrived from starting a channel that was
  // stopped while its sound was being fetched.
  it->second.stopped = true;
  // At the player's time of the stop, on the context's clock: a repeat started in the same
  // step begins on the sample where this one ends.
  if (it->second.started) dravilo_js_audio_stop(static_cast<double>(id), contextTimeAt(now()));
}

// Goes by the player's time and the expected end, not by the page. A sound still being fetched
// therefore counts as playing.
bool WebAudio::isPlaying(platform::ChannelId id) const {
  auto it = chans_.find(id);
  return it != chans_.end() && !it->second.stopped && now() < it->second.endUs;
}

void WebAudio::stopAll() {
  for (auto& [id, c] : chans_) {
    if (c.started && !c.stopped) dravilo_js_audio_stop(static_cast<double>(id), contextTimeAt(now()));
    c.stopped = true;
  }
}

nlohmann::json WebAudio::audible() const {
  nlohmann::json out = nlohmann::json::array();
  int64_t t = now();
  for (auto& [id, c] : chans_) {
    if (c.stopped || t >= c.endUs) continue;
    // The place in the sound's own time: 2000 ms after a start at offset 500 with speed 0.75, it
    // is 500 + 2000 * 0.75 = 2000 ms.
    double ms = c.offsetMs + (t - c.startUs) / 1000.0 * c.speed;
    out.push_back({{"name", c.name}, {"ms", std::round(ms * 100) / 100}});
  }
  return out;
}

void WebAudio::arrived(const std::string& name, const uint8_t* data, size_t size) {
  auto it = entries_.find(name);
  // Only an entry that is waiting takes the data, so a second delivery of the same sound changes
  // nothing and fetching_ goes down once for each fetch.
  if (it == entries_.end() || it->second.state != State::Fetching) return;
  Entry& e = it->second;
  --fetching_;
  if (!data || size == 0) {
    // Not fetched (offline, and not kept yet): asked for again at its next start.
    e.state = State::None;
    dravilo_js_log(("cannot fetch the sound " + name).c_str());
    return;
  }
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  // The decoder takes its size as an int, so data of 1 GiB or more is not passed on and counts as
  // undecodable.
  int frames = size < (size_t{1} << 30)
                   ? stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &rate, &pcm)
                   : -1;
  if (frames <= 0 || channels <= 0 || rate <= 0) {
    std::free(pcm);
    // Unlike a failed fetch, this is final: fetch ignores the Failed state and play returns
    // nothing for it.
    e.state = State::Failed;
    dravilo_js_log(("cannot decode the sound " + name).c_str());
    return;
  }
  e.pcm.assign(pcm, pcm + static_cast<size_t>(frames) * channels);
  // The decoder allocates its output with malloc, so it is freed here once the entry has its own
  // copy.
  std::free(pcm);
  e.channels = channels;
  e.rate = rate;
  keepLoudness(name, e.pcm, channels, frames, rate);
  e.buffer = nextBuffer_++;
  // Counts the page's floats and the samples kept for slowing, six bytes a sample in all. Slowed
  // copies are counted apart, each with its own size.
  e.bytes = handOver(e.buffer, e.pcm, channels, rate) + e.pcm.size() * sizeof(int16_t);
  e.state = State::Ready;
  bytes_ += e.bytes;
  if (speed_ != 1) toSlow_.push_front(name);  // ahead of its start
  // Starts that came first begin now, as far in as the time since.
  for (auto& [id, c] : chans_)
    if (c.name == name && !c.started && !c.stopped && now() < c.endUs) start(id, c, e);
  // Comes after the waiting starts, so that their sounds count as sounding and are not dropped as
  // soon as they arrive.
  trim();
}

// Drops whole entries, least recently used first, until the total fits the budget. Sounding ones
// are spared, so the total can stay over it. A dropped entry returns to None and is fetched again
// when needed, while its loudness stays, being kept in a map of its own.
void WebAudio::trim() {
  while (bytes_ > budget_) {
    Entry* oldest = nullptr;
    std::string oldestName;
    for (auto& [name, e] : entries_) {
      if (e.state != State::Ready) continue;
      bool sounding = false;
      for (auto& [id, c] : chans_)
        if (c.name == name && !c.stopped && now() < c.endUs) sounding = true;
      if (sounding) continue;
      if (!oldest || e.lastUse < oldest->lastUse) oldest = &e, oldestName = name;
    }
    if (!oldest) return;
    freeBuffers(*oldest);
    bytes_ -= oldest->bytes;
    // The list of slowed copies is still needed here for its sizes, so the entry is reset only
    // after this.
    for (auto& [k, b] : oldest->slowed) bytes_ -= b.second;
    *oldest = Entry{};
  }
}

// ---------------------------------------------------------------- store

namespace {

class LocalStore : public platform::MergingStore {
 public:
  explicit LocalStore(std::string name) : key_(LocalStoreProvider::keyOf(name)) {
    // Called in the body, when key_ is set and virtual calls reach this class. From the base's
    // constructor they would not get to the overrides below.
    start();
    if (!unreadable().empty())
      dravilo_js_log(("cannot read the store " + key_ + " (" + unreadable() + "); it is left as it is").c_str());
  }
  void otherTabWrote() { stale_ = true; }

 protected:
  std::string where() const override { return "the browser's store " + key_; }

  platform::KeptStore read() override {
    platform::KeptStore k;
    int refused = 0;
    char* raw = dravilo_js_store_get(key_.c_str(), &refused);
    // Cleared at every read, even a refused one, so each event from another tab leads to one new
    // read at most.
    stale_ = false;
    if (refused) {
      k.state = platform::KeptStore::State::Unreadable;
      k.why = "the browser refuses to read it";
      return k;
    }
    if (!raw) return k;
    std::string text = raw;
    std::free(raw);
    return platform::parseStore(std::move(text));
  }

  // Copies the unusable value to the first free name from .corrupt-1 to .corrupt-999. True means
  // that nothing would be lost by writing over the original, which also holds when there is no
  // value at all.
  bool keepAside(const std::string& why) override {
    int refused = 0;
    char* raw = dravilo_js_store_get(key_.c_str(), &refused);
    if (!raw) return !refused;
    std::string text = raw;
    std::free(raw);
    // Under a key of its own, never overwritten. With no room for the copy (a full quota), it
    // is not put aside, and so not written over either.
    for (int n = 1; n < 1000; ++n) {
      std::string aside = key_ + ".corrupt-" + std::to_string(n);
      char* there = dravilo_js_store_get(aside.c_str(), &refused);
      if (there) {
        std::free(there);
        continue;
      }
      if (refused || !dravilo_js_store_set(aside.c_str(), text.c_str())) break;
      dravilo_js_log((key_ + " is unusable (" + why + "); kept as " + aside).c_str());
      return true;
    }
    dravilo_js_log((key_ + " is unusable (" + why + ") and there is no room to keep it aside").c_str());
    return false;
  }

  bool write(const std::string& text, std::string& why) override {
    if (dravilo_js_store_set(key_.c_str(), text.c_str())) return true;
    why = "the browser did not take " + key_ + " (its storage is full or refused)";
    return false;
  }

  // The other tabs' writes come as storage events: only after one is the value read again.
  bool mayHaveChanged() override { return stale_; }

 private:
  std::string key_;
  bool stale_ = false;
};

}  // namespace

// Each name has one store object, shared by all who open it, so they see the same values and
// otherTabWrote can reach them.
std::shared_ptr<platform::Store> LocalStoreProvider::open(const std::string& name) {
  auto& s = open_[name];
  if (!s) s = std::make_shared<LocalStore>(name);
  return s;
}

// An empty key marks every open store, as a storage event names no key when everything was
// cleared. The cast relies on open_ holding only what open puts there.
void LocalStoreProvider::otherTabWrote(const std::string& key) {
  for (auto& [name, s] : open_)
    if (key.empty() || keyOf(name) == key) static_cast<LocalStore&>(*s).otherTabWrote();
}

// ---------------------------------------------------------------- dialog

void PageDialog::show(const std::string& title, const std::string& message, const std::string& yes,
                      const std::string& no, std::function<void(const std::string&)> onDismiss) {
  std::vector<std::string> buttons;
  if (!yes.empty()) buttons.push_back(yes);
  if (!no.empty()) buttons.push_back(no);
  showButtons(title, message, std::move(buttons), std::move(onDismiss));
}

// Dialogs wait in a queue whose front is the one on the page. Only a dialog that finds the queue
// empty is shown at once; answer brings up the others in turn.
void PageDialog::showButtons(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                             std::function<void(const std::string&)> onDismiss) {
  queue_.push_back({next_++, title, message, std::move(buttons), std::move(onDismiss)});
  if (queue_.size() == 1) showFront();
}

void PageDialog::showFront() {
  if (queue_.empty()) return;
  const Open& o = queue_.front();
  // The JSON text is a temporary that lives until the call returns, so the page must take its copy
  // during the call.
  dravilo_js_dialog(o.id, o.title.c_str(), o.message.c_str(), nlohmann::json(o.buttons).dump().c_str(), dark_);
}

bool PageDialog::answer(int id, const std::string& text) {
  // An answer counts only for the dialog in front. A late click on one already closed carries an
  // old id and is ignored.
  if (queue_.empty() || queue_.front().id != id) return false;
  // The callback is moved out and its entry removed before it runs, as it may itself queue a
  // dialog and so change queue_.
  auto cb = std::move(queue_.front().onDismiss);
  queue_.erase(queue_.begin());
  dravilo_js_dialog(0, "", "", "[]", dark_);
  if (cb) cb(text);
  showFront();
  return true;
}

nlohmann::json PageDialog::open() const {
  if (queue_.empty()) return nullptr;
  const Open& o = queue_.front();
  return {{"title", o.title}, {"message", o.message}, {"buttons", o.buttons}};
}

bool PageDialog::answerOpen(const std::string& text) {
  if (queue_.empty()) return false;
  auto& b = queue_.front().buttons;
  // Accepts the text of one of the buttons, or an empty text, which answers without choosing any.
  if (!text.empty() && std::find(b.begin(), b.end(), text) == b.end()) return false;
  return answer(queue_.front().id, text);
}

// ---------------------------------------------------------------- notifications

PageNotifications::PageNotifications(platform::StoreProvider& stores, const rt::Clock& clock)
    : store_(stores.open("Dravilo_notifications")), clock_(clock) {
  std::vector<std::string> complaints;
  if (auto list = store_->get("pending")) pending_ = platform::readNotifications(*list, &complaints);
  for (const auto& c : complaints) dravilo_js_log(c.c_str());
}

void PageNotifications::save() {
  store_->set("pending", platform::notificationsJson(pending_));
  store_->flush();
}

void PageNotifications::cancelAll() {
  pending_.clear();
  save();
}

void PageNotifications::schedule(const platform::Notification& n) {
  // An id stands for one pending notification: scheduling it again replaces the earlier one.
  std::erase_if(pending_, [&](const auto& p) { return p.id == n.id; });
  pending_.push_back(n);
  save();
}

int PageNotifications::deliverDue() {
  int64_t now = clock_.wallMs();
  // Copies, because pending_ is changed before they are shown and onReceived may schedule more.
  std::vector<platform::Notification> due;
  for (auto& n : pending_)
    if (n.dueMs <= now) due.push_back(n);
  if (due.empty()) return 0;
  std::erase_if(pending_, [&](const platform::Notification& p) { return p.dueMs <= now; });
  // Saved before anything is shown, so a page closed halfway does not show the same ones again at
  // its next load.
  save();
  for (auto& n : due) {
    dravilo_js_notify(n.title.empty() ? "Dravilo" : n.title.c_str(), n.message.c_str());
    if (onReceived) onReceived();
  }
  return static_cast<int>(due.size());
}

// ---------------------------------------------------------------- services

bool webAddress(const std::string& url) {
  auto starts = [&](const char* p) {
    size_t n = std::strlen(p);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool PageServices::open(const std::string& url, const std::string& target) {
  if (!webAddress(url)) {
    debug("not opened (only http and https addresses are): " + url);
    return false;
  }
  // Noted before the page is asked, so the record also holds addresses that the browser then
  // declines to open. The target is only recorded, not passed on.
  opened.push_back({{"url", url}, {"target", target}});
  return dravilo_js_open(url.c_str()) != 0;
}

bool PageServices::compose(const std::string& to, const std::string& subject, const std::string& body) {
  mail.push_back({{"to", to}, {"subject", subject}});
  return dravilo_js_mail(mailtoUrl(to, subject, body).c_str()) != 0;
}

bool PageServices::share(const std::string& subject, const std::string& message,
                         std::shared_ptr<const platform::Image> picture) {
  // The same size rule as in paint. A picture that fails it is left out, and the text is shared
  // without it.
  bool pic = picture && picture->width > 0 &&
             picture->rgba.size() >= static_cast<size_t>(picture->width) * picture->height * 4;
  shared.push_back({{"subject", subject},
                    {"message", message},
                    {"width", pic ? picture->width : 0},
                    {"height", pic ? picture->height : 0}});
  return dravilo_js_share(subject.c_str(), message.c_str(), pic ? picture->rgba.data() : nullptr,
                          pic ? picture->width : 0, pic ? picture->height : 0) != 0;
}

// The store's own rating needs its app; the web edition does not ask.
void PageRatePrompt::prompt() {
  // launch() comes first and so runs on every call, even while a question is still open.
  if (!counts_.launch() || asking_) return;
  asking_ = true;
  auto buttons = counts_.buttons();
  const auto& s = counts_.settings();
  // The callback keeps a pointer to this object, which must therefore outlive the dialog. It has
  // its own copy of the buttons to turn the chosen text back into an index, and -1 stands for a
  // dismissal.
  dialog_.showButtons(s.title, s.message, buttons, [this, buttons](const std::string& chosen) {
    asking_ = false;
    int index = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == chosen) index = static_cast<int>(i);
    if (counts_.answered(index)) browser_.open(counts_.storeUrl(defaultAppId_), "_blank");
  });
}

void PageServices::keepAwake(bool on) { dravilo_js_keep_awake(on); }

void PageServices::debug(const std::string& line) { dravilo_js_log(line.c_str()); }

// ---------------------------------------------------------------- the learner's recordings

bool WebAudio::setPcm(const std::string& name, const std::vector<int16_t>& samples, int rate) {
  if (rate <= 0 || samples.empty()) return false;
  // The sound of that name before it, silenced and let go.
  for (auto& [id, c] : chans_)
    if (c.name == name && !c.stopped) stop(id);
  if (auto old = entries_.find(name); old != entries_.end()) {
    if (old->second.state == State::Ready) {
      dravilo_js_audio_free(old->second.buffer);
      bytes_ -= old->second.bytes;
    }
    entries_.erase(old);
  }
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = samples[i] / 32768.0f;
  Entry e;
  e.buffer = nextBuffer_++;
  dravilo_js_audio_buffer(e.buffer, f.data(), static_cast<int>(f.size()), 1, rate);
  e.bytes = f.size() * sizeof(float);
  e.state = State::Ready;
  e.lastUse = ++useClock_;
  bytes_ += e.bytes;
  entries_[name] = e;
  // Multiplied in 64 bits, as a long recording would overflow 32: 44,100 samples at a rate of
  // 22,050 give 2000 ms.
  sounds_[name] = Sound{"", static_cast<int>(static_cast<int64_t>(samples.size()) * 1000 / rate)};
  return true;
}

void WebAudio::keepLoudness(const std::string& name, const std::vector<int16_t>& pcm, int channels, int frames,
                            int rate) {
  // A cell covers about 10 ms: 220 frames at 22,050. Rates under 100 would give zero and a
  // division by it, hence the minimum of one. The cell count is rounded up so that the last few
  // frames have a place.
  const int per = std::max(1, rate / 100);
  std::vector<float> out(static_cast<size_t>((frames + per - 1) / per), 0.0f);
  for (int i = 0; i < frames; ++i) {
    float& cell = out[static_cast<size_t>(i / per)];
    // The first channel.
    cell = std::max(cell, std::abs(pcm[static_cast<size_t>(i) * channels] / 32768.0f));
  }
  loudness_[name] = std::move(out);
}

// Gives the loudest value in each of the equal parts of a time span, from what arrived kept. The
// result is empty for a sound not decoded yet, no bins or an empty span.
std::vector<float> WebAudio::peaks(const std::string& name, double fromMs, double toMs, int bins) {
  auto it = loudness_.find(name);
  if (it == loudness_.end() || bins <= 0 || toMs <= fromMs) return {};
  const std::vector<float>& l = it->second;
  std::vector<float> out(static_cast<size_t>(bins), 0.0f);
  // For 0 to 1000 ms in 50 bins this is 2, so bin 3 looks at cells 6 and 7.
  const double per = (toMs - fromMs) / bins / 10.0;  // cells of 10 ms a bin
  for (int b = 0; b < bins; ++b) {
    size_t a = static_cast<size_t>(std::max(0.0, fromMs / 10.0 + b * per));
    // Each bin looks at one cell at least. With 100 ms in 40 bins a bin is a quarter of a cell,
    // and bins 0 to 3 all read cell 0. Parts past the end of the sound stay at zero.
    size_t z = std::max(a + 1, static_cast<size_t>(std::max(0.0, fromMs / 10.0 + (b + 1) * per)));
    for (size_t k = a; k < z && k < l.size(); ++k) out[static_cast<size_t>(b)] = std::max(out[static_cast<size_t>(b)], l[k]);
  }
  return out;
}

void PageCapture::start(std::function<void(platform::CaptureRefusal)> onRefused) {
  onRefused_ = std::move(onRefused);
  dravilo_js_capture_start();
}

// Ends the recording and fetches its samples: the page first says how many it holds, then fills a
// buffer of that size. With nothing recorded, an empty result comes back.
platform::Pcm PageCapture::stop(int maxMs) {
  platform::Pcm out;
  int n = dravilo_js_capture_stop(std::max(0, maxMs));
  if (n <= 0) return out;
  out.rate = dravilo_js_capture_rate();
  out.samples.resize(static_cast<size_t>(n));
  dravilo_js_capture_take(out.samples.data(), n);
  return out;
}

void PageCapture::refused(bool denied) {
  // Taken out and cleared before the call, so a refusal is reported once, and the callback may
  // call start again without its new handler being lost.
  auto f = std::move(onRefused_);
  onRefused_ = nullptr;
  if (f) f(denied ? platform::CaptureRefusal::Denied : platform::CaptureRefusal::NoDevice);
}

}  // namespace web
