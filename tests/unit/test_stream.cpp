// Sound streams laid along a timeline: where they start, what stops them, and a playhead that
// follows the audio clock.
#include <gtest/gtest.h>

#include "fixture.h"
#include "runtime/sound.h"

namespace {

using fx::kMs;
using fx::Rig;

// A 240-frame track (10 s at 24 fps) whose stream is a 10 s sound; it holds on frame 1.
const char* kTrack = R"({
  "sounds": {"trk": {"file": "audio/trk.ogg", "ms": 10000}, "blip": {"file": "audio/blip.ogg", "ms": 300}},
  "symbols": {
    "main": {"placements": [{"name": "snd", "symbol": "track"}]},
    "track": {"frames": 240, "stream": "trk", "labels": {"seg2": 25, "seg3": 61}, "actions": {"1": "stop"}}
  }
})";

struct Track : Rig {
  Track() : Rig(kTrack, {"track"}) {}
  rt::Clip& snd() { return clip("snd"); }
  std::vector<headless::RecordingAudio::Playing> streams() const {
    std::vector<headless::RecordingAudio::Playing> out;
    for (auto& p : audio.audible())
      if (p.stream) out.push_back(p);
    return out;
  }
};

double offsetOf(int frame) { return (frame - 1) * 1000.0 / 24; }

struct StartCase {
  const char* name;
  std::function<void(rt::Clip&)> start;
  int frame;
};

class StreamStart : public testing::TestWithParam<StartCase> {};

// Playing from frame f starts the stream (f − 1) / fps into its sound, at once.
TEST_P(StreamStart, AtTheFramesOffset) {
  const StartCase& c = GetParam();
  Track r;
  r.advanceTo(500 * kMs);
  c.start(r.snd());
  ASSERT_EQ(r.audio.starts().size(), 1u) << c.name;
  auto s = r.audio.starts().back();
  EXPECT_EQ(s.name, "trk");
  EXPECT_TRUE(s.stream);
  EXPECT_DOUBLE_EQ(s.atMs, 500);
  EXPECT_DOUBLE_EQ(s.offsetMs, offsetOf(c.frame)) << c.name;
  EXPECT_EQ(r.snd().currentFrame(), c.frame);
  EXPECT_TRUE(r.snd().streamSounding());
  ASSERT_EQ(r.streams().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamStart,
    testing::Values(StartCase{"play on frame 1", [](rt::Clip& c) { c.play(); }, 1},
                    StartCase{"gotoAndPlay 2", [](rt::Clip& c) { c.gotoAndPlay(2); }, 2},
                    StartCase{"gotoAndPlay 13", [](rt::Clip& c) { c.gotoAndPlay(13); }, 13},
                    StartCase{"gotoAndPlay label", [](rt::Clip& c) { c.gotoAndPlay("seg3"); }, 61},
                    StartCase{"gotoAndPlay last", [](rt::Clip& c) { c.gotoAndPlay(240); }, 240},
                    StartCase{"gotoAndStop then play",
                              [](rt::Clip& c) {
                                c.gotoAndStop("seg2");
                                c.play();
                              },
                              25}));

struct HoldCase {
  const char* name;
  std::function<void(rt::Clip&)> hold;
};

class StreamHold : public testing::TestWithParam<HoldCase> {};

TEST_P(StreamHold, StopsTheStream) {
  Track r;
  r.snd().gotoAndPlay(10);
  r.ticks(3);
  ASSERT_EQ(r.streams().size(), 1u);
  GetParam().hold(r.snd());
  EXPECT_TRUE(r.streams().empty()) << GetParam().name;
  EXPECT_FALSE(r.snd().streamSounding());
  int frame = r.snd().currentFrame();
  r.ticks(5);
  EXPECT_EQ(r.snd().currentFrame(), frame);
  EXPECT_TRUE(r.streams().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamHold,
                         testing::Values(HoldCase{"stop", [](rt::Clip& c) { c.stop(); }},
                                         HoldCase{"gotoAndStop elsewhere", [](rt::Clip& c) { c.gotoAndStop(100); }},
                                         HoldCase{"gotoAndStop here",
                                                  [](rt::Clip& c) { c.gotoAndStop(c.currentFrame()); }},
                                         HoldCase{"gotoAndStop label", [](rt::Clip& c) { c.gotoAndStop("seg3"); }}));

struct RestartCase {
  const char* name;
  std::function<void(rt::Clip&)> restart;
};

class GlobalStop : public testing::TestWithParam<RestartCase> {};

// The global stop silences the stream; the clip plays on, silent, until it is started again.
TEST_P(GlobalStop, SilencesStreamsUntilTheClipIsStartedAgain) {
  Track r;
  r.snd().gotoAndPlay(10);
  r.ticks(4);
  EXPECT_EQ(r.snd().currentFrame(), 14);
  r.player->stopAllSounds();
  EXPECT_TRUE(r.audio.audible().empty());
  r.ticks(10);
  EXPECT_EQ(r.snd().currentFrame(), 24);
  EXPECT_TRUE(r.snd().isPlaying());
  EXPECT_TRUE(r.audio.audible().empty());
  EXPECT_EQ(r.audio.starts().size(), 1u);
  GetParam().restart(r.snd());
  ASSERT_EQ(r.streams().size(), 1u) << GetParam().name;
  EXPECT_DOUBLE_EQ(r.audio.starts().back().offsetMs, offsetOf(r.snd().currentFrame()));
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobalStop,
                         testing::Values(RestartCase{"stop then play",
                                                     [](rt::Clip& c) {
                                                       c.stop();
                                                       c.play();
                                                     }},
                                         RestartCase{"gotoAndPlay elsewhere", [](rt::Clip& c) { c.gotoAndPlay(50); }},
                                         RestartCase{"gotoAndPlay here",
                                                     [](rt::Clip& c) { c.gotoAndPlay(c.currentFrame()); }}));

TEST(Stream, GlobalStopSilencesSingleSoundsToo) {
  Track r;
  rt::Sound blip("blip");
  auto ch = blip.play(&r.audio);
  ASSERT_TRUE(ch);
  EXPECT_TRUE(ch->playing());
  r.player->stopAllSounds();
  EXPECT_FALSE(ch->playing());
  EXPECT_EQ(r.audio.globalStops(), 1);
}

TEST(Stream, AClipThatLeavesTheTreeStopsItsStream) {
  Track r;
  r.snd().gotoAndPlay(2);
  auto keep = r.snd().self();
  r.root().removeChild(keep.get());
  EXPECT_TRUE(r.audio.audible().empty());
  r.ticks(3);
  EXPECT_TRUE(r.audio.audible().empty());
}

TEST(Stream, AClipRemovedWithItsParentStopsItsStream) {
  Track r;
  r.snd().gotoAndPlay(2);
  auto root = r.root().self();
  r.stage().removeChild(root.get());
  EXPECT_TRUE(r.audio.audible().empty());
}

// The playhead of a sounding clip shows the frame the audio has reached.
TEST(Stream, ThePlayheadFollowsTheAudioClock) {
  Track r;
  r.snd().play();
  for (int64_t ms : {10, 41, 42, 500, 1000, 2501, 9999}) {
    r.advanceTo(ms * kMs);
    EXPECT_EQ(r.snd().currentFrame(), 1 + ms * 24 / 1000) << "at " << ms << " ms";
  }
}

// Where the device keeps a clock of its own, the playhead follows that clock, not the
// player's: a device 10 % slow holds the frames back, one 10 % fast moves them on, and a new
// pass after a wrap is followed from its own start.
TEST(Stream, ThePlayheadFollowsTheDevicesOwnClock) {
  for (double rate : {0.9, 1.1}) {
    Track r;
    r.audio.setDeviceClockRate(rate);
    r.snd().play();
    for (int64_t ms : {500, 1000, 4000, 8000}) {
      r.advanceTo(ms * kMs);
      int want = 1 + static_cast<int>(ms * rate * 24 / 1000);
      EXPECT_NEAR(r.snd().currentFrame(), want, 1) << "rate " << rate << " at " << ms << " ms";
    }
  }
  Rig w(R"({"sounds": {"loop": {"file": "audio/loop.ogg", "ms": 1000}},
            "symbols": {"main": {"placements": [{"name": "l", "symbol": "loop"}]},
                        "loop": {"frames": 24, "stream": "loop"}}})");
  w.audio.setDeviceClockRate(1.0);
  auto& l = w.clip("l");
  w.advanceTo(1500 * kMs);
  EXPECT_EQ(w.audio.starts().size(), 2u);
  EXPECT_NEAR(l.currentFrame(), 1 + 12, 1);
}

// When the clock jumps (a device that slept, the player skipping frames), a sounding clip still
// enters every frame in turn: no frame script is skipped or run twice.
TEST(Stream, NoFrameScriptIsSkippedWhenTheClockJumps) {
  Track r;
  r.player->setMaxCatchUp(std::chrono::milliseconds(100));
  r.snd().gotoAndPlay("seg2");
  fx::trace().clear();
  r.advanceTo(2000 * kMs);
  std::vector<std::string> want;
  for (int f = 26; f <= 25 + 48; ++f) want.push_back("snd@" + std::to_string(f));
  EXPECT_EQ(fx::trace(), want);
  EXPECT_EQ(r.snd().currentFrame(), 25 + 48);
  // and on from there, frame by frame
  fx::trace().clear();
  r.advanceTo(2000 * kMs + fx::tickUs(1) + 1);
  EXPECT_EQ(fx::join(fx::trace()), "snd@74");
}

// A segment's end frame holds the playhead even when the clock jumps far past it.
TEST(Stream, AJumpStopsOnTheFrameWhoseScriptStops) {
  Track r;
  r.player->setMaxCatchUp(std::chrono::milliseconds(100));
  fx::onFrame() = [](fx::Probe& p, int f) {
    if (f == 40) p.stop();
  };
  r.snd().gotoAndPlay(30);
  fx::trace().clear();
  r.advanceTo(3000 * kMs);
  EXPECT_EQ(r.snd().currentFrame(), 40);
  EXPECT_FALSE(r.snd().isPlaying());
  EXPECT_EQ(fx::trace().size(), 10u);
  EXPECT_EQ(fx::trace().back(), "snd@40");
  EXPECT_TRUE(r.audio.audible().empty());
}

// Started between two ticks, the playhead still shows the frame the audio is in at every tick
// (to within the player's millisecond of lead) and enters each frame exactly once.
TEST(Stream, APlayheadStartedBetweenTicksEntersEveryFrameOnce) {
  Track r;
  const int64_t start = 1'234'567;
  r.advanceTo(start);
  r.snd().gotoAndPlay(2);
  fx::trace().clear();
  int want = 3;
  for (int n = 0; n < 24 * 6; ++n) {
    r.ticks(1);
    int64_t t = r.nowUs() - start;
    int shown = r.snd().currentFrame();
    EXPECT_GE(shown, 2 + t * 24 / 1'000'000) << "at " << t << " us";
    EXPECT_LE(shown, 2 + (t + 1000) * 24 / 1'000'000) << "at " << t << " us";
    for (; want <= shown; ++want) {
      ASSERT_FALSE(fx::trace().empty());
      EXPECT_EQ(fx::trace().front(), "snd@" + std::to_string(want));
      fx::trace().erase(fx::trace().begin());
    }
    EXPECT_TRUE(fx::trace().empty()) << "a frame entered twice at " << t << " us";
  }
}

// A sounding clip that wraps starts its stream again from the top; a silenced one stays silent.
TEST(Stream, WrappingRestartsASoundingStreamOnly) {
  Rig r(R"({"sounds": {"loop": {"file": "audio/loop.ogg", "ms": 1000}},
            "symbols": {"main": {"placements": [{"name": "l", "symbol": "loop"}]},
                        "loop": {"frames": 6, "stream": "loop", "actions": {"1": "stop"}}}})");
  auto& l = r.clip("l");
  l.gotoAndPlay(4);
  r.ticks(3);  // 5, 6, 1
  EXPECT_EQ(l.currentFrame(), 1);
  ASSERT_EQ(r.audio.starts().size(), 2u);
  EXPECT_DOUBLE_EQ(r.audio.starts()[0].offsetMs, offsetOf(4));
  EXPECT_DOUBLE_EQ(r.audio.starts()[1].offsetMs, 0);
  EXPECT_DOUBLE_EQ(r.audio.starts()[1].atMs, fx::tickUs(3) / 1000.0);
  r.player->stopAllSounds();
  r.ticks(6);  // round once more, silent
  EXPECT_EQ(l.currentFrame(), 1);
  EXPECT_EQ(r.audio.starts().size(), 2u);
  EXPECT_TRUE(r.audio.audible().empty());
}

TEST(Stream, WithoutAStreamSkippedFramesAreSkipped) {
  Rig r(R"({"symbols": {"main": {"frames": 500}}})", {"main"});
  r.player->setMaxCatchUp(std::chrono::milliseconds(100));
  fx::trace().clear();
  r.advanceTo(2000 * kMs);
  EXPECT_LE(fx::trace().size(), 1u);
}

}  // namespace

namespace {

// An audio backend whose starts take time on the clock, as a first start that decodes (or slows)
// its sound does on a device.
class SlowToStart : public headless::RecordingAudio {
 public:
  SlowToStart(rt::ManualClock& c, rt::Micros took) : headless::RecordingAudio(c), clock_(c), took_(took) {}
  std::optional<platform::ChannelId> play(const std::string& name, double offsetMs, bool stream) override {
    clock_.advance(took_);
    return headless::RecordingAudio::play(name, offsetMs, stream);
  }

 private:
  rt::ManualClock& clock_;
  rt::Micros took_;
};

}  // namespace

// The playhead follows the sound from when it began: a start that took half a second shows no
// frame of the track until the sound is there.
TEST(StreamClock, AStartThatTookTimeIsFollowedFromWhenItBegan) {
  rt::ManualClock clock;
  SlowToStart audio(clock, std::chrono::milliseconds(500));
  auto lib = content::parseScene(kTrack, ".");
  audio.setLengths({{"trk", 10000}, {"blip", 300}});
  rt::Platform pf;
  pf.audio = &audio;
  auto player = std::make_unique<rt::Player>(clock, pf, lib);
  player->boot();
  auto* snd = dynamic_cast<rt::Clip*>(dynamic_cast<rt::Container*>(player->root())->childByName("snd"));
  ASSERT_NE(snd, nullptr);
  snd->play();
  ASSERT_TRUE(snd->followingStream());
  // The sound began 500 ms after the call; 20 ms after that the playhead is still on frame 1.
  player->advanceTo(rt::atMicros(520'000));
  EXPECT_EQ(snd->currentFrame(), 1);
  // A second on from the sound's start: 24 frames further.
  clock.set(rt::atMicros(1'500'000));
  player->advanceTo(rt::atMicros(1'500'000));
  EXPECT_EQ(snd->currentFrame(), 25);
  player.reset();
}
