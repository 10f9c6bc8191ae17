// Text renders per frame once a page has settled: every page of the book is shown, allowed to
// settle, then drawn for 48 more frames; each of those frames should shape no text at all.
#include "app/app.h"
#include "common.h"
#include "content/pack.h"
#include "platform/sdl/offscreen.h"
#include "runtime/clip.h"
#include "runtime/player.h"

// Steps the app by hand on a manual clock with no window, visits the book's pages in turn and sums
// the text renders each paint reports. The exit status is 0 only when the settled frames made
// none, so a script can use it as a check.
int main(int argc, char** argv) {
  std::string pack = bench::packDir(argc, argv);
  app::App run;  // outlives the player
  auto lib = content::loadPack(pack);
  run.link(*lib);
  sdl::Fonts fonts(sdl::Assets{lib->baseDir, lib->fonts});
  sdl::OffscreenRenderer renderer(fonts);
  sdl::SdlTextMetrics metrics(fonts);
  rt::ManualClock clock;
  rt::Platform p;
  p.renderer = &renderer;
  p.text = &metrics;
  rt::Player player(clock, p, lib);
  // One frame of the player's own length: the timeline must advance before the draw list is
  // painted, and the count returned belongs to that paint alone.
  auto frame = [&] {
    clock.advance(player.frameDuration());
    player.advanceTo(clock.now());
    renderer.render(player.drawList(), lib->stageW, lib->stageH, lib->stageColor, 750, 1334);
    return renderer.painter()->lastPaintTextRenders();
  };
  player.boot();
  auto* root = dynamic_cast<rt::Clip*>(player.root());
  for (int i = 0; i < 10; ++i) frame();
  if (root) root->gotoAndStop(std::string("main"));
  for (int i = 0; i < 36; ++i) frame();
  rt::Clip* book = root ? root->child<rt::Clip>("mcCon") : nullptr;
  // Without a book the loop still runs once, on whatever the main timeline shows.
  int pages = book ? book->totalFrames() : 1;
  uint64_t settledRenders = 0, settledFrames = 0, texts = 0, firstRenders = 0;
  int64_t t0 = bench::monoUs();
  for (int n = 1; n <= pages; ++n) {
    // The app's own page change comes first, as it also refreshes the page controls; a pack whose
    // app shows no book has its clip moved directly.
    if (book && !run.gotoPage(n)) book->gotoAndStop(n);
    firstRenders += frame();
    for (int i = 0; i < 24; ++i) frame();  // a second to settle (fades, narration start)
    for (int i = 0; i < 48; ++i) {
      settledRenders += frame();
      ++settledFrames;
    }
    for (auto& c : player.drawList())
      if (c.op == rt::DrawCmd::Op::Text && !c.text.empty()) ++texts;
  }
  double ms = (bench::monoUs() - t0) / 1000.0;
  std::printf("text renders once a page has settled (pack %s, %d pages, %llu text items in all):\n", pack.c_str(),
              pages, static_cast<unsigned long long>(texts));
  std::printf("  renders on entering the pages: %llu\n", static_cast<unsigned long long>(firstRenders));
  std::printf("  renders per settled frame:     %.3f over %llu frames (goal: 0)\n",
              settledFrames ? static_cast<double>(settledRenders) / settledFrames : 0.0,
              static_cast<unsigned long long>(settledFrames));
  // The time covers page changes and timeline steps as well as painting, shared over 73 frames a
  // page (1 + 24 + 48).
  std::printf("  offscreen frame time:          %.2f ms (750x1334, software)\n",
              ms / (pages * (1 + 24 + 48)));
  return settledRenders == 0 ? 0 : 1;
}
