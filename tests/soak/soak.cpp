// Seeded random input through the headless app, checking after every step what must always
// hold. Usage: soak [--seed N] [--steps N] [--pack DIR]. A failure prints the seed and the
// step so that the run can be replayed exactly.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "driver/paths.h"
#include "driver/session.h"
#include "runtime/clip.h"
#include "runtime/player.h"
#include "shell/belmaro.h"

namespace {

// Plays a headless session with seeded random actions and checks after each one that the app still
// keeps its rules. The loop in main calls act(), adds the action to the trail, then calls check(),
// which ends the program through fail() at the first broken rule. The random choices come from one
// generator, so adding, removing or reordering a draw changes the run that a seed gives. check()
// also restarts an app that has exited and keeps bookSince, which act() reads before it moves the
// book.
struct Soak {
  uint64_t seed;
  std::mt19937_64 rng;
  driver::Session& s;
  std::string dataDir;
  // Set and cleared in check(), so it is the time of the first check that saw the book, not the
  // moment the book opened.
  std::optional<rt::Instant> bookSince;  // when the book state was last entered
  std::string diskText;          // the store file as last read
  std::vector<bool> diskMarks;   // and the marks it holds
  uint64_t step = 0;
  std::string lastAction;
  std::vector<std::string> trail;  // the last actions, for the failure report
  std::vector<int> pagesSeen = std::vector<int>(69, 0);

  Soak(uint64_t seed, driver::Session& s, std::string dir) : seed(seed), rng(seed), s(s), dataDir(std::move(dir)) {}

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // The failing step serves as --steps, because a replay needs nothing past it. std::exit skips
  // the clean-up in main, so the data folder stays on disk.
  [[noreturn]] void fail(const std::string& what) {
    for (auto& t : trail) std::cerr << "  " << t << "\n";
    std::cerr << "soak: FAILED at step " << step << " (seed " << seed << ", last action: " << lastAction
              << "): " << what << "\nreplay: soak --seed " << seed << " --steps " << step << "\n";
    std::exit(1);
  }

  // Buttons a learner could press now: on the stage, visible all the way up.
  std::vector<rt::DisplayObject*> visibleButtons() {
    std::vector<rt::DisplayObject*> out;
    std::vector<rt::DisplayObject*> todo{&s.player().stage()};
    while (!todo.empty()) {
      auto* o = todo.back();
      todo.pop_back();
      if (!o->visible) continue;
      if (dynamic_cast<rt::Button*>(o)) {
        rt::Rect b = o->boundsOnStage();
        // Any overlap with the 750 by 1334 stage counts, touching does not: at x -50 a width of 60
        // is in and a width of 50 is out.
        if (b.w > 0 && b.h > 0 && b.x + b.w > 0 && b.y + b.h > 0 && b.x < 750 && b.y < 1334) out.push_back(o);
        continue;
      }
      if (auto* c = dynamic_cast<rt::Container*>(o))
        for (auto& ch : c->children()) todo.push_back(ch.get());
    }
    return out;
  }

  void act() {
    auto& pl = s.player();
    // Out of 100 draws about 45 tap, 10 drag, 5 press a key, 10 go to a page and 30 wait. An open
    // dialog takes the step whatever r is.
    int r = uniform(0, 99);
    if (s.dialog().open()) {
      // Mostly "NO!"; now and then leave the app, then start it again.
      std::string a = uniform(0, 9) == 0 ? "YES!" : (uniform(0, 1) ? "NO!" : "");
      lastAction = "answer " + a;
      s.dialog().answer(a);
    } else if (r < 45) {
      auto bs = visibleButtons();
      if (bs.empty()) return;
      auto* b = bs[static_cast<size_t>(uniform(0, static_cast<int>(bs.size()) - 1))];
      rt::Rect box = b->boundsOnStage();
      double x = box.x + box.w / 2, y = box.y + box.h / 2;
      // Built before the press, because a handler may remove the button and b is a bare pointer.
      lastAction = "tap " + driver::pathOf(pl, b) + " at " + std::to_string(x) + "," + std::to_string(y);
      pl.pointerDown(x, y);
      pl.pointerUp(x, y);
    } else if (r < 55) {
      int x1 = uniform(0, 749), y1 = uniform(0, 1333);
      int x2 = std::clamp(x1 + uniform(-400, 400), 0, 749), y2 = std::clamp(y1 + uniform(-300, 300), 0, 1333);
      int ms = uniform(0, 400);
      lastAction = "drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                   std::to_string(y2) + " " + std::to_string(ms);
      s.command(lastAction);
    } else if (r < 60) {
      static const char* keys[] = {"back", "back", "menu", "search"};
      std::string k = keys[uniform(0, 3)];
      lastAction = "key " + k;
      s.command(lastAction);
    } else if (r < 70) {
      // A bookmark row can move the book only once the book's controls are wired.
      if (!bookSince || pl.now() - *bookSince < std::chrono::milliseconds(60)) return;
      int n = uniform(1, 68);
      lastAction = "goto " + std::to_string(n);
      s.command(lastAction);
    } else {
      int ms = uniform(0, 99) < 80 ? uniform(0, 300) : uniform(300, 6000);
      lastAction = "wait " + std::to_string(ms);
      s.wait(ms);
    }
  }

  void check() {
    if (s.exited()) {
      lastAction += "; restart";
      s.restart();
      // The restarted app must show its book for more than 45 ms again before its page is judged.
      bookSince.reset();
    }
    Belmaro* b = s.app().state().ROOT();
    if (!b) fail("no main timeline");
    auto& pl = s.player();
    if (!b->bookShown()) {
      bookSince.reset();
    } else if (!bookSince) {
      bookSince = pl.now();
    }
    // At most one lesson track sounds.
    int tracks = 0;
    for (auto* c : pl.soundingStreams())
      if (c->streamSounding() && (c->name == "mcSound1" || c->name == "mcSound2" || c->name == "mcAlifBaTaSnd")) ++tracks;
    if (tracks > 1) fail(std::to_string(tracks) + " lesson tracks sound at once");
    // bookSince is set by now, as the lines above fill it whenever the book is shown. The first 45
    // ms are left out because the controls may not be wired yet.
    if (b->bookShown() && pl.now() - *bookSince > std::chrono::milliseconds(45)) {
      rt::Clip* book = b->book();
      if (!book) fail("the book state has no book");
      int page = book->currentFrame(), count = book->totalFrames();
      pagesSeen[static_cast<size_t>(std::min(page, 68))]++;
      auto* txt = dynamic_cast<rt::TextField*>(b->control("txtPage"));
      if (!txt || txt->text != Belmaro::getPageNumber(page, count))
        fail("page " + std::to_string(page) + " shows the number '" + (txt ? txt->text : "?") + "'");
      auto* prev = b->control("btnPrev");
      auto* next = b->control("btnNext");
      if (!prev || !next) fail("no previous or next button");
      // Equal means wrong both ways: on page 1 a visible button gives true == true, on page 2 a
      // hidden one gives false == false.
      if (prev->visible == (page == 1)) fail("btnPrev visible=" + std::to_string(prev->visible) + " on page " + std::to_string(page));
      if (next->visible == (page == count))
        fail("btnNext visible=" + std::to_string(next->visible) + " on page " + std::to_string(page));
    }
    // The bookmarks on disk are the ones in memory.
    if (!s.app().state().arrBookMe.empty()) {
      // A missing file reads as empty text. At the start that equals diskText, so nothing is
      // parsed and the comparison at the end fails against the marks in memory.
      std::ifstream in(dataDir + "/Dravilo_free.json");
      std::stringstream ss;
      ss << in.rdbuf();
      // Parsed again only when the file changed (the learner's record beside the marks makes
      // it large).
      if (ss.str() != diskText) {
        diskText = ss.str();
        auto j = nlohmann::json::parse(diskText, nullptr, false);
        if (j.is_discarded() || !j.contains("arrBookMe")) fail("the store on disk has no bookmarks");
        diskMarks.clear();
        // get<bool> throws on another type, so the type is tested first and anything but true
        // counts as unmarked.
        for (auto& v : j["arrBookMe"]) diskMarks.push_back(v.is_boolean() && v.get<bool>());
      }
      // Compared at each check, not only after a file change, so a mark changed in memory but not
      // saved is found too.
      if (diskMarks != s.app().state().arrBookMe) fail("the bookmarks on disk differ from those in memory");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 0;
  bool seeded = false;
  uint64_t steps = 200000;
  std::string pack = PACK_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seed" && i + 1 < argc) {
      // strtoull turns text that is no number into 0; seeded keeps a given 0 apart from no seed.
      seed = std::strtoull(argv[++i], nullptr, 10);
      seeded = true;
    } else if (a == "--steps" && i + 1 < argc) {
      steps = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--pack" && i + 1 < argc) {
      pack = argv[++i];
    } else {
      std::cerr << "usage: soak [--seed N] [--steps N] [--pack DIR]\n";
      return 2;
    }
  }
  if (!std::filesystem::exists(pack + "/scene.json")) {
    std::cerr << "soak: no pack at " << pack << "\n";
    return 77;
  }
  if (!seeded) seed = std::random_device{}();
  std::string dir = (std::filesystem::temp_directory_path() / ("dravilo-soak-" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(dir);
  driver::Options o;
  o.pack = pack;
  o.dataDir = dir;
  driver::Session session(o);
  session.boot();
  Soak soak(seed, session, dir);
  std::cout << "soak: seed " << seed << ", " << steps << " steps" << std::endl;
  for (soak.step = 1; soak.step <= steps; ++soak.step) {
    // act() may return without doing anything; the report then shows an empty action, not the
    // previous one.
    soak.lastAction.clear();
    soak.act();
    // Added before check(), so the failing step is in the trail; a restart made by check() appears
    // only in lastAction.
    soak.trail.push_back(std::to_string(soak.step) + ": " + soak.lastAction);
    if (soak.trail.size() > 12) soak.trail.erase(soak.trail.begin());
    soak.check();
  }
  int unseen = 0;
  for (int p = 1; p <= 68; ++p) unseen += soak.pagesSeen[static_cast<size_t>(p)] == 0;
  std::cout << "soak: passed; virtual time " << session.player().nowMs() / 1000 << " s, pages never shown: " << unseen
            << std::endl;
  std::filesystem::remove_all(dir);
  return 0;
}
