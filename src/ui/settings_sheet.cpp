/*
 * Connects the radio buttons of the sheet to the settings table. On frame 1 it builds one group
 * for each setting and wires the controls; opening then marks the stored values, and a click on a
 * choice passes its value to the app state.
 */
#include "ui/settings_sheet.h"

namespace ui {

SettingsSheet::SettingsSheet(std::shared_ptr<const rt::Symbol> s, AppState& app) : rt::Clip(std::move(s)), app_(app) {
  addFrameScript(1, [this] {
    stop();
    wire();
  });
}

void SettingsSheet::wire() {
  auto me = self();
  // The member keeps the table alive, which the listeners below need because they hold references
  // to its settings.
  if (!table_) table_ = app_.settings.table();
  const SettingsTable* table = table_.get();
  if (!table) return;
  // Groups are made once and held by pointer, so the reference g captured below stays valid.
  if (groups_.empty())
    for (const auto& s : table->settings) groups_.push_back(std::make_unique<RadioButtonGroup>(s.name));
  for (size_t k = 0; k < table->settings.size(); ++k) {
    const SettingsTable::Setting& s = table->settings[k];
    RadioButtonGroup& g = *groups_[k];
    // The buttons BUTTON0.. of the holder, one a value; a choice sets the setting to its value.
    if (auto* holder = child<rt::Container>(s.group))
      for (size_t i = 0; i < s.choices.size(); ++i)
        if (auto* b = holder->child<rt::Clip>(s.button + std::to_string(i))) g.add(*b, me);
    g.on(rt::ev::CLICK, "choose:" + s.name, [this, &g, &s](rt::Event&) {
      for (size_t i = 0; i < g.buttons().size() && i < s.choices.size(); ++i)
        if (g.buttons()[i].get() == g.selection()) {
          // Strings are passed as they are, since dump() would put quotes around them; other
          // values become their JSON text, such as true or 3.
          const nlohmann::json& v = s.choices[i].value;
          app_.changeSetting(s.name, v.is_string() ? v.get<std::string>() : v.dump());
        }
    }, me);
  }
  if (auto* c = childByName("btnClose")) c->on(rt::ev::TAP, "closeSettings", [this](rt::Event&) { close(); }, me);
  if (auto* bg = childByName("mcBg")) bg->on(rt::ev::TAP, "closeSettings", [this](rt::Event&) { close(); }, me);
  // The opener is a child of the sheet's parent, so the sheet must already be attached when this
  // runs.
  if (auto* top = parent())
    if (auto* opener = top->childByName(OPENER))
      opener->on(rt::ev::TAP, "openSettings", [this](rt::Event&) { open(); }, me);
}

// Marks the choice equal to each setting's current value. select() raises no CLICK, so nothing is
// written back; a value that matches no choice leaves the marks as they were.
void SettingsSheet::showChoices() {
  const SettingsTable* table = table_.get();
  if (!table) return;
  for (size_t k = 0; k < table->settings.size() && k < groups_.size(); ++k) {
    const SettingsTable::Setting& s = table->settings[k];
    const nlohmann::json now = app_.settings.value(s.name);
    for (size_t i = 0; i < s.choices.size(); ++i)
      if (s.choices[i].value == now) groups_[k]->select(i);
  }
}

void SettingsSheet::open() {
  showChoices();
  visible = true;
}

void SettingsSheet::close() { visible = false; }

}  // namespace ui
