/*
 * Turns the pack's JSON tables into the typed rows that the lesson classes work from. readWiring
 * walks three tables, wraps each entry in a rows::Row and passes it to a row reader or fills the
 * row in place, with small functions turning words into enum values. A mismatch goes to Row::bad,
 * which throws, so a caller gets the whole wiring or an exception.
 */
#include "lessons/wiring.h"

#include <nlohmann/json.hpp>

namespace lessons {

namespace {

using nlohmann::json;

// An empty word is no kind, so a wire without "act" is refused here. Nothing follows bad(), which
// therefore must not return.
Act actOf(const std::string& s, const rows::Row& r) {
  if (s == "segment") return Act::Segment;
  if (s == "single") return Act::Single;
  if (s == "board") return Act::Board;
  if (s == "boardHolds") return Act::BoardHolds;
  if (s == "subHeading") return Act::SubHeading;
  if (s == "headReplay") return Act::HeadReplay;
  if (s == "icon") return Act::Icon;
  r.bad("unknown action kind '" + s + "'");
}

Drift driftOf(const std::string& s, const rows::Row& r) {
  if (s.empty() || s == "none") return Drift::None;
  if (s == "everyAction") return Drift::EveryAction;
  if (s == "segmentAfterStop") return Drift::SegmentAfterStop;
  r.bad("unknown drift rule '" + s + "'");
}

Repeat repeatOf(const std::string& s, const rows::Row& r) {
  if (s == "plain") return Repeat::Plain;
  if (s == "stopAll") return Repeat::StopAll;
  if (s == "gameGuarded") return Repeat::GameGuarded;
  r.bad("unknown variant '" + s + "'");
}

}  // namespace

// The first row of that name wins; null when there is none. The pointer reaches into this Wiring
// and is good no longer than it.
const ControllerRow* Wiring::controller(const std::string& name) const {
  for (auto& r : controllers)
    if (r.name == name) return &r;
  return nullptr;
}

ControllerRow readControllerRow(const rows::Row& r) {
  ControllerRow row;
  row.name = r.name();
  row.narration = r.text("narration");
  row.drift = driftOf(r.text("drift"), r);
  for (const json& x : r.list("wires")) {
    if (!x.is_object()) r.bad("a wire is not an object");
    // A key left out reads as an empty text, while one holding null or a number is an error.
    auto field = [&](const char* key) {
      if (!x.contains(key)) return std::string();
      if (!x[key].is_string()) r.bad(std::string("'") + key + "' is not a text");
      return x[key].get<std::string>();
    };
    auto flag = [&](const char* key) {
      if (!x.contains(key)) return false;
      if (!x[key].is_boolean()) r.bad(std::string("'") + key + "' is not true or false");
      return x[key].get<bool>();
    };
    // The fields are read left to right, so an empty object {} fails on its action kind before the
    // missing instance is noticed.
    Wire wire{field("instance"), actOf(field("act"), r), field("arg"), field("clip")};
    if (wire.instance.empty()) r.bad("a wire names no instance");
    wire.onRelease = flag("onRelease");
    wire.indicatorNeedsTrack = flag("needsTrack");
    row.wires.push_back(std::move(wire));
  }
  return row;
}

QuestionRow readQuestionRow(const rows::Row& r) {
  QuestionRow row;
  row.name = r.name();
  const json& sounds = r.list("sounds");
  // Checked first because the loop below indexes the JSON by the row's own count.
  if (sounds.size() != row.sounds.size()) r.bad("'sounds' is not a list of " + std::to_string(row.sounds.size()));
  for (size_t i = 0; i < row.sounds.size(); ++i) {
    if (!sounds[i].is_string()) r.bad("a sound is not a name");
    row.sounds[i] = sounds[i].get<std::string>();
  }
  row.title = r.text("title");
  if (row.title.empty()) r.bad("names no title sound");
  return row;
}

std::shared_ptr<const Wiring> readWiring(const rt::Library& lib) {
  auto w = std::make_shared<Wiring>();
  for (const json& c : rows::table(lib, "controllers")) {
    rows::Row r(c, "controllers");
    // A row of another kind matches neither test and is passed over.
    const std::string kind = r.kind("lesson");
    if (kind == "lesson") w->controllers.push_back(readControllerRow(r));
    if (kind == "questions") w->questions.push_back(readQuestionRow(r));
  }
  for (const json& t : rows::table(lib, "tracks")) {
    rows::Row r(t, "tracks", "symbol");
    TrackRow row;
    row.symbol = r.name();
    row.variant = repeatOf(r.text("variant"), r);
    row.segments = r.whole("segments");
    row.finalHold = r.flag("finalHold");
    w->tracks.push_back(std::move(row));
  }
  for (const json& h : rows::table(lib, "headings")) {
    rows::Row r(h, "headings", "symbol");
    HeadingRow row;
    row.symbol = r.name();
    row.subHeading = r.text("subHeading");
    w->headings.push_back(std::move(row));
  }
  // Handed out as const: the vectors no longer change, so pointers to their rows stay good while
  // the wiring is held.
  return w;
}

}  // namespace lessons
