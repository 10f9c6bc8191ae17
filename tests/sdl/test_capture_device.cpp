// The capture device is opened off the app's thread: an open that takes for ever (SDL's disk
// driver reading from a FIFO that nobody writes) holds neither a start, nor a stop, nor the end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <SDL.h>

#include "platform/sdl/capture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class CaptureDevice : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dravilo-capture-dev-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unsetenv("SDL_DISKAUDIOFILEIN");
    fs::remove_all(dir);
  }
  bool audio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }
  fs::path dir;
};

TEST_F(CaptureDevice, AnOpenThatHangsHoldsNeitherStartStopNorTheEnd) {
  const fs::path fifo = dir / "in.raw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  setenv("SDL_DISKAUDIOFILEIN", fifo.c_str(), 1);
  if (!audio()) GTEST_SKIP() << "no disk audio driver: " << SDL_GetError();
  bool refused = false;
  {
    sdl::SdlCapture c;
    auto t0 = Clock::now();
    c.start([&](platform::CaptureRefusal) { refused = true; });
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(200)) << "start returns while the device opens";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.poll();
    EXPECT_FALSE(c.deviceOpen());
    t0 = Clock::now();
    EXPECT_TRUE(c.stop(1000).samples.empty());
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(200)) << "stop returns too";
    c.start(nullptr);  // a second recording while the first open still hangs
    t0 = Clock::now();
    c.stop(1000);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(200));
    t0 = Clock::now();
  }
  EXPECT_FALSE(refused);
  // The open that hung ends once someone writes; the device it gives is closed, unwanted.
  int w = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(w, 0);
  ::close(w);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST_F(CaptureDevice, ADeviceThatCannotBeOpenedIsARefusalOnTheCallersThread) {
  setenv("SDL_DISKAUDIOFILEIN", (dir / "none" / "in.raw").c_str(), 1);
  if (!audio()) GTEST_SKIP() << "no disk audio driver: " << SDL_GetError();
  sdl::SdlCapture c;
  int refusals = 0;
  const auto self = std::this_thread::get_id();
  c.start([&](platform::CaptureRefusal why) {
    EXPECT_EQ(why, platform::CaptureRefusal::NoDevice);
    EXPECT_EQ(std::this_thread::get_id(), self);
    ++refusals;
  });
  for (int i = 0; i < 200 && refusals == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    c.poll();
  }
  EXPECT_EQ(refusals, 1);
  c.poll();
  EXPECT_EQ(refusals, 1) << "once";
  EXPECT_TRUE(c.stop(1000).samples.empty());
}

}  // namespace
