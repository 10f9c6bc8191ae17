/*
 * Draws each page of the book to its own PNG and gathers thumbnails of them on one contact sheet.
 * It runs the whole app on a manual clock, so time passes only in the explicit waits between
 * opening a page and rendering the stage. The rendered image is written first, then shrunk and
 * copied into its cell.
 */
#include "app/tour.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "runtime/clock.h"

namespace app {

namespace fs = std::filesystem;

// Averages the block of source pixels under each output pixel, alpha included. Blocks meet without
// gaps: 7 pixels to 3 gives 0-1, 2-3 and 4-6. The max keeps a block at least one pixel wide, so
// `n` is not zero when the output is larger than the source.
platform::Image shrink(const platform::Image& src, int w, int h) {
  platform::Image out;
  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
    for (int x = 0; x < w; ++x) {
      int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
      unsigned sum[4] = {0, 0, 0, 0}, n = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const uint8_t* p = &src.rgba[(static_cast<size_t>(yy) * src.width + xx) * 4];
          for (int k = 0; k < 4; ++k) sum[k] += p[k];
          ++n;
        }
      uint8_t* d = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
      for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(sum[k] / n);
    }
  }
  return out;
}

int tour(std::shared_ptr<rt::Library> lib, rt::StageRenderer& renderer, rt::TextMetrics* text, const TourOptions& o) {
  std::error_code ec;
  fs::create_directories(o.dir, ec);
  rt::ManualClock clock;
  clock.setWallBase(1767258000000);
  // Pictures only: the tour runs without the app's services.
  platform::Backend backend;
  backend.runtime.renderer = &renderer;
  backend.runtime.text = text;
  StartOptions so;
  so.settings = o.settings;
  // The stage size is read before the library is moved into the run below, which leaves `lib`
  // empty.
  const int W = static_cast<int>(lib->stageW), H = static_cast<int>(lib->stageH);
  Run run(clock, backend, std::move(lib), so);
  rt::Player& player = run.player();
  auto wait = [&](int ms) {
    clock.advance(std::chrono::milliseconds(ms));
    player.advanceTo(clock.now());
  };
  wait(300);
  run.app().showBook();
  // The book fades in over a second.
  wait(1500);
  rt::Clip* book = run.app().book();
  const int pages = book ? book->totalFrames() : 1;
  const int cols = std::min(10, std::max(1, pages)), tw = W / 5, th = H / 5, gap = 6;
  // Rounds up: 23 pages in 10 columns take 3 rows.
  const int rows = (pages + cols - 1) / cols;
  platform::Image sheet;
  sheet.width = cols * (tw + gap) + gap;
  sheet.height = rows * (th + gap) + gap;
  sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
  for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
    sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 48;
    sheet.rgba[i + 3] = 255;
  }
  int written = 0;
  for (int n = 1; n <= pages; ++n) {
    run.app().openPage(n);
    wait(250);
    auto img = player.renderStage(W, H);
    // A page that yields no image keeps its grey cell and is not counted, which makes the tour
    // return 1.
    if (!img) continue;
    char name[32];
    std::snprintf(name, sizeof name, "page-%02d.png", n);
    if (renderer.writePng(*img, (fs::path(o.dir) / name).string())) ++written;
    platform::Image t = shrink(*img, tw, th);
    // On a 750 by 1334 stage a thumbnail is 150 by 266, so page 12 goes to column 1, row 1, at x
    // 162, y 278.
    int ox = gap + ((n - 1) % cols) * (tw + gap), oy = gap + ((n - 1) / cols) * (th + gap);
    for (int y = 0; y < th; ++y)
      std::copy_n(&t.rgba[static_cast<size_t>(y) * tw * 4], static_cast<size_t>(tw) * 4,
                  &sheet.rgba[(static_cast<size_t>(oy + y) * sheet.width + ox) * 4]);
  }
  std::string contact = (fs::path(o.dir) / "contact.png").string();
  bool ok = renderer.writePng(sheet, contact);
  std::printf("tour: %d pages in %s (page-01.png ... page-%02d.png), contact sheet %s\n", written,
              fs::absolute(o.dir).string().c_str(), pages, ok ? fs::absolute(contact).string().c_str() : "not written");
  return written == pages && ok ? 0 : 1;
}

}  // namespace app
