#include "app/app.h"

#include "book/register.h"
#include "content/pack.h"
#include "lessons/recorder.h"
#include "lessons/register.h"
#include "practice/register.h"
#include "runtime/player.h"
#include "runtime/text_field.h"
#include "shell/belmaro.h"
#include "ui/register.h"

namespace app {

namespace {

// The loop toggle: frame 1 shows looping on, frame 2 looping off; a tap plays it on.
class LoopToggle : public rt::Clip {
 public:
  LoopToggle(std::shared_ptr<const rt::Symbol> s, AppState& app) : rt::Clip(std::move(s)) {
    addFrameScript(1, [this, &app] {
      stop();
      app.LOOPING = true;
    });
    addFrameScript(2, [this, &app] {
      stop();
      app.LOOPING = false;
    });
  }
};

}  // namespace

void App::link(rt::Library& lib) {
  linkWithState<Belmaro>(lib, lib.root, state_);
  std::string loop = lib.symbolOfInstance(lib.root, "mcLoop");
  if (!loop.empty()) linkWithState<LoopToggle>(lib, loop, state_);
  book::registerClasses(lib, state_);
  lessons::registerClasses(lib, state_);
  practice::registerClasses(lib, state_);
  ui::registerClasses(lib, state_);
}

nlohmann::json App::stateJson() const {
  using nlohmann::json;
  json s = json::object();
  Belmaro* b = state_.ROOT();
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
  s["looping"] = state_.LOOPING;
  s["frameStr"] = state_.FRAME_STR;
  s["channel"] = state_.SndChannel && state_.SndChannel->playing() ? json(state_.SndChannel->name()) : json(nullptr);
  s["credits"] = state_.creditsOpen();
  json marks = json::array();
  for (size_t i = 1; i < state_.arrBookMe.size(); ++i)
    if (state_.arrBookMe[i]) marks.push_back(i);
  s["bookmarks"] = marks;
  s["speed"] = state_.settings.speed;
  s["repeatGap"] = state_.settings.repeatGapJson();
  // Record and compare: the length of the current model item's last recording.
  int rec = lessons::recordingMsOfModel(state_);
  s["recording"] = rec >= 0 ? json(rec) : json(nullptr);
  // The learner's record: the page to continue at and what of each chapter has been heard.
  s["lastPage"] = state_.learner.lastPage() ? json(state_.learner.lastPage()) : json(nullptr);
  s["progress"] = state_.learner.progressJson();
  return s;
}

std::optional<std::string> App::setSetting(const std::string& name, const std::string& value) {
  return state_.changeSetting(name, value);
}

bool App::gotoPage(int page) {
  Belmaro* b = state_.THIS();
  if (!b || !b->bookShown()) return false;
  rt::Clip* book = b->book();
  if (!book || page < 1 || page > book->totalFrames()) return false;
  book->gotoAndStop(page);
  b->manageNP();
  return true;
}

std::unique_ptr<rt::Player> start(App& run, rt::Clock& clock, const rt::Platform& platform,
                                  const platform::Services& services, std::shared_ptr<rt::Library> lib,
                                  const StartOptions& o) {
  run.state().services = services;
  run.link(*lib);
  auto player = std::make_unique<rt::Player>(clock, platform, std::move(lib));
  player->setMaxCatchUp(o.maxCatchUp);
  run.state().runOn(player.get());
  player->boot(o.root);
  // The start screen has read the stored settings; these go over them for this run.
  for (auto& [name, value] : o.settings) run.state().settings.set(name, value);
  if (!o.settings.empty()) run.state().applySettings();
  return player;
}

std::shared_ptr<rt::Library> loadLibrary(const std::string& dir, const platform::AssetReader& assets) {
  return content::loadPack(dir, assets);
}

}  // namespace app
