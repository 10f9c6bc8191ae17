#include "app/app.h"

#include "app/page_kinds.h"
#include "book/book.h"
#include "book/bookmark_bar.h"
#include "book/page_dialog.h"
#include "book/save_notice.h"
#include "content/pack.h"
#include "lessons/recorder.h"
#include "lessons/sound_track.h"
#include "lessons/wiring.h"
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
  AppState& state = state_;
  state.settings = LearnerSettings(SettingsTable::read(lib));
  // The frame of the app: the main timeline, its loop toggle and page dialog, the book (found
  // as the main timeline places it) with its bookmark bar.
  linkWithState<Belmaro>(lib, lib.root, state);
  if (auto s = lib.symbolOfInstance(lib.root, "mcLoop"); !s.empty()) linkWithState<LoopToggle>(lib, s, state);
  if (auto s = lib.symbolOfInstance(lib.root, "mcPageDialog"); !s.empty()) linkWithState<PageDialog>(lib, s, state);
  // The learner's record is written beside the bookmarks and fails the same way.
  AppState* st = &state;
  state.learner.onSaveFailed = [st](const std::string& detail) { book::recordNotSaved(*st, detail); };
  if (const std::string bookSym = lib.symbolOfInstance(lib.root, "mcCon"); !bookSym.empty()) {
    linkWithState<Book>(lib, bookSym, state, PageRoles::read(lib));
    if (auto s = lib.symbolOfInstance(bookSym, "mcBookMe"); !s.empty()) linkWithState<BookmarkBar>(lib, s, state);
  }
  // The sound tracks and heading clips of the pack's tables; their factories keep the rows.
  std::shared_ptr<const lessons::Wiring> wiring = lessons::readWiring(lib);
  for (const lessons::TrackRow& row : wiring->tracks) linkWithState<lessons::SoundTrack>(lib, row.symbol, state, row.variant);
  for (const lessons::HeadingRow& row : wiring->headings) {
    std::string sub = row.subHeading;
    lib.link(row.symbol, [sub](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<lessons::HeadingClip>(std::move(s), sub); });
  }
  // Every controller the content places on a page, by its row's kind.
  linkPageKinds(lib, state);
  // The screens over the book: credits, settings, help, links, donations, the other apps.
  ui::registerClasses(lib, state);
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
  // Each of the learner's settings by its name.
  const json settings = state_.settings.toJson();
  for (auto& [name, value] : settings.items()) s[name] = value;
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

void App::showBook() {
  auto* root = state_.player() ? dynamic_cast<rt::Clip*>(state_.player()->root()) : nullptr;
  if (root && root->frameOfLabel("main") > 0) root->gotoAndStop(std::string("main"));
}

rt::Clip* App::book() const {
  auto* root = state_.player() ? dynamic_cast<rt::Clip*>(state_.player()->root()) : nullptr;
  if (!root) return nullptr;
  if (auto* b = root->child<rt::Clip>("mcCon")) return b;
  return root;
}

void App::openPage(int page) {
  if (gotoPage(page)) return;
  if (auto* b = book(); b && b != state_.player()->root()) b->gotoAndStop(page);
}

int App::pageCount(const rt::Library& lib) {
  auto root = lib.find(lib.root);
  if (!root) return 0;
  if (auto book = lib.find(lib.symbolOfInstance(lib.root, "mcCon"))) return book->frames;
  return root->frames;
}

Run::Run(rt::Clock& clock, platform::Backend backend, std::shared_ptr<rt::Library> lib, StartOptions o)
    : clock_(clock), backend_(std::move(backend)), lib_(std::move(lib)), options_(std::move(o)) {
  boot();
}

Run::~Run() { stop(); }

void Run::boot() {
  app_ = std::make_unique<App>(options_.config);
  AppState& state = app_->state();
  state.services = backend_.services;
  app_->link(*lib_);
  player_ = std::make_unique<rt::Player>(clock_, backend_.runtime, lib_);
  player_->setMaxCatchUp(options_.maxCatchUp);
  state.runOn(player_.get());
  player_->boot(options_.root);
  // The start screen has read the stored settings; these go over them for this run.
  for (auto& [name, value] : options_.settings) state.settings.set(name, value);
  if (!options_.settings.empty()) state.applySettings();
  if (options_.page > 0) {
    const int page = options_.page;
    App* app = app_.get();
    rt::Scheduler& s = player_->scheduler();
    s.after(nullptr, std::chrono::milliseconds(300), [app] { app->showBook(); });
    s.after(nullptr, std::chrono::milliseconds(400), [app, page] { app->openPage(page); });
  }
}

void Run::stop() {
  player_.reset();
  if (app_) app_->state().runOn(nullptr);
  app_.reset();
}

void Run::restart() {
  stop();
  if (backend_.restarting) backend_.restarting();
  if (auto* a = backend_.runtime.audio) a->stopAll();
  boot();
}

std::optional<std::string> checkSettings(const rt::Library& lib,
                                         const std::vector<std::pair<std::string, std::string>>& settings) {
  LearnerSettings check(SettingsTable::read(lib));
  for (auto& [name, value] : settings)
    if (auto err = check.set(name, value)) return err;
  return std::nullopt;
}

std::shared_ptr<rt::Library> loadLibrary(const std::string& dir, const platform::AssetReader& assets) {
  return content::loadPack(dir, assets);
}

}  // namespace app
