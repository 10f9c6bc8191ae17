/*
 * Stands in for sound output, dialogs, notifications and sharing by recording what was asked, so
 * that a caller can look at it afterwards. For audio, play() turns a sound's known length into a
 * start and an end time on a channel, and isPlaying() and audible() compare those times with
 * now(); nothing runs in the background. A name therefore needs a length, from setLengths() or
 * setPcm(), before it can be played. The dialog keeps its callback until answer() runs it, and the
 * other services append to lists or replace entries in them.
 */
#include "platform/headless/headless.h"
#include "platform/files.h"

#include <algorithm>

#include <cstdlib>

#include "platform/capture_file.h"

#if DRAVILO_HEADLESS_VORBIS
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
#endif

namespace headless {

rt::Instant RecordingAudio::now() const { return timeSource_ ? timeSource_() : clock_.now(); }

int RecordingAudio::lengthMs(const std::string& name) const {
  auto it = lengths_.find(name);
  return it == lengths_.end() ? -1 : it->second;
}

std::optional<platform::ChannelId> RecordingAudio::play(const std::string& name, double offsetMs, bool stream) {
  auto it = lengths_.find(name);
  if (it == lengths_.end()) return std::nullopt;
  const rt::Instant now = this->now();
  // An offset past the end leaves 0 ms: the start is still recorded and an id returned, but the
  // channel is never audible.
  double left = std::max(0.0, it->second - offsetMs);
  platform::ChannelId id = next_++;
  // Slowed, the rest of the sound lasts 1 / speed as long (the stretcher's length, to the µs).
  // A sound made while the app runs (a recording) plays as it was made.
  const double speed = pcm_.count(name) ? 1.0 : speed_;
  // At speed 0.5, a 3000 ms sound started at offset 1000 has 2000 ms left and ends 2000 / 0.5 =
  // 4000 ms from now.
  chans_[id] = {name, stream, offsetMs, now, now + rt::toMicros(rt::Millis(left / speed)), speed, false};
  starts_.push_back({rt::toMillis(now), name, offsetMs, stream, speed});
  // Forget channels long finished, so a long run stays small.
  std::erase_if(chans_, [&](const auto& kv) { return kv.second.stopped || kv.second.end < now - std::chrono::minutes(1); });
  return id;
}

// Elapsed time since the start by the device's clock, leaving out the offset and the speed: at
// rate 1.01, 10 s give 10.1 s. It is not capped at the channel's end.
std::optional<rt::Micros> RecordingAudio::played(platform::ChannelId id, rt::Instant now) const {
  auto it = chans_.find(id);
  if (!deviceRate_ || it == chans_.end() || it->second.stopped) return std::nullopt;
  return rt::toMicros((now - it->second.start) * *deviceRate_);
}

// Only marks the channel; the next successful play() erases it.
void RecordingAudio::stop(platform::ChannelId id) {
  auto it = chans_.find(id);
  if (it != chans_.end()) it->second.stopped = true;
}

bool RecordingAudio::isPlaying(platform::ChannelId id) const {
  auto it = chans_.find(id);
  return it != chans_.end() && !it->second.stopped && now() < it->second.end;
}

void RecordingAudio::stopAll() {
  ++globalStops_;
  for (auto& [id, c] : chans_) c.stopped = true;
}

std::vector<RecordingAudio::Playing> RecordingAudio::audible() const {
  std::vector<Playing> out;
  const rt::Instant now = this->now();
  for (auto& [id, c] : chans_) {
    if (c.stopped || now >= c.end) continue;
    // With offset 1000 and speed 0.5, 2000 ms after the start the position is 1000 + 2000 * 0.5 =
    // 2000 ms into the sound.
    out.push_back({id, c.name, c.stream, c.offsetMs, c.start, c.offsetMs + rt::toMillis(now - c.start) * c.speed, c.speed});
  }
  return out;
}

bool RecordingAudio::setPcm(const std::string& name, const std::vector<int16_t>& samples, int rate) {
  if (rate <= 0) return false;
  // Channels of this name took their end from the old length, so they are stopped before it
  // changes.
  for (auto& [id, c] : chans_)
    if (c.name == name) c.stopped = true;
  platform::Pcm p{samples, rate};
  lengths_[name] = p.ms();
  pcm_[name] = std::move(p);
  return true;
}

std::vector<float> RecordingAudio::peaks(const std::string& name, double fromMs, double toMs, int bins) {
  const platform::Pcm* pcm = nullptr;
  if (auto it = pcm_.find(name); it != pcm_.end()) pcm = &it->second;
  // Samples given to setPcm() win over decoded ones of the same name.
  if (auto it = decoded_.find(name); !pcm && it != decoded_.end()) pcm = &it->second;
#if DRAVILO_HEADLESS_VORBIS
  if (!pcm) {
    auto f = files_.find(name);
    if (f == files_.end()) return {};
    int channels = 0, rate = 0;
    short* data = nullptr;
    platform::FileText bytes = platform::readSoundFile(f->second);
    int frames = bytes.ok() ? stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.text.data()),
                                                       static_cast<int>(bytes.text.size()), &channels, &rate, &data)
                            : -1;
    if (frames <= 0 || channels <= 0 || rate <= 0) {
      std::free(data);
      return {};
    }
    platform::Pcm p;
    p.rate = rate;
    p.samples.resize(static_cast<size_t>(frames));
    // The decoder interleaves the channels and only the first is kept: in stereo, frame 3 is
    // data[6].
    for (int i = 0; i < frames; ++i) p.samples[static_cast<size_t>(i)] = data[static_cast<size_t>(i) * channels];
    std::free(data);
    // At most four decoded sounds stay in memory. The map is sorted by name, so the one dropped is
    // the first by name.
    if (decoded_.size() >= 4) decoded_.erase(decoded_.begin());
    pcm = &decoded_.emplace(name, std::move(p)).first->second;
  }
#endif
  if (!pcm) return {};
  return platform::peaksOf(pcm->samples.data(), pcm->samples.size(), pcm->rate, fromMs, toMs, bins);
}

// A dialog still open is replaced, and its callback is dropped without being called.
void RecordingDialog::show(const std::string& title, const std::string& message, const std::string& yes,
                           const std::string& no, std::function<void(const std::string&)> onDismiss) {
  ++shown_;
  open_ = Open{title, message, {yes, no}, std::move(onDismiss)};
}

bool RecordingDialog::answer(const std::string& text) {
  if (!open_) return false;
  if (!text.empty() && std::find(open_->buttons.begin(), open_->buttons.end(), text) == open_->buttons.end())
    return false;
  // The callback is moved out and the dialog closed before the call, so a callback that shows
  // another dialog does not have it wiped afterwards.
  auto cb = std::move(open_->onDismiss);
  open_.reset();
  if (cb) cb(text);
  return true;
}

void RecordingNotifications::schedule(const platform::Notification& n) {
  // Scheduling an id again replaces the earlier entry and moves it to the end.
  std::erase_if(pending_, [&](const auto& p) { return p.id == n.id; });
  pending_.push_back(n);
}

bool RecordingServices::share(const std::string& subject, const std::string& message,
                              std::shared_ptr<const platform::Image> picture) {
  shared.push_back({subject, message, picture ? picture->width : 0, picture ? picture->height : 0});
  return true;
}

bool RecordingServices::compose(const std::string& to, const std::string& subject, const std::string& body) {
  mails.push_back({to, subject, body});
  return true;
}

bool RecordingServices::open(const std::string& url, const std::string& target) {
  opened.push_back({url, target});
  return true;
}

}  // namespace headless
