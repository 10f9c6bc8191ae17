// Frame time: a full frame (input, tick, draw list, paint, present through the window's
// renderer) on the heaviest page of the book while its segments play one after another, and
// during the matching game's deal at level three, repeated. Every frame is painted and
// presented, changed or not. Median, 99th percentile and worst over several hundred frames.
//
// The heaviest page is found by visiting every page: the one whose display tree holds the most
// objects; when another page has more text items, it is measured as well.
#include "live_app.h"
#include "lessons/lesson_page.h"
#include "practice/match_game.h"

namespace {

struct PageLoad {
  int page = 0;
  size_t objects = 0, texts = 0, commands = 0;
};

size_t countObjects(const rt::DisplayObject* o) {
  size_t n = 1;
  if (auto* c = dynamic_cast<const rt::Container*>(o))
    for (auto& k : c->children()) n += countObjects(k.get());
  return n;
}

template <class T>
void collect(rt::DisplayObject* o, std::vector<T*>& out) {
  if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
  if (auto* c = dynamic_cast<rt::Container*>(o))
    for (auto& k : c->children()) collect(k.get(), out);
}

// The buttons of the page that play a segment of a track when tapped.
std::vector<rt::DisplayObject*> segmentButtons(rt::DisplayObject* book) {
  std::vector<lessons::LessonPage*> pages;
  collect(book, pages);
  std::vector<rt::DisplayObject*> out;
  for (auto* p : pages)
    for (auto& w : p->row().wires) {
      if (w.act != lessons::Act::Segment) continue;
      auto* cont = dynamic_cast<rt::Container*>(p->childByName(w.instance));
      if (!cont) continue;
      for (auto& b : cont->children())
        if (dynamic_cast<rt::Button*>(b.get()) && b->visible) out.push_back(b.get());
    }
  return out;
}

struct Figures {
  std::vector<double> total, tick, list, paint, present;
  void add(const bench::FrameTime& t) {
    total.push_back(t.totalMs());
    tick.push_back(t.inputMs + t.tickMs);
    list.push_back(t.listMs);
    paint.push_back(t.paintMs);
    present.push_back(t.presentMs);
  }
  void results(const std::string& key) const {
    bench::result(key + "_median_ms", bench::median(total));
    bench::result(key + "_p99_ms", bench::percentile(total, 0.99));
    bench::result(key + "_worst_ms", total.empty() ? 0.0 : *std::max_element(total.begin(), total.end()));
    bench::result(key + "_frames", static_cast<double>(total.size()));
  }
  void print(const std::string& what) const {
    std::printf("  %s\n", what.c_str());
    std::printf("    frame   %5zu frames  median %6.2f ms  p99 %6.2f ms  worst %6.2f ms\n", total.size(),
                bench::median(total), bench::percentile(total, 0.99),
                total.empty() ? 0.0 : *std::max_element(total.begin(), total.end()));
    auto part = [](const char* name, const std::vector<double>& v) {
      std::printf("    %-12s median %6.2f ms  p99 %6.2f ms\n", name, bench::median(v), bench::percentile(v, 0.99));
    };
    part("input+tick", tick);
    part("draw list", list);
    part("paint", paint);
    part("present", present);
  }
};

// The page entered as the first frame's input, then its segment buttons tapped in turn, one every
// 30 frames, for `frames` frames.
Figures heavyPage(bench::LiveApp& app, int page, int frames, size_t& buttons) {
  app.gotoPage(page == 1 ? 2 : page - 1);
  app.frames(24);
  Figures f;
  f.add(app.frame([&] { app.gotoPage(page); }));
  auto taps = segmentButtons(app.book());
  buttons = taps.size();
  size_t next = 0;
  for (int i = 1; i < frames; ++i) {
    bool tapNow = !taps.empty() && i % 30 == 0;
    f.add(app.frame(tapNow ? std::function<void()>([&] { app.tap(taps[next++ % taps.size()]); })
                           : std::function<void()>()));
  }
  return f;
}

// Level three chosen (the choice is the first frame's input) and its whole deal, `deals` times,
// back to the level menu between deals.
Figures gameDeals(bench::LiveApp& app, int page, int deals, int& dealt) {
  app.gotoPage(page);
  app.frames(24);
  Figures f;
  dealt = 0;
  // The setup pause, a card every 40 ms, and the last card's appearing animation (10 frames).
  const int dealFrames = static_cast<int>(std::ceil(
      (practice::MatchGame::kSetupMs + practice::MatchGame::kDealMs * 14) * 24 / 1000.0)) + 12;
  for (int d = 0; d < deals; ++d) {
    auto* game = dynamic_cast<practice::MatchGame*>(app.find("**/mcMatchGame"));
    if (!game) break;
    f.add(app.frame([&] { app.tap(game->childByName("btn3")); }));
    for (int i = 1; i < dealFrames; ++i) f.add(app.frame());
    if (game->labelStr == "three" && game->cardsLeft == 14) ++dealt;
    app.frame([&] { app.tap(app.find("**/mcMatchGame/btnBack3")); });
    app.frames(3);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  bench::XServer x;
  bench::diskAudio();
  std::string pack = bench::packDir(argc, argv);
  const int frames = bench::intArg(argc, argv, "--frames", 600);
  const int deals = bench::intArg(argc, argv, "--deals", 24);
  bench::LiveApp app(pack, (std::filesystem::temp_directory_path() / "dravilo-bench-frames").string());
  if (!app.start()) {
    std::fprintf(stderr, "no window for the benchmark\n");
    return 1;
  }
  app.showBook();
  app.frames(24);
  const int pages = app.pages();
  if (pages == 0) {
    std::fprintf(stderr, "the pack %s has no book\n", pack.c_str());
    return 1;
  }

  // Every page visited once: its display tree and draw list counted.
  std::vector<PageLoad> loads;
  int gamePage = 0;
  for (int n = 1; n <= pages; ++n) {
    app.gotoPage(n);
    app.frames(3);
    PageLoad l{n, countObjects(app.player().root()), 0, 0};
    for (auto& c : app.player().drawList()) {
      ++l.commands;
      if (c.op == rt::DrawCmd::Op::Text && !c.text.empty()) ++l.texts;
    }
    loads.push_back(l);
    if (!gamePage && app.find("**/mcMatchGame")) gamePage = n;
  }
  auto byObjects = *std::max_element(loads.begin(), loads.end(),
                                     [](auto& a, auto& b) { return a.objects < b.objects; });
  auto byTexts = *std::max_element(loads.begin(), loads.end(), [](auto& a, auto& b) { return a.texts < b.texts; });

  std::printf("frame time: input + tick + draw list + paint + present, every frame painted (pack %s)\n", pack.c_str());
  std::printf("  window %s, renderer %s, %d fps\n", app.windowSize().c_str(), app.rendererName().c_str(),
              static_cast<int>(1000000 / app.player().frameDuration().count()));
  std::printf("  heaviest page by display objects: page %d (%zu objects, %zu text items, %zu draw commands)\n",
              byObjects.page, byObjects.objects, byObjects.texts, byObjects.commands);
  std::printf("  most text items:                  page %d (%zu objects, %zu text items, %zu draw commands)\n",
              byTexts.page, byTexts.objects, byTexts.texts, byTexts.commands);

  std::vector<int> heavy{byObjects.page};
  if (byTexts.page != byObjects.page) heavy.push_back(byTexts.page);
  for (size_t i = 0; i < heavy.size(); ++i) {
    size_t buttons = 0;
    Figures f = heavyPage(app, heavy[i], frames, buttons);
    f.print("page " + std::to_string(heavy[i]) + ", entered, " + std::to_string(buttons) + " segment buttons tapped");
    std::string key = i == 0 ? "heaviest" : "most_text";
    bench::result(key + "_page", heavy[i]);
    f.results(key);
  }
  int dealt = 0;
  if (gamePage) {
    Figures f = gameDeals(app, gamePage, deals, dealt);
    f.print("game deal, level three (page " + std::to_string(gamePage) + ")");
    bench::result("deal_page", gamePage);
    f.results("deal");
    std::printf("  deals: %d of %d dealt all 14 cards\n", dealt, deals);
  } else {
    std::printf("  game deal: no matching game in this pack\n");
  }
  // The floor of this display: a frame with nothing on the stage, cleared, painted and presented.
  Figures empty;
  for (int i = 0; i < 240; ++i) {
    sdl::Window& w = app.runner().window();
    int64_t t0 = bench::monoUs();
    w.painter().paint(rt::DrawList{}, w.view(), app.player().stage().color);
    int64_t t1 = bench::monoUs();
    SDL_RenderPresent(SDL_GetRenderer(w.sdl()));
    int64_t t2 = bench::monoUs();
    empty.add(bench::FrameTime{0, 0, 0, (t1 - t0) / 1000.0, (t2 - t1) / 1000.0});
    std::this_thread::sleep_for(app.player().frameDuration() - std::chrono::microseconds(t2 - t0));
  }
  empty.print("floor: an empty stage painted and presented");
  empty.results("floor");
  std::printf("  goal: p99 <= 16.7 ms\n");
  return gamePage && dealt == deals ? 0 : 1;
}
