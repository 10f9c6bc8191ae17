// Draw lists of small scenes, compared as text with the files in golden/. A changed list shows
// line by line what is drawn differently. DRAVILO_UPDATE_GOLDEN=1 writes the files afresh.
#include <gtest/gtest.h>

#include "../golden.h"
#include "fixture.h"
#include "runtime/draw.h"

namespace {

void expectGolden(const std::string& name, const rt::DrawList& list) { golden::expectList(GOLDEN_DIR, name, list); }

struct Case {
  const char* name;
  const char* scene;
  // Changes made after boot, before the list is taken.
  void (*change)(fx::Rig&);
};

void nothing(fx::Rig&) {}
void scroll(fx::Rig& r) { r.at("win/list")->y = -300; }

const Case kCases[] = {
    // A box half covered by its mask: clipped to the mask's area; the mask itself is not drawn.
    {"mask", R"({"symbols": {
      "main": {"placements": [
        {"name": "m", "shape": {"w": 100, "h": 100, "fill": "#00ff00"}, "x": 50, "y": 50},
        {"name": "box", "symbol": "box", "mask": "m"},
        {"name": "after", "shape": {"w": 10, "h": 10, "fill": "#0000ff"}, "x": 300}]},
      "box": {"placements": [{"shape": {"w": 200, "h": 200, "fill": "#ff0000"}}]}}})",
     nothing},
    // Alphas multiply down the tree; a branch at alpha 0 or hidden draws nothing.
    {"nested_alpha", R"({"symbols": {
      "main": {"placements": [
        {"name": "outer", "symbol": "mid", "alpha": 0.5, "x": 10, "y": 10}]},
      "mid": {"placements": [
        {"shape": {"w": 100, "h": 100, "fill": "#ff0000"}},
        {"name": "inner", "symbol": "leaf", "alpha": 0.5, "x": 20, "y": 20, "sx": 2, "sy": 2},
        {"name": "gone", "symbol": "leaf", "alpha": 0},
        {"name": "hidden", "symbol": "leaf", "visible": false}]},
      "leaf": {"placements": [
        {"shape": {"w": 10, "h": 10, "fill": "#0000ff", "type": "roundrect", "r": 2}},
        {"text": {"text": "abc", "size": 20, "w": 50, "h": 30, "color": "#112233"}, "y": 10}]}}})",
     nothing},
    // A hidden mask still clips: only its drawing is hidden.
    {"hidden_mask", R"({"symbols": {
      "main": {"placements": [
        {"name": "m", "shape": {"w": 300, "h": 80}, "visible": false, "y": 40},
        {"name": "box", "symbol": "box", "mask": "m"}]},
      "box": {"placements": [{"shape": {"w": 200, "h": 200, "fill": "#ff0000"}}]}}})",
     nothing},
    // A list scrolled inside its window: its rows move, the window's clip stays.
    {"scrolled_clip", R"({"symbols": {
      "main": {"placements": [{"name": "win", "symbol": "win", "y": 100}]},
      "win": {"placements": [
        {"name": "mask", "shape": {"w": 750, "h": 400}},
        {"name": "list", "symbol": "list", "mask": "mask"}]},
      "list": {"placements": [
        {"shape": {"w": 750, "h": 200, "fill": "#ff0000"}},
        {"shape": {"w": 750, "h": 200, "fill": "#00ff00"}, "y": 200},
        {"shape": {"w": 750, "h": 200, "fill": "#0000ff"}, "y": 400},
        {"shape": {"w": 750, "h": 200, "fill": "#ffff00"}, "y": 600}]}}})",
     scroll},
};

TEST(DrawList, SmallScenesDrawAsTheirGoldenFilesSay) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fx::Rig r(c.scene);
    c.change(r);
    expectGolden(c.name, r.player->drawList());
  }
}

}  // namespace
