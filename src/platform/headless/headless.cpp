#include "platform/headless/headless.h"

#include <algorithm>

#include "runtime/player.h"

namespace headless {

// The time the player is at: during a long advance it runs ticks and timers at their own
// times, before the clock's final value.
rt::Instant RecordingAudio::now() const { return rt::Player::exists() ? rt::Player::get().now() : clock_.now(); }

int RecordingAudio::lengthMs(const std::string& name) const {
  auto it = lengths_.find(name);
  return it == lengths_.end() ? -1 : it->second;
}

std::optional<platform::ChannelId> RecordingAudio::play(const std::string& name, double offsetMs, bool stream) {
  auto it = lengths_.find(name);
  if (it == lengths_.end()) return std::nullopt;
  const rt::Instant now = this->now();
  double left = std::max(0.0, it->second - offsetMs);
  platform::ChannelId id = next_++;
  // Slowed, the rest of the sound lasts 1 / speed as long (the stretcher's length, to the µs).
  chans_[id] = {name, stream, offsetMs, now, now + rt::toMicros(rt::Millis(left / speed_)), speed_, false};
  starts_.push_back({rt::toMillis(now), name, offsetMs, stream, speed_});
  // Forget channels long finished, so a long run stays small.
  std::erase_if(chans_, [&](const auto& kv) { return kv.second.stopped || kv.second.end < now - std::chrono::minutes(1); });
  return id;
}

std::optional<rt::Micros> RecordingAudio::played(platform::ChannelId id, rt::Instant now) const {
  auto it = chans_.find(id);
  if (!deviceRate_ || it == chans_.end() || it->second.stopped) return std::nullopt;
  return rt::toMicros((now - it->second.start) * *deviceRate_);
}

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
    out.push_back({id, c.name, c.stream, c.offsetMs, c.start, c.offsetMs + rt::toMillis(now - c.start) * c.speed, c.speed});
  }
  return out;
}

void RecordingDialog::show(const std::string& title, const std::string& message, const std::string& yes,
                           const std::string& no, std::function<void(const std::string&)> onDismiss) {
  ++shown_;
  open_ = Open{title, message, {yes, no}, std::move(onDismiss)};
}

bool RecordingDialog::answer(const std::string& text) {
  if (!open_) return false;
  if (!text.empty() && std::find(open_->buttons.begin(), open_->buttons.end(), text) == open_->buttons.end())
    return false;
  auto cb = std::move(open_->onDismiss);
  open_.reset();
  if (cb) cb(text);
  return true;
}

void RecordingNotifications::schedule(const platform::Notification& n) {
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
