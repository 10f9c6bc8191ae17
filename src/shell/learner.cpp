/*
 * Turns the pack's settings table into lists of choices and holds one current value for each
 * setting. The two sources of data are treated differently: a malformed table throws while it is
 * read, but a learner's text or a stored value that fits no choice only yields a message. Either
 * way a match stores the choice's own value, never the input, so the value map holds nothing the
 * table doesn't offer.
 */
#include "shell/learner.h"

#include <cmath>
#include <stdexcept>

namespace {

using nlohmann::json;

// The whole text must be a finite number. "0.75x" is refused because parsing stops after 4 of its
// 5 characters, and "inf" or "nan" because stod accepts them.
std::optional<double> number(const std::string& s) {
  try {
    size_t used = 0;
    double v = std::stod(s, &used);
    if (used != s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A value as the learner writes it: 1 for 1.0, 0.75, item.
std::string written(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) {
    double d = v.get<double>();
    // Whole values print without a fraction, 2000.0 as "2000"; the bound keeps the cast within
    // long long. Others, such as 0.75, fall through to dump().
    if (d == std::floor(d) && std::abs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  }
  return v.dump();
}

[[noreturn]] void bad(const std::string& row, const std::string& what) {
  throw std::runtime_error("pack table 'settings'" + (row.empty() ? std::string() : " row '" + row + "'") + ": " + what);
}

// A missing optional key gives "", but one that is present with the wrong type throws even when it
// is optional.
std::string text(const json& o, const char* key, const std::string& row, bool needed = true) {
  if (!o.contains(key)) {
    if (needed) bad(row, std::string("has no '") + key + "'");
    return "";
  }
  if (!o[key].is_string()) bad(row, std::string("'") + key + "' is not a text");
  return o[key].get<std::string>();
}

}  // namespace

const SettingsTable::Choice* SettingsTable::Setting::choice(const std::string& text) const {
  for (const Choice& c : choices) {
    if (!c.also.empty() && c.also == text) return &c;
    // Numbers are compared by value, so "1" and "1.0" both find a choice of 1. Text that is no
    // number can't match a numeric choice except by its other word.
    if (c.value.is_string() ? c.value == text : (number(text) && c.value == json(*number(text)))) return &c;
  }
  return nullptr;
}

// Unlike choice(), this takes typed JSON: the string "0.75" does not match the number 0.75.
const SettingsTable::Choice* SettingsTable::Setting::choiceOf(const json& value) const {
  for (const Choice& c : choices)
    if (c.value == value || (value.is_string() && !c.also.empty() && value == c.also)) return &c;
  return nullptr;
}

const SettingsTable::Setting* SettingsTable::find(const std::string& name) const {
  for (const Setting& s : settings)
    if (s.name == name) return &s;
  return nullptr;
}

std::shared_ptr<const SettingsTable> SettingsTable::read(const rt::Library& lib) {
  auto table = std::make_shared<SettingsTable>();
  auto it = lib.tables.find("settings");
  if (it == lib.tables.end()) return table;
  // With exceptions off, malformed JSON gives a discarded value, which is not an array and so is
  // reported by the next line.
  const json j = json::parse(it->second, nullptr, false);
  if (!j.is_array()) bad("", "is not a list");
  for (const json& r : j) {
    if (!r.is_object()) bad("", "a row is not an object");
    Setting s;
    s.name = text(r, "name", "");
    // The row joins the table only at the end of the loop, so find() sees just the earlier rows
    // and a hit means a duplicate name.
    if (s.name.empty() || table->find(s.name)) bad(s.name, "has no name of its own");
    s.label = text(r, "label", s.name);
    s.group = text(r, "group", s.name);
    s.button = text(r, "button", s.name);
    if (!r.contains("values") || !r["values"].is_array() || r["values"].empty()) bad(s.name, "'values' is not a list of choices");
    for (const json& v : r["values"]) {
      if (!v.is_object() || !v.contains("value") || !(v["value"].is_number() || v["value"].is_string()))
        bad(s.name, "a choice is not {value, label}");
      s.choices.push_back({v["value"], text(v, "label", s.name), text(v, "also", s.name, false)});
    }
    if (!r.contains("default") || !s.choiceOf(r["default"])) bad(s.name, "its default is not one of its values");
    // The default may be written as a choice's other word: "off" for a choice of 0 is kept as 0.
    s.initial = s.choiceOf(r["default"])->value;
    table->settings.push_back(std::move(s));
  }
  return table;
}

LearnerSettings::LearnerSettings(std::shared_ptr<const SettingsTable> table) : table_(std::move(table)) {
  if (table_)
    for (const auto& s : table_->settings) values_[s.name] = s.initial;
}

std::optional<std::string> LearnerSettings::set(const std::string& name, const std::string& value) {
  const SettingsTable::Setting* s = table_ ? table_->find(name) : nullptr;
  if (!s) {
    std::string names;
    if (table_)
      for (const auto& t : table_->settings) names += (names.empty() ? "" : ", ") + t.name;
    return "no setting '" + name + "' (" + names + ")";
  }
  if (const SettingsTable::Choice* c = s->choice(value)) {
    // Setting "off" on a choice of 0 stores 0, so later readers meet one form only.
    values_[name] = c->value;
    return std::nullopt;
  }
  std::string offered;
  for (const auto& c : s->choices)
    offered += (offered.empty() ? "" : ", ") + written(c.value) + (c.also.empty() ? "" : " (" + c.also + ")");
  return name + " is one of " + offered + ", not '" + value + "'";
}

json LearnerSettings::value(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? json(nullptr) : it->second;
}

// An absent setting comes back as JSON null, which is no number, so normal speed applies.
double LearnerSettings::speed() const {
  json v = value("speed");
  return v.is_number() ? v.get<double>() : 1.0;
}

int LearnerSettings::gapAfter(int itemMs) const {
  json v = value("repeatGap");
  // With "item", a 1200 ms item gives a gap of 1200; a negative length gives 0.
  if (v == "item") return itemMs > 0 ? itemMs : 0;
  return v.is_number() ? static_cast<int>(v.get<double>()) : 0;
}

json LearnerSettings::toJson() const {
  json out = json::object();
  for (const auto& [name, v] : values_) out[name] = v;
  return out;
}

void LearnerSettings::read(const json& stored, std::vector<std::string>* complaints) {
  auto complain = [&](const std::string& what) {
    if (complaints) complaints->push_back("the stored " + what + "; its default holds");
  };
  if (stored.is_null() || !table_) return;
  if (!stored.is_object()) {
    complain(std::string("settings are ") + stored.type_name() + ", not an object");
    return;
  }
  // Each value on its own: one unreadable setting does not cost the others.
  for (const auto& s : table_->settings) {
    auto it = stored.find(s.name);
    if (it == stored.end()) continue;
    if (const SettingsTable::Choice* c = s.choiceOf(*it)) {
      values_[s.name] = c->value;
      continue;
    }
    std::string offered;
    // Words are dumped with their quotes here, so the message tells the word "item" from a number.
    for (const auto& c : s.choices) offered += (offered.empty() ? "" : ", ") + (c.value.is_string() ? c.value.dump() : written(c.value));
    complain(s.name + " " + it->dump() + " is not one of " + offered);
  }
}
