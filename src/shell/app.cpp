/*
 * Connects the symbol library to the app's classes and lets a driver read and steer the running
 * app. Everything past registration goes through Belmaro's static members, so the results depend
 * on whether a main instance exists and shows the book. stateJson only reads, while gotoPage moves
 * the book and refreshes its controls.
 */
#include "shell/app.h"

#include "book/register.h"
#include "lessons/register.h"
#include "practice/register.h"
#include "runtime/player.h"
#include "runtime/text_field.h"
#include "shell/belmaro.h"
#include "ui/register.h"

namespace app {

namespace {

// The symbol placed under an instance name on the given symbol's timeline ("" when none).
std::string symbolOfInstance(const rt::Library& lib, const std::string& in, const std::string& instance) {
  auto s = lib.find(in);
  if (!s) return "";
  for (auto& p : s->placements)
    if (p.name == instance && p.type == rt::Placement::Type::Symbol) return p.symbol;
  return "";
}

// The loop toggle: frame 1 shows looping on, frame 2 looping off; a tap plays it on.
class LoopToggle : public rt::Clip {
 public:
  explicit LoopToggle(std::shared_ptr<const rt::Symbol> s) : rt::Clip(std::move(s)) {
    // Each script stops the clip on arrival; without that, the play() of a tap would run past the
    // frame and flip the flag again.
    addFrameScript(1, [this] {
      stop();
      Belmaro::LOOPING = true;
    });
    addFrameScript(2, [this] {
      stop();
      Belmaro::LOOPING = false;
    });
  }
};

}  // namespace

void registerClasses(rt::Library& lib) {
  lib.link<Belmaro>(lib.root);
  // The toggle's symbol name is taken from where the root places it; without such a placement
  // nothing is linked.
  std::string loop = symbolOfInstance(lib, lib.root, "mcLoop");
  if (!loop.empty()) lib.link<LoopToggle>(loop);
  book::registerClasses(lib);
  lessons::registerClasses(lib);
  practice::registerClasses(lib);
  ui::registerClasses(lib);
}

nlohmann::json stateJson() {
  using nlohmann::json;
  json s = json::object();
  Belmaro* b = Belmaro::ROOT;
  // Without a main instance the object stays empty. Further down, null stands for a part that is
  // not there, as distinct from false for a hidden control.
  if (!b) return s;
  s["screen"] = b->bookShown() ? "book" : "start";
  rt::Clip* book = b->bookShown() ? b->book() : nullptr;
  s["page"] = book ? json(book->currentFrame()) : json(nullptr);
  auto* txt = b->bookShown() ? dynamic_cast<rt::TextField*>(b->control("txtPage")) : nullptr;
  s["pageText"] = txt ? json(txt->text) : json(nullptr);
  auto vis = [&](const char* n) -> json {
    auto* o = b->bookShown() ? b->control(n) : nullptr;
    return o ? json(o->visible) : json(nullptr);
  };
  s["prev"] = vis("btnPrev");
  s["next"] = vis("btnNext");
  s["pause"] = vis("btnPause");
  s["looping"] = Belmaro::LOOPING;
  s["frameStr"] = Belmaro::FRAME_STR;
  s["channel"] = Belmaro::SndChannel && Belmaro::SndChannel->playing() ? json(Belmaro::SndChannel->name()) : json(nullptr);
  s["credits"] = Belmaro::creditWindow != nullptr;
  json marks = json::array();
  // Index 0 is passed over and the indices themselves are listed: flags {0, 1, 0, 1} give [1, 3].
  for (size_t i = 1; i < Belmaro::arrBookMe.size(); ++i)
    if (Belmaro::arrBookMe[i]) marks.push_back(i);
  s["bookmarks"] = marks;
  return s;
}

bool gotoPage(int page) {
  Belmaro* b = Belmaro::THIS;
  if (!b || !b->bookShown()) return false;
  rt::Clip* book = b->book();
  if (!book || page < 1 || page > book->totalFrames()) return false;
  book->gotoAndStop(page);
  // manageNP reads the book's current frame, so it has to follow the move.
  b->manageNP();
  return true;
}

void resetStatics() { Belmaro::resetStatics(); }

}  // namespace app
