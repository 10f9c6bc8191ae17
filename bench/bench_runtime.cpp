// The runtime's hot paths: a frame tick over a large tree, and a goto that swaps many children.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/pack.h"
#include "platform/headless/headless.h"
#include "runtime/player.h"

namespace {

// A root of 10 pages × 10 playing clips, each clip holding shapes and a text, about 2,000 objects
// in all with 200 playing clips; and a two-frame "swap" clip whose frames hold 200 different
// children each.
std::string bigScene() {
  std::string s = R"({"fps":24,"root":"root","symbols":{)";
  s += R"("leaf":{"frames":24,"placements":[)";
  for (int i = 0; i < 8; ++i) {
    if (i) s += ",";
    s += R"({"shape":{"type":"rect","w":10,"h":10,"fill":"#ff0000"},"x":)" + std::to_string(i * 12) + "}";
  }
  s += R"(,{"text":{"text":"بَ","font":"arabic","size":30}}]},)";
  s += R"("page":{"frames":1,"placements":[)";
  for (int i = 0; i < 20; ++i) {
    if (i) s += ",";
    s += R"({"name":"c)" + std::to_string(i) + R"(","symbol":"leaf","y":)" + std::to_string(i * 20) + "}";
  }
  s += "]},";
  s += R"("swap":{"frames":2,"actions":{"1":"stop","2":"stop"},"placements":[)";
  for (int i = 0; i < 400; ++i) {
    if (i) s += ",";
    int f = i < 200 ? 1 : 2;
    s += R"({"shape":{"type":"rect","w":4,"h":4},"from":)" + std::to_string(f) + R"(,"to":)" + std::to_string(f) + "}";
  }
  s += "]},";
  s += R"("root":{"frames":1,"placements":[)";
  for (int i = 0; i < 10; ++i) {
    if (i) s += ",";
    s += R"({"name":"p)" + std::to_string(i) + R"(","symbol":"page"})";
  }
  s += R"(,{"name":"swap","symbol":"swap"}]}}})";
  return s;
}

struct World {
  rt::ManualClock clock;
  headless::RecordingAudio audio{clock};
  std::unique_ptr<rt::Player> player;
  World() {
    rt::Platform p;
    p.audio = &audio;
    player = std::make_unique<rt::Player>(clock, p, content::parseScene(bigScene(), "."));
    player->boot();
  }
};

void BM_TickLargeTree(benchmark::State& st) {
  World w;
  rt::Instant t{};
  for (auto _ : st) {
    t += w.player->frameDuration() + rt::Micros(1);
    w.player->advanceTo(t);
  }
}
BENCHMARK(BM_TickLargeTree)->Unit(benchmark::kMicrosecond);

void BM_GotoSwaps200Children(benchmark::State& st) {
  World w;
  auto* swap = dynamic_cast<rt::Clip*>(static_cast<rt::Container*>(w.player->root())->childByName("swap"));
  int f = 1;
  for (auto _ : st) {
    f = f == 1 ? 2 : 1;
    swap->gotoAndStop(f);
  }
}
BENCHMARK(BM_GotoSwaps200Children)->Unit(benchmark::kMicrosecond);

void BM_DrawListLargeTree(benchmark::State& st) {
  World w;
  for (auto _ : st) benchmark::DoNotOptimize(w.player->drawList());
}
BENCHMARK(BM_DrawListLargeTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
