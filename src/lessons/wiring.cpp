#include "lessons/wiring.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace lessons {

namespace {

using nlohmann::json;

[[noreturn]] void bad(const std::string& table, const std::string& row, const std::string& what) {
  throw std::runtime_error("pack table '" + table + "'" + (row.empty() ? "" : " row '" + row + "'") + ": " + what);
}

json table(const rt::Library& lib, const std::string& name) {
  auto it = lib.tables.find(name);
  if (it == lib.tables.end()) return json::array();
  json j = json::parse(it->second, nullptr, false);
  if (!j.is_array()) bad(name, "", "is not a list");
  return j;
}

std::string text(const json& o, const char* key, const std::string& table, const std::string& row) {
  if (!o.contains(key)) return "";
  if (!o[key].is_string()) bad(table, row, std::string("'") + key + "' is not a text");
  return o[key].get<std::string>();
}

bool flag(const json& o, const char* key, const std::string& table, const std::string& row) {
  if (!o.contains(key)) return false;
  if (!o[key].is_boolean()) bad(table, row, std::string("'") + key + "' is not true or false");
  return o[key].get<bool>();
}

int whole(const json& o, const char* key, const std::string& table, const std::string& row) {
  if (!o.contains(key) || !o[key].is_number_integer()) bad(table, row, std::string("'") + key + "' is not a whole number");
  return o[key].get<int>();
}

Act actOf(const std::string& s, const std::string& row) {
  if (s == "segment") return Act::Segment;
  if (s == "single") return Act::Single;
  if (s == "board") return Act::Board;
  if (s == "boardHolds") return Act::BoardHolds;
  if (s == "subHeading") return Act::SubHeading;
  if (s == "headReplay") return Act::HeadReplay;
  if (s == "icon") return Act::Icon;
  bad("controllers", row, "unknown action kind '" + s + "'");
}

Drift driftOf(const std::string& s, const std::string& row) {
  if (s.empty() || s == "none") return Drift::None;
  if (s == "everyAction") return Drift::EveryAction;
  if (s == "segmentAfterStop") return Drift::SegmentAfterStop;
  bad("controllers", row, "unknown drift rule '" + s + "'");
}

Repeat repeatOf(const std::string& s, const std::string& row) {
  if (s == "plain") return Repeat::Plain;
  if (s == "stopAll") return Repeat::StopAll;
  if (s == "gameGuarded") return Repeat::GameGuarded;
  bad("tracks", row, "unknown variant '" + s + "'");
}

std::string nameOf(const json& o, const char* key, const std::string& table) {
  if (!o.is_object()) bad(table, "", "a row is not an object");
  std::string n = text(o, key, table, "");
  if (n.empty()) bad(table, "", std::string("a row has no '") + key + "'");
  return n;
}

}  // namespace

const ControllerRow* Wiring::controller(const std::string& name) const {
  for (auto& r : controllers)
    if (r.name == name) return &r;
  return nullptr;
}

std::shared_ptr<const Wiring> readWiring(const rt::Library& lib) {
  auto w = std::make_shared<Wiring>();
  for (const json& c : table(lib, "controllers")) {
    ControllerRow row;
    row.name = nameOf(c, "name", "controllers");
    row.narration = text(c, "narration", "controllers", row.name);
    row.drift = driftOf(text(c, "drift", "controllers", row.name), row.name);
    if (c.contains("wires")) {
      if (!c["wires"].is_array()) bad("controllers", row.name, "'wires' is not a list");
      for (const json& x : c["wires"]) {
        if (!x.is_object()) bad("controllers", row.name, "a wire is not an object");
        Wire wire{text(x, "instance", "controllers", row.name), actOf(text(x, "act", "controllers", row.name), row.name),
                  text(x, "arg", "controllers", row.name), text(x, "clip", "controllers", row.name)};
        if (wire.instance.empty()) bad("controllers", row.name, "a wire names no instance");
        wire.onRelease = flag(x, "onRelease", "controllers", row.name);
        wire.indicatorNeedsTrack = flag(x, "needsTrack", "controllers", row.name);
        row.wires.push_back(std::move(wire));
      }
    }
    w->controllers.push_back(std::move(row));
  }
  for (const json& t : table(lib, "tracks")) {
    TrackRow row;
    row.symbol = nameOf(t, "symbol", "tracks");
    row.variant = repeatOf(text(t, "variant", "tracks", row.symbol), row.symbol);
    row.segments = whole(t, "segments", "tracks", row.symbol);
    row.finalHold = flag(t, "finalHold", "tracks", row.symbol);
    w->tracks.push_back(std::move(row));
  }
  for (const json& h : table(lib, "headings")) {
    HeadingRow row;
    row.symbol = nameOf(h, "symbol", "headings");
    row.subHeading = text(h, "subHeading", "headings", row.symbol);
    w->headings.push_back(std::move(row));
  }
  for (const json& q : table(lib, "questions")) {
    QuestionRow row;
    row.name = nameOf(q, "name", "questions");
    if (!q.contains("sounds") || !q["sounds"].is_array() || q["sounds"].size() != row.sounds.size())
      bad("questions", row.name, "'sounds' is not a list of " + std::to_string(row.sounds.size()));
    for (size_t i = 0; i < row.sounds.size(); ++i) {
      if (!q["sounds"][i].is_string()) bad("questions", row.name, "a sound is not a name");
      row.sounds[i] = q["sounds"][i].get<std::string>();
    }
    w->questions.push_back(std::move(row));
  }
  return w;
}

}  // namespace lessons
