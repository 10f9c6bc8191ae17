#include "platform/rate_counts.h"

#include "platform/address.h"

namespace platform {

namespace {
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
}

RateCounts::RateCounts(StoreProvider* stores, const rt::Clock& clock)
    : store_(stores ? stores->open("rate_prompt") : nullptr), clock_(clock) {
  load();
}

void RateCounts::load() {
  if (!store_) return;
  auto get = [&](const char* k) { return store_->get(k); };
  if (auto v = get("firstMs"); v && v->is_number_integer()) firstMs_ = v->get<int64_t>();
  if (auto v = get("remindAtMs"); v && v->is_number_integer()) remindAtMs_ = v->get<int64_t>();
  if (auto v = get("launches"); v && v->is_number_integer()) launches_ = v->get<int>();
  if (auto v = get("events"); v && v->is_number_integer()) events_ = v->get<int>();
  if (auto v = get("never"); v && v->is_boolean()) never_ = v->get<bool>();
  if (auto v = get("rated"); v && v->is_boolean()) rated_ = v->get<bool>();
}

void RateCounts::save() {
  if (!store_) return;
  store_->set("firstMs", firstMs_);
  store_->set("remindAtMs", remindAtMs_);
  store_->set("launches", launches_);
  store_->set("events", events_);
  store_->set("never", never_);
  store_->set("rated", rated_);
  store_->flush();
}

void RateCounts::setup(const RateSettings& s) {
  s_ = s;
  set_ = true;
  if (firstMs_ == 0) {
    firstMs_ = clock_.wallMs();
    save();
  }
}

bool RateCounts::due() const {
  if (!set_ || never_ || rated_) return false;
  int64_t now = clock_.wallMs();
  if (now < firstMs_ + s_.daysUntilPrompt * kDayMs) return false;
  if (launches_ < s_.launchesUntilPrompt) return false;
  if (events_ < s_.eventsUntilPrompt) return false;
  return now >= remindAtMs_;
}

bool RateCounts::launch() {
  if (launches_ < 1000000) ++launches_;
  save();
  return due();
}

bool RateCounts::event() {
  if (events_ < 1000000) ++events_;
  save();
  return due();
}

std::vector<std::string> RateCounts::buttons() const {
  std::vector<std::string> b{s_.ok.empty() ? "OK" : s_.ok};
  if (!s_.later.empty()) b.push_back(s_.later);
  if (!s_.never.empty()) b.push_back(s_.never);
  return b;
}

bool RateCounts::answered(int index) {
  auto b = buttons();
  if (index == 0) {
    rated_ = true;
  } else if (index > 0 && index < static_cast<int>(b.size()) && b[static_cast<size_t>(index)] == s_.never) {
    never_ = true;
  } else {
    // Later, or closed otherwise: asked again after the reminding days.
    remindAtMs_ = clock_.wallMs() + s_.daysBeforeReminding * kDayMs;
  }
  save();
  return index == 0;
}

std::string RateCounts::storeUrl(const std::string& defaultAppId) const {
  const std::string& id = s_.appId.empty() ? defaultAppId : s_.appId;
  return "https://play.google.com/store/apps/details?id=" + percentEncode(id);
}

}  // namespace platform
