#pragma once
// The learner's own settings: additions a learner turns on, each with a default that keeps the
// book's own behaviour (normal speed, gapless repeats).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct LearnerSettings {
  // How fast every sound and segment plays, the pitch kept: 1, 0.75 or 0.5.
  double speed = 1.0;
  // The silence after each repeat of a looping item, so that the learner can say it back.
  enum class Gap { Off, Fixed, Item };
  Gap gap = Gap::Off;
  int gapMs = 0;  // with Gap::Fixed: 1000 or 2000

  static constexpr double kSpeeds[] = {1.0, 0.75, 0.5};
  static constexpr int kFixedGaps[] = {1000, 2000};

  // Sets one setting from its text ("speed" "0.75", "repeatGap" "2000" / "item" / "0" / "off");
  // the error in words when the name or value is not one of the choices, and nothing changes.
  std::optional<std::string> set(const std::string& name, const std::string& value);
  // The gap after a repeat of an item that lasts `itemMs`, in ms (0: the book's gapless repeat).
  int gapAfter(int itemMs) const;
  // `repeatGap` as the driver prints it: 0, the ms, or "item".
  nlohmann::json repeatGapJson() const;

  // The settings as they are stored, and read back: what is missing or unreadable keeps its
  // default, and what is there but cannot be used is said in `complaints` (when given).
  nlohmann::json toJson() const;
  static LearnerSettings fromJson(const nlohmann::json& j, std::vector<std::string>* complaints = nullptr);

  bool operator==(const LearnerSettings&) const = default;
};
