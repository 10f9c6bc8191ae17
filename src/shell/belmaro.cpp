#include "shell/belmaro.h"

#include <cstdlib>

#include "commons/events/touch_tool_event.h"
#include "commons/utils/touch_tool.h"
#include "platform/services.h"
#include "runtime/player.h"
#include "runtime/text_field.h"
#include "shell/const.h"
#include "utils/random.h"

namespace {
constexpr int64_t kDayMs = 24 * 60 * 60 * 1000;

// Touch input is delivered as touch points: every pointer, mouse or finger, already is one on
// this runtime, so asking for it changes nothing; the call marks where the content asks.
void setTouchPoints() {}
}  // namespace

struct Belmaro::Impl {
  rt::Scheduler::TaskId wiring = 0;        // the book state's 40 ms set-up
  rt::Scheduler::TaskId reminder = 0;      // the start script's 200 ms reminder
  std::weak_ptr<rt::DisplayObject> tracker;
  platform::ShareService* share = nullptr;  // made available by the start script
  platform::MailService* mail = nullptr;
  bool asking = false;  // the exit confirmation is open: one at a time
};

Belmaro::Belmaro(std::shared_ptr<const rt::Symbol> symbol, AppState& state)
    : rt::Clip(std::move(symbol)), state_(state), impl_(std::make_unique<Impl>()) {
  // 1. The start script on frame 1, the book script on the book state's frame.
  addFrameScript(1, [this] { startScript(); });
  if (int main = frameOfLabel("main"); main > 0) addFrameScript(main, [this] { bookScript(); });
  // 2. The one instance, reached by every screen: the main timeline of the run's player
  // (AppState::THIS, ROOT).
  // 3. Any screen asks for the credits with a bubbling event.
  on(Const::GO_TO_CREDITS, "gotoCreditsHandler", [this](rt::Event&) { gotoCreditsHandler(); });
  // 4. Show all: the 750 × 1334 stage is scaled by one factor into the window, bands where the
  // proportions differ. The renderers of this runtime always draw the stage that way.
  // 5. The device stays awake while the app runs.
  if (rt::Player* pl = player()) {
    if (auto* k = state_.services.keepAwake) k->keepAwake(true);
    state_.utils.seed(static_cast<uint64_t>(pl->wallMs()));
  }
}

Belmaro::~Belmaro() = default;

// ---------------------------------------------------------------- start screen

void Belmaro::startScript() {
  auto& pl = *player();
  const auto& p = state_.services;
  // 1. Swipe tracking from scratch, with a fresh pointer tracker.
  setupTouch();
  // 2. Taps as touch points.
  setTouchPoints();
  // 3. Hold on the start screen.
  stop();
  wireStartScreen();
  // 4. Silence (on the start screen: the channel and the global stop only).
  stopAllSound();
  // 5, 6. The dialog and notification service, the share and e-mail service: the platform's own,
  // where it has them.
  impl_->share = p.share;
  impl_->mail = p.mail;
  // 7. The rate prompt: set up here, raised only by the credits overlay.
  if (p.rate) {
    platform::RateSettings r;
    r.appId = "";
    r.title = Const::strAppName;
    r.message = "If you like this app, please rate it.";
    r.ok = "OK";
    r.later = "Maybe another time";
    r.never = "Don't ask again";
    r.daysUntilPrompt = 0;
    r.launchesUntilPrompt = 0;
    r.eventsUntilPrompt = 0;
    r.daysBeforeReminding = 3;
    p.rate->setup(r);
  }
  // The learner's record (last page, items heard, settings): read once a run, before the book.
  state_.loadLearner();
  // 8. The device keys, application-wide. Keyed: a second start adds nothing.
  pl.keys().on(
      rt::ev::KEY_DOWN, "checkKeypress",
      [this](rt::Event& e) {
        if (auto* k = dynamic_cast<rt::KeyEvent*>(&e)) checkKeypress(*k);
      },
      self());
  // 9.
  NOTIFICATION_ID = 6543;
  // 10. Notifications: registered, heard (to no effect), dark dialogs, the reminder 200 ms on.
  if (p.dialog) p.dialog->setDarkTheme(true);
  if (p.notifications) {
    p.notifications->registerApp();
    p.notifications->onReceived = [] {};
    p.notifications->onResumed = [] {};
    if (impl_->reminder) pl.scheduler().cancel(impl_->reminder);
    impl_->reminder = pl.scheduler().after(self(), std::chrono::milliseconds(200), [this] {
      impl_->reminder = 0;
      showNotification();
    });
  }
}

void Belmaro::wireStartScreen() {
  // The play control: a tap anywhere on it enters the book state (its taps come as touch points).
  if (auto* play = control("mcPlay")) play->on(rt::ev::TAP, "playBtnHandler", [this](rt::Event&) { playBtnHandler(); });
  // The exit clip: a click closes the app at once, without the confirmation.
  if (auto* close = control("btnClose"))
    close->on(rt::ev::CLICK, "closeHandler", [this](rt::Event&) { player()->requestExit(); });
}

void Belmaro::playBtnHandler() { gotoAndStop("main"); }

void Belmaro::setupTouch() {
  _objTouchOrigin.reset();
  _iMouseStartX = _iMouseStartY = _iMouseCurrX = _iMouseCurrY = 0;
  i_diffX = i_diffY = 0;
  _strTouchDirection.clear();
  // One tracker at a time: the one from an earlier start leaves with its listeners, so that a
  // gesture is reported once.
  if (auto old = impl_->tracker.lock()) old->removeFromParent();
  auto tool = std::make_shared<TouchTool>(self(), state_.config.touch);
  tool->on(TouchToolEvent::TOUCH_DOWN, "touchDown", [this](rt::Event& e) {
    if (auto* t = dynamic_cast<TouchToolEvent*>(&e)) touchDown(*t);
  });
  tool->on(TouchToolEvent::TOUCH_UP, "touchUp", [this](rt::Event& e) {
    if (auto* t = dynamic_cast<TouchToolEvent*>(&e)) touchUp(*t);
  });
  addChild(tool);
  impl_->tracker = tool;
  tool->InitTouchMode();
}

TouchTool* Belmaro::touchTool() const { return dynamic_cast<TouchTool*>(impl_->tracker.lock().get()); }

void Belmaro::showNotification() {
  auto* n = state_.services.notifications;
  if (!n) return;
  n->cancelAll();
  platform::Notification note;
  note.id = NOTIFICATION_ID;
  note.dueMs = player()->wallMs() + kDayMs;
  note.title = "सलाम!";
  note.message = "आज आपने Belmaro भाग 1 नहीं पढ़ा है!";
  note.action = "अभी पढे।";
  n->schedule(note);
}

void Belmaro::showCloseAlert() {
  auto* d = state_.services.dialog;
  if (!d || impl_->asking) return;
  impl_->asking = true;
  std::weak_ptr<rt::DisplayObject> me = self();
  d->show("Confirmation", "Do you really want to exit?", "YES!", "NO!", [this, me](const std::string& chosen) {
    if (me.expired() || !player()) return;
    impl_->asking = false;
    if (chosen == "YES!") player()->requestExit();
  });
}

// ---------------------------------------------------------------- keys

void Belmaro::checkKeypress(rt::KeyEvent& e) {
  switch (e.key) {
    case rt::Key::Back: {
      e.preventDefault();
      e.stopPropagation();
      if (state_.backClosesPanel && state_.backClosesPanel()) return;
      if (auto& credits = state_.creditWindow) {
        credits->closeHandler();
        return;
      }
      // The settings sheet closes first.
      if (auto* sheet = bookShown() ? control("mcSettings") : nullptr; sheet && sheet->visible) {
        sheet->visible = false;
        return;
      }
      if (bookShown()) {
        backOnePlace();
        return;
      }
      showCloseAlert();
      return;
    }
    case rt::Key::Menu:
      e.preventDefault();
      e.stopPropagation();
      return;
    case rt::Key::Search:
      showCloseAlert();
      return;
    case rt::Key::Other:
      return;
  }
}

// ---------------------------------------------------------------- credits

void Belmaro::gotoCreditsHandler() {
  if (state_.creditWindow) return;
  auto made = player()->library().create("CreditsScreen");
  auto screen = std::dynamic_pointer_cast<CreditsOverlay>(made);
  if (!screen) return;  // the pack has no overlay: the screen stays as it is
  addChild(screen);
  state_.creditWindow = screen;
  screen->runInitialScripts();
  if (state_.creditWindow == screen) screen->showHandler();
  stopAllSound();
}

// ---------------------------------------------------------------- book state

void Belmaro::bookScript() {
  stop();
  setTouchPoints();
  auto& pl = *player();
  if (impl_->wiring) pl.scheduler().cancel(impl_->wiring);
  impl_->wiring = pl.scheduler().after(self(), std::chrono::milliseconds(40), [this] {
    impl_->wiring = 0;
    delayCall1();
  });
}

void Belmaro::delayCall1() {
  if (!bookShown()) return;
  if (auto* p = control("btnPause")) {
    p->visible = false;
    p->on(rt::ev::TAP, "stopAllHandler", [this](rt::Event&) { stopAllHandler(); });
  }
  if (auto* b = control("btnBack")) b->on(rt::ev::TAP, "backHandler", [this](rt::Event&) { backHandler(); });
  if (auto* p = control("btnPrev")) {
    // Hidden on page 1. A chapter button works from the first moment, so a chapter opened in
    // these 40 ms keeps its previous button.
    rt::Clip* b = book();
    p->visible = b && b->currentFrame() > 1;
    p->on(rt::ev::TAP, "prevHandler", [this](rt::Event&) { prevHandler(); });
  }
  if (auto* n = control("btnNext")) n->on(rt::ev::TAP, "nextHandler", [this](rt::Event&) { nextHandler(); });
  if (auto* b = book()) player()->tweens().alpha(b->self(), 0, 1, std::chrono::milliseconds(1000), rt::Easing::Default);
  if (auto* t = dynamic_cast<rt::TextField*>(control("txtPage")))
    if (auto* b = book()) t->text = getPageNumber(b->currentFrame(), b->totalFrames());
  if (auto* p = control("btnPage")) p->on(rt::ev::TAP, "openPagePopup", [this](rt::Event&) { openPagePopup(); });
  if (auto* l = control("mcLoop")) l->on(rt::ev::TAP, "loopHandler", [this](rt::Event&) { loopHandler(); });
}

void Belmaro::backOnePlace() {
  rt::Clip* b = book();
  if (b && b->currentFrame() > 1) {
    b->gotoAndStop(1);
    manageNP();
  } else {
    gotoAndStop("start");
  }
}

void Belmaro::backHandler() {
  stopAllSound();
  backOnePlace();
}

void Belmaro::prevHandler() {
  if (auto* b = book()) b->gotoAndStop(b->currentFrame() - 1);
  manageNP();
}

void Belmaro::nextHandler() {
  if (auto* b = book()) b->gotoAndStop(b->currentFrame() + 1);
  manageNP();
}

void Belmaro::openPagePopup() {
  if (auto* d = control("mcPageDialog")) d->visible = !d->visible;
}

rt::Clip* Belmaro::book() const { return dynamic_cast<rt::Clip*>(childByName("mcCon")); }

rt::DisplayObject* Belmaro::control(const std::string& name) const { return childByName(name); }

// ---------------------------------------------------------------- audio state

void Belmaro::loopHandler() {
  if (auto* l = child<rt::Clip>("mcLoop")) l->play();
}

// ---------------------------------------------------------------- pages

std::string Belmaro::getPageNumber(int page, int) {
  return page >= 0 && page < 10 ? "0" + std::to_string(page) : std::to_string(page);
}

void Belmaro::manageNP() {
  rt::Clip* b = book();
  if (!b) return;
  int page = b->currentFrame(), count = b->totalFrames();
  auto* prev = control("btnPrev");
  auto* next = control("btnNext");
  if (page == 1) {
    if (prev) prev->visible = false;
    if (next) next->visible = true;
  } else if (page == count) {
    if (prev) prev->visible = true;
    if (next) next->visible = false;
  } else {
    if (prev) prev->visible = true;
    if (next) next->visible = true;
  }
  if (auto* t = dynamic_cast<rt::TextField*>(control("txtPage"))) t->text = getPageNumber(page, count);
  if (auto* bar = b->child<rt::Container>("mcBookMe"))
    if (auto* win = bar->childByName("mcWinBookList")) win->visible = false;
}

// ---------------------------------------------------------------- swipes

Belmaro::Swipe Belmaro::classifySwipe(int startX, int startY, int endX, int endY) {
  const int dx = std::abs(endX - startX), dy = std::abs(endY - startY);
  if (dy >= dx) return {endY < startY ? "up" : "down", false};
  if (endX > startX) return {"right", dx > SWIPE_MIN};
  return {"left", dx > SWIPE_MIN};
}

void Belmaro::touchDown(const TouchToolEvent& e) {
  _objTouchOrigin = TouchOrigin{e.params.x, e.params.y, e.params.z};
  _iMouseStartX = static_cast<int>(e.params.x);
  _iMouseStartY = static_cast<int>(e.params.y);
  _strTouchDirection.clear();
}

void Belmaro::touchUp(const TouchToolEvent& e) {
  if (!_objTouchOrigin) return;
  _iMouseCurrX = static_cast<int>(e.params.x);
  _iMouseCurrY = static_cast<int>(e.params.y);
  i_diffX = std::abs(_iMouseCurrX - _iMouseStartX);
  i_diffY = std::abs(_iMouseCurrY - _iMouseStartY);
  Swipe s = classifySwipe(_iMouseStartX, _iMouseStartY, _iMouseCurrX, _iMouseCurrY);
  _strTouchDirection = s.direction;
  // The gesture ends here, before the page turns: whatever the turn runs, this release is not
  // acted upon twice.
  _objTouchOrigin.reset();
  // The settings sheet is modal: a swipe over it turns no page beneath.
  auto* sheet = bookShown() ? control("mcSettings") : nullptr;
  if (s.turns && !(sheet && sheet->visible)) {
    if (s.direction == "right")
      gotoLeft();
    else
      gotoRight();
  }
  _iMouseStartX = _iMouseStartY = 0;
  _strTouchDirection.clear();
}

void Belmaro::gotoLeft() {
  rt::Clip* b = book();
  if (!b || currentLabel() != "main") return;
  if (b->currentFrame() < b->totalFrames()) {
    b->gotoAndStop(b->currentFrame() + 1);
    manageNP();
  }
}

void Belmaro::gotoRight() {
  rt::Clip* b = book();
  if (!b || currentLabel() != "main") return;
  if (b->currentFrame() > 1) {
    b->gotoAndStop(b->currentFrame() - 1);
    manageNP();
  }
}
