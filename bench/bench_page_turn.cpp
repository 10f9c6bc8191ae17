// A page turn of the book: leaving a page and entering the next, the book's entry step and the
// entry code of everything placed on the page included, with the page controls refreshed after.
// Every page of the book is turned to in each pass; the counters give the median and the worst
// page over all passes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include <unistd.h>

#include "driver/driver.h"
#include "driver/session.h"
#include "shell/belmaro.h"

namespace {

void BM_PageTurn(benchmark::State& st) {
  if (!std::filesystem::exists(std::string(PACK_DIR) + "/scene.json")) {
    st.SkipWithError("no pack at " PACK_DIR);
    return;
  }
  driver::Options o;
  o.pack = PACK_DIR;
  o.dataDir = (std::filesystem::temp_directory_path() / ("dravilo-bench-turn-" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(o.dataDir);
  driver::Session s(o);
  s.boot();
  s.command("tap mcPlay");
  s.wait(200);
  Belmaro* root = s.app().state().THIS();
  rt::Clip* book = root ? root->book() : nullptr;
  if (!book) {
    st.SkipWithError("the app shows no book");
    return;
  }
  const int pages = book->totalFrames();
  std::map<int, std::vector<double>> perPage;  // page entered -> turn times in ms
  using clock = std::chrono::steady_clock;
  for (auto _ : st) {
    for (int i = 0; i < pages; ++i) {
      // Pages 2 … last by a turn to the next page, then page 1 from the last page.
      int to = book->currentFrame() < pages ? book->currentFrame() + 1 : 1;
      auto t0 = clock::now();
      book->gotoAndStop(to);
      root->manageNP();
      auto t1 = clock::now();
      perPage[to].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      // Let the page's timers run (scroll arming, set-ups) as they would before the next turn.
      st.PauseTiming();
      s.wait(60);
      st.ResumeTiming();
    }
  }
  std::vector<double> medians;
  double worst = 0, slowestTurn = 0;
  int worstPage = 0;
  for (auto& [page, times] : perPage) {
    std::sort(times.begin(), times.end());
    slowestTurn = std::max(slowestTurn, times.back());
    double med = times[times.size() / 2];
    medians.push_back(med);
    // The worst page: the page whose median turn is slowest (one-off hiccups of the machine
    // are not the page's).
    if (med > worst) {
      worst = med;
      worstPage = page;
    }
  }
  std::sort(medians.begin(), medians.end());
  st.counters["pages"] = pages;
  st.counters["median_ms"] = medians.empty() ? 0 : medians[medians.size() / 2];
  st.counters["worst_ms"] = worst;
  st.counters["worst_page"] = worstPage;
  st.counters["slowest_turn_ms"] = slowestTurn;  // the single slowest turn of any page
  std::filesystem::remove_all(o.dataDir);
}
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
