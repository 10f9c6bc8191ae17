#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/store.h"
#include "runtime/clock.h"

namespace platform {

// A rate prompt's bookkeeping: the first launch, the launches and significant events since,
// when to remind, and whether the learner rated or asked never to be asked, kept in the store
// "rate_prompt". The prompt is due once the settings' days, launches and events have passed;
// "later" asks again after the reminding days, "never" never asks again, the first button
// (rate) neither.
class RateCounts {
 public:
  RateCounts(StoreProvider* stores, const rt::Clock& clock);
  void setup(const RateSettings& s);
  const RateSettings& settings() const { return s_; }
  bool due() const;
  // A launch reported by the app; true when the prompt is due now.
  bool launch();
  // A significant event (it counts toward the third number); true when the prompt is due now.
  bool event();
  // The buttons to offer: rate, then later and never where the settings name them.
  std::vector<std::string> buttons() const;
  // What the learner chose from `buttons()` (-1: the prompt closed otherwise). True when the
  // choice was to rate.
  bool answered(int index);
  // The store page of the app whose id the settings give, else of `defaultAppId`.
  std::string storeUrl(const std::string& defaultAppId) const;

 private:
  void load();
  void save();
  std::shared_ptr<Store> store_;
  const rt::Clock& clock_;
  RateSettings s_;
  bool set_ = false;
  int64_t firstMs_ = 0, remindAtMs_ = 0;
  int launches_ = 0;
  int events_ = 0;
  bool never_ = false, rated_ = false;
};

}  // namespace platform
