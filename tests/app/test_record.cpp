// Record and compare on the real pack: holding the microphone control records the learner
// (here from a WAV fixture, on the virtual clock); the release plays the model item, then the
// recording, and opens the panel with both waveforms.
#include <algorithm>
#include <fstream>
#include <optional>

#include "harness.h"
#include "lessons/recorder.h"
#include "platform/capture_file.h"

namespace {

const std::string kFixture = std::string(FIXTURE_DIR) + "/voice.wav";
constexpr double kMicX = 315, kMicY = 1274;
constexpr int kPage = 12;  // a lesson page of one chart, its items on the track mcSound1

struct Rec : harness::App {
  Rec() {
    session().capture().setSource(platform::readWav(kFixture));
    enterBook();
    wait(1500);
    gotoPage(kPage);
    wait(300);
  }
  void hold(double ms) {
    run("down " + std::to_string(kMicX) + " " + std::to_string(kMicY));
    wait(ms);
    run("up " + std::to_string(kMicX) + " " + std::to_string(kMicY));
  }
  nlohmann::json recording() { return state()["recording"]; }
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    nlohmann::json st = state();
    for (auto& s : st["sounds"]) out.push_back(s["name"].get<std::string>());
    return out;
  }
  std::string hint() {
    auto* t = find<rt::TextField>("**/" + lessons::MIC_HINT_NAME + "/txtHint");
    return t && t->onStage() ? t->text : "";
  }
  bool panelOpen() { return find("**/" + lessons::MIC_PANEL_NAME) != nullptr; }
};

int fixtureMs() { return platform::readWav(kFixture)->ms(); }


// The held time is what is recorded, as far as the microphone gives sound (the fixture's
// length); the model sounds at once, the recording after it, and the panel shows both.
TEST(Record, HoldRecordsThenPlaysTheModelThenTheRecording) {
  REQUIRE_PACK();
  const int fixture = fixtureMs();
  ASSERT_GT(fixture, 1000);
  struct Case {
    double holdMs;
    int expectMs;
  } cases[] = {{400, 400}, {1000, 1000}, {3000, fixture}};
  for (auto c : cases) {
    SCOPED_TRACE(c.holdMs);
    Rec app;
    EXPECT_TRUE(app.must("**/" + lessons::MIC_NAME).visible);
    app.tap("**/btn1");
    app.wait(200);
    EXPECT_TRUE(app.recording().is_null());
    app.hold(c.holdMs);
    ASSERT_EQ(app.recording(), c.expectMs);
    // Holding stopped the looping segment; the model (the segment's stretch of the track's
    // stream, not the track itself) starts at once, alone.
    app.wait(50);
    EXPECT_EQ(app.sounds(), std::vector<std::string>{"SAL_SAB_SND"});
    EXPECT_TRUE(app.state()["streams"].empty());
    ASSERT_TRUE(app.panelOpen());
    for (const char* w : {"waveModel", "waveLearner"}) {
      auto* bars = app.find<rt::Container>("**/" + lessons::MIC_PANEL_NAME + "/card/" + w + "/bars");
      ASSERT_NE(bars, nullptr) << w;
    }
    EXPECT_FALSE(app.find<rt::Container>("**/waveLearner/bars")->children().empty());
    // Segment 1 runs from frame 2 to its end at frame 68: 66 frames at 24 fps, then the pause.
    app.wait(2750 - 50 + 400 + 50);
    EXPECT_EQ(app.sounds(), std::vector<std::string>{lessons::RECORDING_SOUND});
    app.wait(c.expectMs + 100);
    EXPECT_TRUE(app.sounds().empty());
    EXPECT_TRUE(app.panelOpen()) << "the panel stays until the learner closes it";
  }
}

// At the learner's speed the model sounds slowed, to its end, before the recording, which plays
// as it was made.
TEST(Record, AtHalfSpeedTheModelIsSlowedAndTheRecordingIsNot) {
  REQUIRE_PACK();
  Rec app;
  ASSERT_TRUE(app.run("setting speed 0.5").is_null());
  app.tap("**/btn1");
  app.wait(200);
  app.hold(1000);
  ASSERT_EQ(app.recording(), 1000);
  // Segment 1 lasts 2750 ms at 1x: 5500 ms at 0.5x, then the pause.
  app.wait(5400);
  EXPECT_EQ(app.sounds(), std::vector<std::string>{"SAL_SAB_SND"}) << "the slowed model still sounds";
  app.wait(100 + 400 + 50);
  EXPECT_EQ(app.sounds(), std::vector<std::string>{lessons::RECORDING_SOUND});
  app.wait(1000 + 100);
  EXPECT_TRUE(app.sounds().empty()) << "the recording lasts as long as it was held";
}

// The recording belongs to its item: another item has none of its own, the first keeps its
// last one (a new hold replaces it), and nothing of it reaches the store.
TEST(Record, OneRecordingPerItemTheLastOne) {
  REQUIRE_PACK();
  Rec app;
  app.tap("**/btn1");
  app.hold(800);
  app.key(rt::Key::Back);  // closes the panel only
  EXPECT_FALSE(app.panelOpen());
  EXPECT_EQ(app.state()["page"], kPage);
  app.tap("**/btn2");
  EXPECT_TRUE(app.recording().is_null());
  app.tap("**/btn1");
  EXPECT_EQ(app.recording(), 800);
  app.hold(500);
  EXPECT_EQ(app.recording(), 500);
  EXPECT_EQ(app.appState().recordings.count(), 1u);
  for (auto& f : std::filesystem::recursive_directory_iterator(app.dataDir()))
    EXPECT_LT(std::filesystem::file_size(f.path()), 4000u) << f.path() << " looks like a recording";
  // Another page: the model is gone with it.
  app.gotoPage(kPage + 1);
  app.wait(100);
  EXPECT_TRUE(app.recording().is_null());
}

// A tap outside the card closes the panel and silences the comparison; a tap on the card does not.
TEST(Record, TapOutsideClosesThePanel) {
  REQUIRE_PACK();
  Rec app;
  app.tap("**/btn1");
  app.hold(600);
  app.tap("**/card/txtModel");
  EXPECT_TRUE(app.panelOpen());
  app.tapAt(375, 200);
  EXPECT_FALSE(app.panelOpen());
  EXPECT_TRUE(app.sounds().empty());
  app.wait(4000);
  EXPECT_TRUE(app.sounds().empty()) << "the recording's turn went with the panel";
  EXPECT_EQ(app.recording(), 600);
}

// Holding the control without a model, without a microphone, or with the microphone refused:
// a short word in Hindi, nothing recorded, no panel, the page as it was.
TEST(Record, NothingToRecordSaysWhy) {
  REQUIRE_PACK();
  struct Case {
    const char* what;
    bool tapItem;
    bool source;
    std::optional<platform::CaptureRefusal> refusal;
    std::string hint;
  } cases[] = {
      {"no item tapped", false, true, std::nullopt, lessons::MIC_HINT_NO_ITEM},
      {"no microphone", true, false, std::nullopt, lessons::MIC_NO_DEVICE},
      {"refused", true, true, platform::CaptureRefusal::Denied, lessons::MIC_DENIED},
      {"a slip of the finger", true, true, std::nullopt, lessons::MIC_HINT_TOO_SHORT},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rec app;
    if (!c.source) app.session().capture().setSource(std::nullopt);
    app.session().capture().refuseWith(c.refusal);
    if (c.tapItem) app.tap("**/btn1");
    app.hold(c.hint == lessons::MIC_HINT_TOO_SHORT ? 60 : 800);
    app.wait(50);
    EXPECT_EQ(app.hint(), c.hint);
    EXPECT_TRUE(app.recording().is_null());
    EXPECT_FALSE(app.panelOpen());
    EXPECT_EQ(app.state()["page"], kPage);
    app.wait(3000);
    EXPECT_EQ(app.hint(), "") << "the word goes after a moment";
  }
}

// The control shows on pages with items to tap and nowhere else.
TEST(Record, TheControlShowsOnLessonPagesOnly) {
  REQUIRE_PACK();
  Rec app;
  EXPECT_TRUE(app.must("**/" + lessons::MIC_NAME).visible);
  app.gotoPage(1);  // the chapter index
  app.wait(100);
  EXPECT_FALSE(app.must("**/" + lessons::MIC_NAME).visible);
  app.gotoPage(kPage);
  app.wait(100);
  EXPECT_TRUE(app.must("**/" + lessons::MIC_NAME).visible);
}

// The driver's own hold: `--capture-file` of a file that is not a WAV acts as no microphone.
TEST(Record, AnUnreadableCaptureFileIsNoMicrophone) {
  REQUIRE_PACK();
  auto bad = std::filesystem::temp_directory_path() / "dravilo-record-not-a.wav";
  { std::ofstream(bad) << "not a wav"; }
  driver::Options o;
  o.pack = PACK_DIR;
  o.captureFile = bad.string();
  driver::Session s(o);
  s.boot();
  EXPECT_FALSE(s.capture().usable());
  EXPECT_NE(s.capture().problem().find("RIFF"), std::string::npos) << s.capture().problem();
  std::filesystem::remove(bad);
}

}  // namespace

namespace {

// Each item keeps its last recording; the longest is cut to the limit and the oldest of other
// items go when the budget is full.
TEST(Record, RecordingsKeepTheLastPerItemWithinTheBudget) {
  Recordings r;
  const int rate = 48000;
  auto secs = [&](double s) { return platform::Pcm{std::vector<int16_t>(static_cast<size_t>(s * rate), 1), rate}; };
  r.put("a", secs(2));
  r.put("a", secs(1));
  EXPECT_EQ(r.count(), 1u);
  EXPECT_EQ(r.find("a")->ms(), 1000);
  r.put("long", secs(30));
  EXPECT_EQ(r.find("long")->ms(), Recordings::kMaxMs);
  // 10 s at 48 kHz is 960 KB: the ninth such recording no longer fits beside the first ones.
  for (int i = 0; i < 9; ++i) r.put("item" + std::to_string(i), secs(10));
  EXPECT_LE(r.bytes(), Recordings::kBudgetBytes);
  EXPECT_EQ(r.find("a"), nullptr) << "the oldest went first";
  EXPECT_NE(r.find("item8"), nullptr);
}

}  // namespace
