#include "shell/learner.h"

#include <cmath>
#include <stdexcept>

namespace {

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

}  // namespace

std::optional<std::string> LearnerSettings::set(const std::string& name, const std::string& value) {
  if (name == "speed") {
    auto v = number(value);
    for (double s : kSpeeds)
      if (v && *v == s) {
        speed = s;
        return std::nullopt;
      }
    return "speed is one of 1, 0.75, 0.5, not '" + value + "'";
  }
  if (name == "repeatGap") {
    if (value == "item") {
      gap = Gap::Item;
      gapMs = 0;
      return std::nullopt;
    }
    if (value == "off") {
      gap = Gap::Off;
      gapMs = 0;
      return std::nullopt;
    }
    auto v = number(value);
    if (v && *v == 0) {
      gap = Gap::Off;
      gapMs = 0;
      return std::nullopt;
    }
    for (int g : kFixedGaps)
      if (v && *v == g) {
        gap = Gap::Fixed;
        gapMs = g;
        return std::nullopt;
      }
    return "repeatGap is one of 0 (off), 1000, 2000, item, not '" + value + "'";
  }
  return "no setting '" + name + "' (speed, repeatGap)";
}

int LearnerSettings::gapAfter(int itemMs) const {
  switch (gap) {
    case Gap::Off: return 0;
    case Gap::Fixed: return gapMs;
    case Gap::Item: return itemMs > 0 ? itemMs : 0;
  }
  return 0;
}

nlohmann::json LearnerSettings::repeatGapJson() const {
  if (gap == Gap::Item) return "item";
  return gap == Gap::Fixed ? gapMs : 0;
}

nlohmann::json LearnerSettings::toJson() const { return {{"speed", speed}, {"repeatGap", repeatGapJson()}}; }

LearnerSettings LearnerSettings::fromJson(const nlohmann::json& j, std::vector<std::string>* complaints) {
  LearnerSettings s;
  auto complain = [&](const std::string& what) {
    if (complaints) complaints->push_back("the stored " + what + "; its default holds");
  };
  if (j.is_null()) return s;
  if (!j.is_object()) {
    complain(std::string("settings are ") + j.type_name() + ", not an object");
    return s;
  }
  // Each value on its own: one unreadable setting does not cost the others.
  if (auto it = j.find("speed"); it != j.end()) {
    if (!it->is_number() || s.set("speed", nlohmann::json(it->get<double>()).dump()))
      complain("speed " + it->dump() + " is not one of 1, 0.75, 0.5");
  }
  if (auto it = j.find("repeatGap"); it != j.end()) {
    std::optional<std::string> err = "";
    if (it->is_string()) err = s.set("repeatGap", it->get<std::string>());
    else if (it->is_number_integer()) err = s.set("repeatGap", std::to_string(it->get<long long>()));
    if (err) complain("repeatGap " + it->dump() + " is not one of 0, 1000, 2000, \"item\"");
  }
  return s;
}
