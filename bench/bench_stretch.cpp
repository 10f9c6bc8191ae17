// Slowed speech: the stretcher's CPU per second of speech (espeak-ng's Hindi voice, as the pack
// has it, 22,050 Hz mono), and a segment tap on the headless backend at 1× and at 0.5×.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/session.h"
#include "runtime/stretch.h"

namespace {

namespace fs = std::filesystem;

// A few seconds of speech from espeak-ng as 16-bit mono samples; empty when it cannot be made.
const std::vector<int16_t>& speech() {
  static std::vector<int16_t> samples = [] {
    std::vector<int16_t> out;
    fs::path wav = fs::temp_directory_path() / ("dravilo-bench-speech-" + std::to_string(::getpid()) + ".wav");
    std::string cmd = "espeak-ng -v hi -s 120 -w '" + wav.string() +
                      "' 'अलिफ़ ज़बर अ, बा ज़बर ब, ता ज़बर त, सा ज़बर स, जीम ज़बर ज' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream f(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    fs::remove(wav);
    // The samples follow the "data" chunk's header.
    for (size_t i = 12; i + 8 <= bytes.size();) {
      uint32_t size = 0;
      std::memcpy(&size, &bytes[i + 4], 4);
      if (std::memcmp(&bytes[i], "data", 4) == 0) {
        size = std::min<uint32_t>(size, static_cast<uint32_t>(bytes.size() - i - 8));
        out.resize(size / 2);
        std::memcpy(out.data(), &bytes[i + 8], out.size() * 2);
        break;
      }
      i += 8 + size;
    }
    return out;
  }();
  return samples;
}

void BM_Stretch(benchmark::State& st) {
  const auto& in = speech();
  if (in.empty()) {
    st.SkipWithError("espeak-ng made no speech");
    return;
  }
  const double speed = st.range(0) / 1000.0;
  for (auto _ : st) benchmark::DoNotOptimize(rt::stretch(in.data(), in.size(), 1, 22050, speed).data());
  // Read per second of speech: ms_per_s_of_speech = the time shown / the seconds below.
  st.counters["speech_s"] = in.size() / 22050.0;
  st.counters["x_realtime"] = benchmark::Counter(in.size() / 22050.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Stretch)->Arg(750)->Arg(500)->Unit(benchmark::kMillisecond);

// A tap on a segment button of page 12 until its stream has started, the global stop between.
void BM_TapSegment(benchmark::State& st) {
  if (!fs::exists(std::string(PACK_DIR) + "/scene.json")) {
    st.SkipWithError("no pack at " PACK_DIR);
    return;
  }
  driver::Options o;
  o.pack = PACK_DIR;
  o.dataDir = (fs::temp_directory_path() / ("dravilo-bench-speed-" + std::to_string(::getpid()))).string();
  fs::remove_all(o.dataDir);
  driver::Session s(o);
  s.boot();
  s.command("tap mcPlay");
  s.wait(200);
  s.command("goto 12");
  s.wait(100);
  s.command(st.range(0) == 1000 ? "setting speed 1" : "setting speed 0.5");
  for (auto _ : st) {
    benchmark::DoNotOptimize(s.command("tap **/btnCon1/btn7"));
    st.PauseTiming();
    s.player().stopAllSounds();
    s.wait(50);
    st.ResumeTiming();
  }
  fs::remove_all(o.dataDir);
}
BENCHMARK(BM_TapSegment)->Arg(1000)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
