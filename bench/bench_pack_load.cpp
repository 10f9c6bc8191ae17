// Loading the whole content pack (scene.json into the symbol library).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/pack.h"

namespace {

void BM_LoadPack(benchmark::State& st) {
  if (!std::filesystem::exists(std::string(PACK_DIR) + "/scene.json")) {
    st.SkipWithError("the pack is not built (make pack)");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(content::loadPack(PACK_DIR));
}
BENCHMARK(BM_LoadPack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
