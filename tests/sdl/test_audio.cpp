// The mixer backend on SDL's dummy audio driver: decoded sounds kept within their budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/files.h"

#include "platform/sdl/audio.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a tone, at the mixer's rate: decoded, it takes 2 bytes a sample.
void writeTone(const fs::path& p, int ms) {
  const int rate = sdl::MixerAudio::kRate;
  const uint32_t n = static_cast<uint32_t>(rate) * ms / 1000, data = n * 2;
  std::ofstream f(p, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + data);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(data);
  for (uint32_t i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.06))));
}

class MixerBudget : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = fs::temp_directory_path() / ("dravilo-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (int i = 0; i < 5; ++i) {
      auto p = dir_ / ("s" + std::to_string(i) + ".wav");
      writeTone(p, 1000);
      sounds_["s" + std::to_string(i)] = {p.string(), 1000};
    }
  }
  void TearDown() override {
    fs::remove_all(dir_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  fs::path dir_;
  std::map<std::string, sdl::MixerAudio::Sound> sounds_;
  static constexpr size_t kSecond = sdl::MixerAudio::kRate * 2;
};

TEST_F(MixerBudget, DecodedSoundsStayWithinTheBudgetAndComeBackWhenStartedAgain) {
  sdl::MixerAudio a(sounds_, true, 256, 2 * kSecond + kSecond / 2);
  if (!a.deviceOpen()) GTEST_SKIP() << "no dummy audio driver";
  for (int i = 0; i < 5; ++i) {
    auto ch = a.play("s" + std::to_string(i), 0, false);
    ASSERT_TRUE(ch);
    a.stop(*ch);
  }
  EXPECT_LE(a.decodedBytes(), 2 * kSecond + kSecond / 2) << "the oldest were dropped";
  EXPECT_GE(a.decodedBytes(), 2 * kSecond) << "the newest are kept";
  // A dropped sound is decoded again when it starts, and sounds.
  auto again = a.play("s0", 0, false);
  ASSERT_TRUE(again);
  EXPECT_TRUE(a.isPlaying(*again));
  EXPECT_EQ(a.lengthMs("s0"), 1000);
}

TEST_F(MixerBudget, ASoundingSoundIsNeverDropped) {
  sdl::MixerAudio a(sounds_, true, 256, kSecond);
  if (!a.deviceOpen()) GTEST_SKIP() << "no dummy audio driver";
  // Started at an offset: the channel plays from inside the decoded samples.
  auto first = a.play("s0", 500, true);
  auto second = a.play("s1", 0, false);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(a.isPlaying(*first) && a.isPlaying(*second)) << "both kept while sounding, over the budget";
  EXPECT_EQ(a.decodedBytes(), 2 * kSecond);
  a.stopAll();
  auto third = a.play("s2", 0, false);
  ASSERT_TRUE(third);
  EXPECT_EQ(a.decodedBytes(), kSecond) << "once silent, the others go";
}

TEST_F(MixerBudget, SlowedSoundsAreMadeAheadOnceAndHeldInTheBudget) {
  sdl::MixerAudio a(sounds_, true, 256, 4 * kSecond);
  if (!a.deviceOpen()) GTEST_SKIP() << "no dummy audio driver";
  a.prepare("s0");  // a page with this stream is made
  a.setSpeed(0.5);  // then the learner slows the speech: the worker slows what was prepared
  for (int i = 0; i < 500 && !a.ready("s0"); ++i) SDL_Delay(10);
  ASSERT_TRUE(a.ready("s0"));
  const size_t held = a.decodedBytes();
  EXPECT_GE(held, 3 * kSecond) << "the sound and its slowed copy, twice as long";
  EXPECT_LE(held, 4 * kSecond);
  // A start needs nothing more; at an offset in the sound's own time it still plays.
  auto ch = a.play("s0", 900, true);
  ASSERT_TRUE(ch);
  EXPECT_TRUE(a.isPlaying(*ch));
  EXPECT_EQ(a.decodedBytes(), held);
  EXPECT_EQ(a.lengthMs("s0"), 1000) << "lengths stay in the sound's own time";
  // Past the end in the sound's time is past the end of the slowed copy too.
  EXPECT_FALSE(a.play("s0", 1000, true));
  a.stopAll();
  // Slowed copies count in the budget like decoded sounds: the oldest go.
  for (int i = 1; i < 5; ++i) {
    auto c = a.play("s" + std::to_string(i), 0, false);
    ASSERT_TRUE(c);
    a.stop(*c);
  }
  EXPECT_LE(a.decodedBytes(), 4 * kSecond);
}

// A sound's file that is no sound file: a FIFO would hold the decoder for ever, a device would
// be read without end. Each start gives no channel at once, and one line names the file.
TEST_F(MixerBudget, ASoundFileThatCannotBeReadIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo.ogg").c_str(), 0600), 0);
  {
    std::ofstream f(dir_ / "huge.ogg", std::ios::binary);
    f << "OggS";
  }
  fs::resize_file(dir_ / "huge.ogg", platform::MAX_SOUND_BYTES + 1);
  sounds_["fifo"] = {(dir_ / "fifo.ogg").string(), 1000};
  sounds_["zero"] = {"/dev/zero", 1000};
  sounds_["huge"] = {(dir_ / "huge.ogg").string(), 1000};
  sdl::MixerAudio a(sounds_, true, 256, 4 * kSecond);
  if (!a.deviceOpen()) GTEST_SKIP() << "no dummy audio driver";
  for (const char* name : {"fifo", "zero", "huge"}) {
    SCOPED_TRACE(name);
    testing::internal::CaptureStderr();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(a.play(name, 0, false));
    EXPECT_FALSE(a.play(name, 0, false));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("cannot play the sound ") + name), std::string::npos) << said;
    EXPECT_EQ(said.find("dravilo:"), said.rfind("dravilo:")) << "once: " << said;
  }
  EXPECT_EQ(a.decodedBytes(), 0u);
  EXPECT_TRUE(a.play("s0", 0, false)) << "the others play on";
}

}  // namespace
