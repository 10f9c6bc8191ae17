#pragma once
#include <memory>
#include <optional>
#include <string>

#include "runtime/clip.h"
#include "shell/app_state.h"

// The go-to-page dialog `mcPageDialog`: an entry field `txtPage` (digits only), the page count
// in `txtMax`, a go button `btnGo` and a backdrop `mcPopBg`. Set up 40 ms after it is made; the
// entry is never cleared, so reopening shows the last number typed.
class PageDialog : public rt::Clip {
  AppState& app_;

 public:
  PageDialog(std::shared_ptr<const rt::Symbol> symbol, AppState& app);

  static constexpr int SETUP_DELAY_MS = 40;

  // The page an entry names, or nothing when it names none of 1 … pageCount. Digits only; an
  // empty entry reads as 0; leading zeros are dropped ("007" is 7); an entry of any length is
  // read without overflow.
  static std::optional<int> pageOfEntry(const std::string& entry, int pageCount);

  void goHandler();
  void bgHandler();
  bool ready() const { return ready_; }

 private:
  void setup();
  std::weak_ptr<rt::DisplayObject> book_;
  int pageCount_ = 0;
  bool ready_ = false;
};
