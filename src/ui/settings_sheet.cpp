#include "ui/settings_sheet.h"

#include <iterator>

namespace ui {

namespace {

// Puts the buttons btnPREFIX0.. of `holder` into `group`; a choice sets `name` to the value of
// its button.
void fill(RadioButtonGroup& group, rt::Container* holder, const char* prefix, size_t count,
          const std::shared_ptr<rt::DisplayObject>& owner) {
  if (!holder) return;
  for (size_t i = 0; i < count; ++i)
    if (auto* b = holder->child<rt::Clip>(prefix + std::to_string(i))) group.add(*b, owner);
}

}  // namespace

SettingsSheet::SettingsSheet(std::shared_ptr<const rt::Symbol> s, AppState& app)
    : rt::Clip(std::move(s)), app_(app), speed_(std::make_unique<RadioButtonGroup>("speed")),
      gap_(std::make_unique<RadioButtonGroup>("repeatGap")) {
  addFrameScript(1, [this] {
    stop();
    wire();
  });
}

void SettingsSheet::wire() {
  auto me = self();
  fill(*speed_, child<rt::Container>("mcSpeed"), "btnSpeed", std::size(SPEEDS), me);
  fill(*gap_, child<rt::Container>("mcGap"), "btnGap", std::size(GAPS), me);
  auto choose = [this](RadioButtonGroup& g, const char* name, const char* const* values) {
    const RadioButton* chosen = g.selection();
    if (!chosen) return;
    for (size_t i = 0; i < g.buttons().size(); ++i)
      if (g.buttons()[i].get() == chosen) app_.changeSetting(name, values[i]);
  };
  speed_->on(rt::ev::CLICK, "chooseSpeed", [this, choose](rt::Event&) { choose(*speed_, "speed", SPEEDS); }, me);
  gap_->on(rt::ev::CLICK, "chooseGap", [this, choose](rt::Event&) { choose(*gap_, "repeatGap", GAPS); }, me);
  if (auto* c = childByName("btnClose")) c->on(rt::ev::TAP, "closeSettings", [this](rt::Event&) { close(); }, me);
  if (auto* bg = childByName("mcBg")) bg->on(rt::ev::TAP, "closeSettings", [this](rt::Event&) { close(); }, me);
  if (auto* top = parent())
    if (auto* opener = top->childByName(OPENER))
      opener->on(rt::ev::TAP, "openSettings", [this](rt::Event&) { open(); }, me);
}

void SettingsSheet::showChoices() {
  const LearnerSettings& s = app_.settings;
  for (size_t i = 0; i < std::size(LearnerSettings::kSpeeds); ++i)
    if (s.speed == LearnerSettings::kSpeeds[i]) speed_->select(i);
  size_t g = 0;
  if (s.gap == LearnerSettings::Gap::Fixed) g = s.gapMs == 2000 ? 2 : 1;
  if (s.gap == LearnerSettings::Gap::Item) g = 3;
  gap_->select(g);
}

void SettingsSheet::open() {
  showChoices();
  visible = true;
}

void SettingsSheet::close() { visible = false; }

}  // namespace ui
