// Resident memory of the whole app in a window: every page of the book visited and drawn for a
// few frames (so its text and picture textures, fonts and decoded sounds are all made), then
// every page once more. A second visit should need nothing the first did not already make.
#include "live_app.h"

namespace {

// RSS is the sum of the process's own pages (anonymous: heap, textures of the software GL
// driver, decoded sounds) and the pages of mapped files (libraries, the GL driver's code).
struct Snapshot {
  double rssMb, anonMb, fileMb, peakMb;
  size_t texts;
};

Snapshot snapshot(bench::LiveApp& app) {
  return Snapshot{bench::residentMb(), bench::residentMb("RssAnon:"), bench::residentMb("RssFile:"),
                  bench::residentMb("VmHWM:"), app.runner().window().painter().cachedTexts()};
}

void print(const char* when, const Snapshot& s) {
  std::printf("  %-36s RSS %6.1f MB  (anon %6.1f, files %5.1f; peak %6.1f; %zu text textures)\n", when, s.rssMb,
              s.anonMb, s.fileMb, s.peakMb, s.texts);
}

}  // namespace

int main(int argc, char** argv) {
  bench::XServer x;
  bench::diskAudio();
  std::string pack = bench::packDir(argc, argv);
  const int framesPerPage = bench::intArg(argc, argv, "--frames", 6);
  const int visits = std::max(2, bench::intArg(argc, argv, "--visits", 2));
  // Before the app exists: the process and its libraries on their own.
  double bare = bench::residentMb();
  // --mute: no audio device, so no sound is decoded (what the rest of the app takes).
  const bool mute = bench::flag(argc, argv, "--mute");
  bench::LiveApp app(pack, (std::filesystem::temp_directory_path() / "dravilo-bench-memory").string(), mute);
  if (!app.start()) {
    std::fprintf(stderr, "no window for the benchmark\n");
    return 1;
  }
  app.showBook();
  // The sounds are decoded behind the first frame: wait until that has finished (RSS steady
  // for a second), at most 15 s.
  double last = -1;
  for (int i = 0; i < 15; ++i) {
    app.frames(24);
    double now = bench::residentMb();
    if (std::abs(now - last) < 0.5) break;
    last = now;
  }
  Snapshot launch = snapshot(app);
  const int pages = app.pages();
  if (pages == 0) {
    std::fprintf(stderr, "the pack %s has no book\n", pack.c_str());
    return 1;
  }
  std::printf("resident memory, %d pages visited %d times, %d frames drawn on each%s (pack %s)\n", pages, visits,
              framesPerPage, mute ? ", muted: no sound decoded" : "", pack.c_str());
  std::printf("  %-36s RSS %6.1f MB\n", "before the app (process, libraries)", bare);
  print(mute ? "start (book shown)" : "start (book shown, sounds decoded)", launch);
  std::vector<Snapshot> after;
  for (int v = 1; v <= visits; ++v) {
    for (int n = 1; n <= pages; ++n) {
      app.gotoPage(n);
      app.frames(framesPerPage);
    }
    after.push_back(snapshot(app));
    print(("after visit " + std::to_string(v)).c_str(), after.back());
  }
  for (size_t v = 1; v < after.size(); ++v)
    std::printf("  growth, visit %zu to visit %zu: %+.1f MB\n", v, v + 1, after[v].rssMb - after[v - 1].rssMb);
  std::printf("  goal: RSS < 120 MB, no growth between visits\n");
  bench::result("start_mb", launch.rssMb);
  for (size_t v = 0; v < after.size(); ++v) bench::result("visit" + std::to_string(v + 1) + "_mb", after[v].rssMb);
  bench::result("visit1_anon_mb", after[0].anonMb);
  bench::result("visit1_file_mb", after[0].fileMb);
  bench::result("growth_mb", after[1].rssMb - after[0].rssMb);
  bench::result("peak_mb", after.back().peakMb);
  return 0;
}
