// The scene loader: a well-formed scene becomes a library; a malformed one is refused clearly.
#include <gtest/gtest.h>

#include "content/pack.h"

namespace {

TEST(Pack, ReadsSymbolsLabelsActionsAndPlacements) {
  auto lib = content::parseScene(R"({
    "fps": 24, "root": "main", "stage": {"width": 750, "height": 1334, "color": "#fdf6e3"},
    "sounds": {"fehrist": {"file": "audio/fehrist.ogg", "ms": 3420}},
    "symbols": {
      "main": {"frames": 40, "labels": {"_2": 20, "_1": 2}, "stream": "fehrist", "actions": {"1": "stop", "39": "segmentEnd"},
               "placements": [
                 {"name": "btn", "symbol": "b", "from": 2, "to": 30, "x": 10, "y": 20, "mouse": false,
                  "keys": [{"f": 9, "alpha": 0.5}, {"f": 4, "x": 3}]},
                 {"name": "sq", "shape": {"type": "circle", "r": 12, "fill": "#ff000080"}},
                 {"name": "t", "text": {"text": "१२", "font": "hindi", "restrict": "0-9", "maxChars": 3, "align": "center"}}]},
      "b": {"kind": "button"}
    }
  })",
                                 "/pack");
  EXPECT_EQ(lib->baseDir, "/pack");
  EXPECT_EQ(lib->sounds.at("fehrist").ms, 3420);
  EXPECT_EQ(lib->stageColor, (rt::Color{0xfd, 0xf6, 0xe3, 255}));
  auto m = lib->find("main");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->frames, 40);
  EXPECT_EQ(m->frameOf("_1"), 2);
  EXPECT_EQ(m->frameOf("_2"), 20);
  EXPECT_EQ(m->labelAtOrBefore(25), "_2");
  EXPECT_EQ(m->labelAtOrBefore(1), "");
  EXPECT_EQ(m->stream, "fehrist");
  EXPECT_EQ(m->actions.at(39), "segmentEnd");
  ASSERT_EQ(m->placements.size(), 3u);
  const auto& p = m->placements[0];
  EXPECT_EQ(p.from, 2);
  EXPECT_EQ(p.to, 30);
  EXPECT_FALSE(p.mouse);
  ASSERT_EQ(p.keys.size(), 2u);
  EXPECT_EQ(p.keys[0].frame, 4);  // sorted by frame
  EXPECT_EQ(m->placements[1].to, 40);  // default: the whole timeline
  EXPECT_EQ(m->placements[1].shape.fill, (rt::Color{255, 0, 0, 0x80}));
  EXPECT_EQ(m->placements[2].text.restrict, "0-9");
  EXPECT_EQ(m->placements[2].text.align, rt::Align::Center);
  EXPECT_TRUE(lib->find("b")->button);
}

struct BadCase {
  const char* name;
  const char* json;
  const char* says;  // part of the message
};

class BadScene : public testing::TestWithParam<BadCase> {};

TEST_P(BadScene, GivesAClearError) {
  const BadCase& c = GetParam();
  try {
    content::parseScene(c.json, ".");
    ADD_FAILURE() << c.name << ": accepted";
  } catch (const content::PackError& e) {
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << c.name << ": not a PackError: " << e.what();
  }
}

#define MAIN(body) R"({"symbols": {"main": )" body "}}"

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScene,
    testing::Values(
        BadCase{"not json", "{\"symbols\": ", "not valid JSON"},
        BadCase{"not an object", "[1]", "top level"},
        BadCase{"no symbols", R"({"fps": 24})", "'symbols' is missing"},
        BadCase{"root missing", R"({"root": "book", "symbols": {"main": {}}})", "root symbol 'book'"},
        BadCase{"bad fps", R"({"fps": 0, "symbols": {"main": {}}})", "fps"},
        BadCase{"frame count", MAIN(R"({"frames": 0})"), "frame count"},
        BadCase{"huge frame count", MAIN(R"({"frames": 1e12})"), "frame count"},
        BadCase{"fractional frame count", MAIN(R"({"frames": 2.5})"), "frame"},
        BadCase{"kind", MAIN(R"({"kind": "movie"})"), "kind"},
        BadCase{"placement past the end", MAIN(R"({"frames": 5, "placements": [{"name": "a", "shape": {}, "to": 6}]})"),
                "frames 1..6 outside 1..5"},
        BadCase{"placement backwards", MAIN(R"({"frames": 5, "placements": [{"name": "a", "shape": {}, "from": 4, "to": 2}]})"),
                "'a'"},
        BadCase{"placement before frame 1", MAIN(R"({"placements": [{"shape": {}, "from": 0}]})"), "outside"},
        BadCase{"placement huge", MAIN(R"({"placements": [{"shape": {}, "to": 1e12}]})"), "outside"},
        BadCase{"unknown shape", MAIN(R"({"placements": [{"name": "s", "shape": {"type": "star"}}]})"),
                "unknown shape type 'star'"},
        BadCase{"placement of nothing", MAIN(R"({"placements": [{"name": "s"}]})"), "needs 'symbol'"},
        BadCase{"empty symbol name", MAIN(R"({"placements": [{"symbol": ""}]})"), "empty symbol"},
        BadCase{"label out of range", MAIN(R"({"frames": 3, "labels": {"end": 4}})"), "label 'end'"},
        BadCase{"label far out of range", MAIN(R"({"frames": 3, "labels": {"end": 4294967298}})"), "label 'end'"},
        BadCase{"label not a number", MAIN(R"({"frames": 3, "labels": {"end": "3"}})"), "whole numbers"},
        BadCase{"action out of range", MAIN(R"({"frames": 3, "actions": {"4": "stop"}})"), "action on frame 4"},
        BadCase{"action key", MAIN(R"({"frames": 3, "actions": {"two": "stop"}})"), "'two' is not a frame number"},
        BadCase{"key out of range", MAIN(R"({"frames": 3, "placements": [{"shape": {}, "keys": [{"f": 4, "x": 1}]}]})"),
                "key"},
        BadCase{"wrong type", MAIN(R"({"placements": [{"shape": {}, "x": "10"}]})"), "'x' must be a number"},
        BadCase{"wrong flag", MAIN(R"({"placements": [{"shape": {}, "visible": 1}]})"), "'visible' must be true"},
        BadCase{"placements not a list", MAIN(R"({"placements": {}})"), "'placements' is a list"}));

TEST(Pack, AMissingFolderSaysWhere) {
  try {
    content::loadPack("/nonexistent/pack");
    FAIL();
  } catch (const content::PackError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/pack"), std::string::npos);
  }
}

}  // namespace
