#pragma once
// The learner's own settings: additions a learner turns on, each with a default that keeps the
// book's own behaviour (normal speed, gapless repeats). What settings there are, their values,
// defaults and labels is the pack's settings table; the learner's record, the settings sheet,
// the command line and the driver all read it from there.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/library.h"

// The pack's table of settings ("settings" in scene.json's tables), one row a setting.
struct SettingsTable {
  struct Choice {
    nlohmann::json value;  // a number or a word
    std::string label;     // on the sheet
    std::string also;      // another word for the same value ("off" for 0), or ""
  };
  struct Setting {
    std::string name;         // as stored and as `--setting` and the driver name it
    std::string label;        // the sheet's heading of the choices
    std::string group;        // the sheet's holder of the choice buttons
    std::string button;       // the choice buttons' names: BUTTON0, BUTTON1, ...
    nlohmann::json initial;   // the default, one of the values
    std::vector<Choice> choices;
    // The choice a text names (a value written as text, or its other word), or null.
    const Choice* choice(const std::string& text) const;
    const Choice* choiceOf(const nlohmann::json& value) const;
  };
  std::vector<Setting> settings;
  const Setting* find(const std::string& name) const;

  // The table of the library's pack (none: no settings). One that is not as described throws,
  // naming the row.
  static std::shared_ptr<const SettingsTable> read(const rt::Library& lib);
};

class LearnerSettings {
 public:
  // Every setting of `table` at its default (no table: no settings).
  explicit LearnerSettings(std::shared_ptr<const SettingsTable> table = nullptr);
  const std::shared_ptr<const SettingsTable>& table() const { return table_; }

  // Sets one setting from its text ("speed" "0.75", "repeatGap" "2000" / "item" / "0" / "off");
  // the error in words when the name or value is not one of the choices, and nothing changes.
  std::optional<std::string> set(const std::string& name, const std::string& value);
  // The value of a setting (null when the table has no such setting).
  nlohmann::json value(const std::string& name) const;

  // How fast every sound and segment plays, the pitch kept ("speed"; 1 without one).
  double speed() const;
  // The gap after a repeat of an item that lasts `itemMs`, in ms ("repeatGap": a number of ms,
  // or "item", as long as the item; 0: the book's gapless repeat).
  int gapAfter(int itemMs) const;

  // The settings as they are stored, and read back: each value on its own; what is missing,
  // unreadable or not a choice keeps its default, and what is there but cannot be used is said
  // in `complaints` (when given).
  nlohmann::json toJson() const;
  void read(const nlohmann::json& stored, std::vector<std::string>* complaints = nullptr);

 private:
  std::shared_ptr<const SettingsTable> table_;
  std::map<std::string, nlohmann::json> values_;
};
