#pragma once
// The learner's settings sheet (`mcSettings` on the book state, hidden at first), opened by the
// top bar's `btnSettings`: for each setting of the pack's settings table, a group of radio
// choices (the row's holder, its buttons BUTTON0, BUTTON1, ... for its values in order). A
// choice is kept in the store and put into effect at once; `btnClose`, a tap beside the sheet,
// or Back closes it.
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "shell/app_state.h"
#include "ui/radio_button.h"

namespace ui {

class SettingsSheet : public rt::Clip {
 public:
  SettingsSheet(std::shared_ptr<const rt::Symbol> s, AppState& app);
  static inline const char* OPENER = "btnSettings";

  void open();
  void close();

 private:
  void wire();
  void showChoices();

  AppState& app_;
  std::shared_ptr<const SettingsTable> table_;
  // One group for each setting of the table, in its order.
  std::vector<std::unique_ptr<RadioButtonGroup>> groups_;
};

}  // namespace ui
