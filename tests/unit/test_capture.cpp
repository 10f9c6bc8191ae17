// WAV files as the microphone's source, and the capture that plays one for as long as it is held.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/capture_file.h"

namespace {

// Tests WAV parsing on byte strings built in memory, the refusal of paths that hold no usable
// recording, and a capture that hands out its source by elapsed time. put16 and put32 write
// numbers low byte first, and wav() joins them into a header and constant samples; the tests then
// cut or retag those bytes to reach the edge cases. The capture test moves its own clock, so it
// does not wait in real time.
void put16(std::string& b, int v) {
  b += static_cast<char>(v & 0xff);
  b += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A RIFF WAVE file of `frames` frames whose every sample of channel c is `value(c)`.
std::string wav(int channels, int rate, int bits, int frames, int format = 1, bool extraChunk = false) {
  std::string data;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      // The left sample is 1000 and the right 3000, so a mono mix gives 2000. 8-bit WAV samples
      // are unsigned around 128: 136 means 8, which the test expects as 8 * 256 = 2048.
      if (bits == 16)
        put16(data, c == 0 ? 1000 : 3000);
      else
        data += static_cast<char>(c == 0 ? 128 + 8 : 128 + 24);
    }
  std::string b = "RIFF";
  // The RIFF size stays 0, so the files that must parse also show that the parser does not depend
  // on it.
  put32(b, 0);
  b += "WAVE";
  if (extraChunk) {
    b += "LIST";
    // The size leaves out the pad byte: 4 bytes follow a size of 3, and a reader that steps by 3
    // misses the fmt chunk.
    put32(b, 3);
    b += "abc";
    b += '\0';  // odd chunks are padded
  }
  b += "fmt ";
  put32(b, 16);
  put16(b, format);
  put16(b, channels);
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
  put16(b, channels * bits / 8);
  put16(b, bits);
  b += "data";
  put32(b, static_cast<uint32_t>(data.size()));
  return b + data;
}

TEST(Capture, WavFilesAreReadAsMono) {
  // The truncated case keeps the 44 header bytes, 50 whole samples and one odd byte; the chunk
  // still claims 200 bytes, and the half sample is dropped.
  struct Case {
    const char* what;
    std::string bytes;
    size_t samples;
    int first;
  } cases[] = {
      {"mono 16-bit", wav(1, 16000, 16, 160), 160, 1000},
      {"stereo mixed down", wav(2, 16000, 16, 160), 160, 2000},
      {"8-bit", wav(1, 8000, 8, 80), 80, 8 * 256},
      {"a chunk before fmt, padded", wav(1, 16000, 16, 16, 1, true), 16, 1000},
      {"a truncated data chunk keeps what is there", wav(1, 16000, 16, 100).substr(0, 44 + 50 * 2 + 1), 50, 1000},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    auto p = platform::parseWav(c.bytes, &why);
    ASSERT_TRUE(p) << why;
    EXPECT_EQ(p->samples.size(), c.samples);
    EXPECT_EQ(p->samples[0], c.first);
  }
}

TEST(Capture, OtherFilesAreRefusedWithAReason) {
  // The 36 bytes of the last case are 12 of RIFF header and 24 of fmt chunk, so the data chunk is
  // missing altogether.
  struct Case {
    std::string bytes, reason;
  } cases[] = {
      {"", "RIFF"},
      {"RIFF\0\0\0\0WAVX", "RIFF"},
      {wav(1, 16000, 16, 10, 3), "not PCM"},
      {wav(1, 16000, 24, 10), "unsupported"},
      {wav(1, 16000, 16, 10).substr(0, 36), "no data"},
  };
  for (auto& c : cases) {
    std::string why;
    EXPECT_FALSE(platform::parseWav(c.bytes, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

// What a hostile machine gives as the microphone's file: each is refused at once, with a reason
// that names it, and nothing is read past the limit (a device would be read forever).
TEST(Capture, FilesThatAreNoRecordingAreRefusedAtOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("dravilo-capture-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    const char* what;
    std::function<fs::path()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"/dev/zero", [] { return fs::path("/dev/zero"); }, "character device"},
      {"/dev/urandom", [] { return fs::path("/dev/urandom"); }, "character device"},
      {"a FIFO",
       [&] {
         // Opening a FIFO for reading normally blocks until a writer comes, and here none does.
         auto f = dir / "fifo.wav";
         ::mkfifo(f.c_str(), 0600);
         return f;
       },
       "FIFO"},
      {"a folder",
       [&] {
         auto f = dir / "folder.wav";
         fs::create_directories(f);
         return f;
       },
       "folder"},
      {"a WAV of 1.2 GB",
       [&] {
         auto f = dir / "huge.wav";
         std::ofstream(f, std::ios::binary) << wav(1, 16000, 16, 10);
         // The file starts with a valid 10-sample WAV, so its size is the only ground for refusal.
         fs::resize_file(f, uintmax_t{1200} << 20);  // sparse: no disk taken
         return f;
       },
       "more than"},
      {"missing", [&] { return dir / "none.wav"; }, "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path f = c.make();
    // Taken after make(), so only readWav is timed.
    auto t0 = std::chrono::steady_clock::now();
    std::string why;
    EXPECT_FALSE(platform::readWav(f.string(), &why));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_NE(why.find(f.string()), std::string::npos) << why;
  }
  fs::remove_all(dir);
}

TEST(Capture, AFileCaptureGivesTheHeldTimeOfItsSource) {
  rt::Instant now{};
  platform::Pcm src{std::vector<int16_t>(16000, 500), 16000};  // one second
  platform::FileCapture cap(src, [&] { return now; });
  bool refused = false;
  cap.start([&](platform::CaptureRefusal) { refused = true; });
  now += std::chrono::milliseconds(250);
  // 250 ms at 16000 samples a second is 4000 samples.
  EXPECT_EQ(cap.stop(10000).samples.size(), 4000u);
  cap.start(nullptr);
  now += std::chrono::milliseconds(5000);
  // The full second comes back although 250 ms were taken before, so start() does not go on from
  // where the last stop() left off.
  EXPECT_EQ(cap.stop(10000).ms(), 1000) << "no more than the source holds";
  cap.start(nullptr);
  now += std::chrono::milliseconds(800);
  EXPECT_EQ(cap.stop(300).ms(), 300) << "no more than the caller keeps";
  EXPECT_TRUE(cap.stop(10000).samples.empty()) << "a stop without a start gives nothing";
  EXPECT_FALSE(refused);
  cap.refuseWith(platform::CaptureRefusal::Denied);
  std::optional<platform::CaptureRefusal> why;
  cap.start([&](platform::CaptureRefusal r) { why = r; });
  // The refusal arrives during start() itself, before any stop().
  EXPECT_EQ(why, platform::CaptureRefusal::Denied);
  EXPECT_TRUE(cap.stop(10000).samples.empty());
}

}  // namespace
