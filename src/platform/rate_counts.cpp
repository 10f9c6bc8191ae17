/*
 * Counts launches and events and decides from them, and from the time passed, whether to ask for a
 * rating. The constructor loads the counts from the store; launch() and event() raise one, save,
 * and return due(), which stays false until setup() has supplied the thresholds. The position of
 * the pressed button in buttons() then goes to answered(), which either ends the asking or
 * postpones it.
 */
#include "platform/rate_counts.h"

#include "platform/address.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace platform {

namespace {
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
}

// Without a store, load() and save() do nothing and the counts last only as long as this object.
RateCounts::RateCounts(StoreProvider* stores, const rt::Clock& clock)
    : store_(stores ? stores->open("rate_prompt") : nullptr), clock_(clock) {
  load();
}

void RateCounts::load() {
  if (!store_) return;
  // Each value on its own, of its own type; anything else keeps the default, said once.
  auto whole = [&](const char* k, int64_t lo, int64_t hi, auto& into) {
    auto v = store_->get(k);
    if (!v) return;
    if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX))) {
      int64_t n = v->get<int64_t>();
      if (n >= lo && n <= hi) {
        into = static_cast<std::remove_reference_t<decltype(into)>>(n);
        return;
      }
    }
    std::fprintf(stderr, "dravilo: rate_prompt: %s %s is not a whole number from %lld to %lld; the default holds\n", k,
                 v->dump().substr(0, 40).c_str(), static_cast<long long>(lo), static_cast<long long>(hi));
  };
  auto flag = [&](const char* k, bool& into) {
    auto v = store_->get(k);
    if (!v) return;
    if (v->is_boolean()) into = v->get<bool>();
    else std::fprintf(stderr, "dravilo: rate_prompt: %s %s is not true or false; the default holds\n", k,
                      v->dump().substr(0, 40).c_str());
  };
  // A stored time near the int64 maximum would overflow when due() adds the waiting days to it.
  constexpr int64_t kFar = int64_t{1} << 52;  // ms: far beyond any clock
  whole("firstMs", 0, kFar, firstMs_);
  whole("remindAtMs", 0, kFar, remindAtMs_);
  whole("launches", 0, 1000000, launches_);
  whole("events", 0, 1000000, events_);
  flag("never", never_);
  flag("rated", rated_);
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
  // Zero means no first run is known. The waiting period starts here once, and later runs keep the
  // stored time.
  if (firstMs_ == 0) {
    firstMs_ = clock_.wallMs();
    save();
  }
}

bool RateCounts::due() const {
  if (!set_ || never_ || rated_) return false;
  int64_t now = clock_.wallMs();
  // With daysUntilPrompt 3, this holds the prompt back for 3 * 86,400,000 = 259,200,000 ms after
  // the first setup.
  if (now < firstMs_ + s_.daysUntilPrompt * kDayMs) return false;
  if (launches_ < s_.launchesUntilPrompt) return false;
  if (events_ < s_.eventsUntilPrompt) return false;
  return now >= remindAtMs_;
}

bool RateCounts::launch() {
  // Stops at the highest count load() accepts; one more would be refused on the next run and the
  // count would fall back to its default.
  if (launches_ < 1000000) ++launches_;
  save();
  return due();
}

bool RateCounts::event() {
  if (events_ < 1000000) ++events_;
  save();
  return due();
}

// The order matters, as answered() takes an index into this list. OK is at 0 even when its text is
// empty, while an empty later or never is left out.
std::vector<std::string> RateCounts::buttons() const {
  std::vector<std::string> b{s_.ok.empty() ? "OK" : s_.ok};
  if (!s_.later.empty()) b.push_back(s_.later);
  if (!s_.never.empty()) b.push_back(s_.never);
  return b;
}

// Never is recognised by its text because its index moves: it is 2 after a later button, but 1
// when there is none. An index outside the list, such as -1, counts as later.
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

// An id from setup() wins over the default. It is encoded because an & in it would begin another
// query parameter.
std::string RateCounts::storeUrl(const std::string& defaultAppId) const {
  const std::string& id = s_.appId.empty() ? defaultAppId : s_.appId;
  return "https://play.google.com/store/apps/details?id=" + percentEncode(id);
}

}  // namespace platform
