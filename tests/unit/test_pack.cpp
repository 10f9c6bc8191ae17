// The scene loader: a well-formed scene becomes a library; a malformed one is refused clearly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "content/pack.h"

namespace {

// Parses scenes given as text or as a folder and checks either the library that results or the
// message of the PackError thrown. One full scene covers the fields and their defaults, a table of
// malformed ones covers the messages, and generated scenes probe the limits on nesting and object
// count. The last tests go through loadPack, where the message must also say which path failed.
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
  // Six hex digits carry no alpha, so it defaults to 255.
  EXPECT_EQ(lib->stageColor, (rt::Color{0xfd, 0xf6, 0xe3, 255}));
  auto m = lib->find("main");
  // Stops here if the symbol is absent, as the lines below dereference it.
  ASSERT_TRUE(m);
  EXPECT_EQ(m->frames, 40);
  EXPECT_EQ(m->frameOf("_1"), 2);
  EXPECT_EQ(m->frameOf("_2"), 20);
  // The nearest label at or before the frame wins, whatever the order in the text: 25 lies past _1
  // at 2 and _2 at 20, so _2. Frame 1 comes before both and gives an empty string.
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
  // The scene lists frame 9 before frame 4.
  EXPECT_EQ(p.keys[0].frame, 4);  // sorted by frame
  EXPECT_EQ(m->placements[1].to, 40);  // default: the whole timeline
  // With eight hex digits the last pair is the alpha, here 0x80, or 128.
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

// Carries no state of its own; it only ties the table of cases to the test body.
class BadScene : public testing::TestWithParam<BadCase> {};

TEST_P(BadScene, GivesAClearError) {
  const BadCase& c = GetParam();
  try {
    content::parseScene(c.json, ".");
    // Reached only if parseScene returned without throwing, which means the bad scene was
    // accepted.
    ADD_FAILURE() << c.name << ": accepted";
  } catch (const content::PackError& e) {
    // Looks for a fragment and not the whole message, so the wording around it can change without
    // breaking the case.
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << c.name << ": not a PackError: " << e.what();
  }
}

// Wraps the body as the symbol main by joining adjacent string literals, so the argument must be a
// literal itself. A body of {"frames": 0} gives {"symbols": {"main": {"frames": 0}}}.
#define MAIN(body) R"({"symbols": {"main": )" body "}}"

// The large numbers check that ranges are tested before narrowing: 4294967298 is 2^32 + 2 and
// would wrap to 2 in 32 bits, a valid frame of 3. The cycle message starts at the repeated symbol
// and not at the root, hence a > b > a although main leads there.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScene,
    testing::Values(
        BadCase{"not json", "{\"symbols\": ", "not valid JSON"},
        BadCase{"not an object", "[1]", "the top level is an array, not an object"},
        BadCase{"no symbols", R"({"fps": 24})", "'symbols' is missing"},
        BadCase{"symbols a number", R"({"symbols": 5})", "'symbols' is a number, not an object"},
        BadCase{"shape a list", MAIN(R"({"placements": [{"shape": []}]})"), "'shape' is an array, not an object"},
        BadCase{"places itself", MAIN(R"({"placements": [{"name": "me", "symbol": "main"}]})"),
                "symbol main: it places itself (main > main)"},
        BadCase{"places itself further down",
                R"({"symbols": {"main": {"placements": [{"symbol": "a"}]}, "a": {"placements": [{"symbol": "b"}]},
                    "b": {"placements": [{"symbol": "a"}]}}})",
                "it places itself (a > b > a)"},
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
        BadCase{"placements not a list", MAIN(R"({"placements": {}})"), "'placements' is an object, not a list"}));

// Symbols that place others many times over, level by level: `levels` symbols deep, each placing
// the one below `fan` times.
std::string fanned(int levels, int fan) {
  std::string out = R"({"root": "s0", "symbols": {)";
  for (int i = 0; i < levels; ++i) {
    out += "\"s" + std::to_string(i) + "\": {\"placements\": [";
    // The last level places nothing, which ends the chain. With two levels and a fan of 2, s0
    // places s1 twice and s1 has an empty list.
    for (int k = 0; i + 1 < levels && k < fan; ++k)
      out += std::string(k ? "," : "") + "{\"symbol\": \"s" + std::to_string(i + 1) + "\"}";
    out += i + 1 < levels ? "]}," : "]}";
  }
  return out + "}}";
}

TEST(Pack, NestingIsBoundedBeforeAnythingIsMade) {
  struct Case {
    // Objects multiply by the fan at each level: 5 levels of 10 make 1 + 10 + 100 + 1000 + 10000 =
    // 11,111, under the limit. Twelve levels reach 10^11 on the last one alone, so the count has
    // to be worked out from the symbols without creating the objects. The expected text spells out
    // 32, so changing MAX_NESTING means changing it too.
    int levels, fan;
    const char* says;  // empty: accepted
  } cases[] = {
      {content::MAX_NESTING, 1, ""},
      {content::MAX_NESTING + 1, 1, "symbols nest more than 32 deep (s0 > s1 >"},
      {5, 10, ""},                                       // 11,111 objects
      {12, 10, "it makes more than 200000 objects"},    // 10^11
  };
  for (const auto& c : cases) {
    std::string scene = fanned(c.levels, c.fan);
    if (!*c.says) {
      EXPECT_NO_THROW(content::parseScene(scene, ".")) << c.levels << "x" << c.fan;
      continue;
    }
    try {
      content::parseScene(scene, ".");
      ADD_FAILURE() << c.levels << "x" << c.fan << ": accepted";
    } catch (const content::PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(Pack, ASceneThatIsNoFileOrNestsTooDeeplyNamesTheFile) {
  auto dir = std::filesystem::temp_directory_path() / ("dravilo-scene-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // loadPack gets the parent folder and looks for scene.json inside it, so a folder of that name
  // stands where the file should be.
  std::filesystem::create_directories(dir / "scene.json");  // a folder
  struct Case {
    // Run just before its load. The order of the cases matters: the first uses the folder made
    // above, and the second replaces it with a file.
    std::function<void()> make;
    const char* says;
  } cases[] = {
      {[] {}, "it is a folder"},
      {[&] {
         // The folder has to go first, or opening a file of the same name for writing would fail.
         std::filesystem::remove_all(dir / "scene.json");
         // 100,000 open brackets are far past the 64 levels allowed, and deep enough to strain the
         // stack of a parser that recursed without a limit.
         std::ofstream(dir / "scene.json") << "{\"symbols\": " << std::string(100000, '[') << std::string(100000, ']')
                                           << "}";
       },
       "nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    c.make();
    try {
      content::loadPack(dir.string());
      ADD_FAILURE() << c.says << ": accepted";
    } catch (const content::PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      // The reason alone isn't enough; the message must also name the file.
      EXPECT_NE(std::string(e.what()).find("scene.json"), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(Pack, AMissingFolderSaysWhere) {
  try {
    content::loadPack("/nonexistent/pack");
    // Fails the test if loadPack returns, since a missing folder must not pass for an empty scene.
    FAIL();
  } catch (const content::PackError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/pack"), std::string::npos);
  }
}

}  // namespace
