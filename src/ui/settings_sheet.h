#pragma once
// The learner's settings sheet (`mcSettings` on the book state, hidden at first), opened by the
// top bar's `btnSettings`: the speed (`mcSpeed`: btnSpeed0..2 for 1, 0.75, 0.5) and the pause
// before a repeat (`mcGap`: btnGap0..3 for off, 1 s, 2 s, as long as the item), each a group
// of radio choices. A choice is kept in the store and put into effect at once; `btnClose`, a
// tap beside the sheet, or Back closes it.
#include <memory>
#include <string>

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

  // The setting values of the choices, in the order of their buttons.
  static constexpr const char* SPEEDS[] = {"1", "0.75", "0.5"};
  static constexpr const char* GAPS[] = {"off", "1000", "2000", "item"};

 private:
  void wire();
  void showChoices();

  AppState& app_;
  std::unique_ptr<RadioButtonGroup> speed_, gap_;
};

}  // namespace ui
