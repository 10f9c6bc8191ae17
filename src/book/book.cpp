/*
 * Gives each page of the book its step when its frame is entered: playback stops, the bookmark
 * flags are refreshed if the store has news, the page is recorded for the learner, and the step of
 * the page's role runs. The index and the scrolling pages then take one path, a short timer that
 * binds the page's `clip` to the book's single scroll binding. That binding's press hook keeps the
 * drag start in `stY`, which getDiff() measures against, while the chapter buttons keep a press
 * position of their own.
 */
#include "book/book.h"

#include <cmath>
#include <cstdlib>

#include "book/bookmark_bar.h"
#include "runtime/player.h"
#include "shell/belmaro.h"
#include "shell/const.h"

namespace {
// Drops the fraction toward zero, so 50.9 counts as 50 and -50.9 as -50. The drag tests compare
// these whole units.
int whole(double v) { return static_cast<int>(v); }
}  // namespace

Book::Book(std::shared_ptr<const rt::Symbol> symbol, AppState& app, PageRoles roles)
    : rt::Clip(std::move(symbol)), app_(app), roles_(std::move(roles)) {
  // Frames count from 1, so the loop includes totalFrames(). The page number is captured by value
  // because the script runs long after the loop has ended.
  for (int page = 1; page <= totalFrames(); ++page) addFrameScript(page, [this, page] { enterPage(page); });
}

rt::ScrollerSettings Book::scrollSettings() {
  rt::ScrollerSettings s;
  s.orientation = rt::ScrollerSettings::Orientation::Vertical;
  s.viewW = Const::STAGE_WIDTH;
  s.viewH = Const::STAGE_HEIGHT;
  s.easing = rt::Easing::ExpoOut;
  s.durationMs = 500;
  s.holdArea = 10;
  s.stickAtEnds = false;
  s.startPercent = 0;
  return s;
}

void Book::enterPage(int page) {
  stop();
  // A new screen shows what another copy of the app (a second window) has kept since.
  if (app_.takeInStore())
    if (auto* bar = child<BookmarkBar>("mcBookMe")) bar->takeInFlags();
  // The place to continue at next time: any page but the index.
  if (page != roles_.index) app_.learner.pageOpened(page);
  using Role = PageRoles::Role;
  static constexpr struct {
    Role role;
    void (Book::*enter)();
  } kSteps[] = {{Role::Index, &Book::enterIndex},     {Role::Last, &Book::enterLastPage},
                {Role::Quiet, &Book::enterQuiet},     {Role::GlobalStop, &Book::enterGlobalStop},
                {Role::Scroll, &Book::enterScroll},   {Role::Plain, &Book::enterPlain}};
  const Role role = roles_.of(page);
  // Each role has one row in the table, so a single step runs. A new role without a row would
  // enter its pages with no step at all and no error.
  for (const auto& step : kSteps)
    if (step.role == role) (this->*step.enter)();
}

void Book::enterGlobalStop() { app_.player()->stopAllSounds(); }

void Book::enterScroll() {
  app_.stopAllSound();
  armScrollLater();
}

void Book::enterPlain() { app_.stopAllSound(); }

void Book::enterIndex() {
  // Touch points (every pointer is one here); the mask only clips the list and is never drawn.
  if (auto* m = childByName("mcMask")) m->visible = false;
  // No drag has begun on the new index yet, so the values of an earlier page must not count. No
  // sound is stopped in this step; the index content does that in its own frame script.
  stY = 0;
  pressX_ = 0;
  pressListY_ = 0;
  wireChapters();
  armScrollLater();
}

void Book::enterLastPage() {
  app_.stopAllSound();
  auto* paypal = childByName("btnPaypal");
  auto* bank = childByName("btnBankTransfer");
  if (paypal)
    paypal->on(rt::ev::TAP, "showPaypal", [this](rt::Event&) {
      if (auto* p = childByName("mcPopup")) p->visible = true;
    });
  if (bank)
    bank->on(rt::ev::TAP, "showBankTransfer", [this](rt::Event&) {
      if (auto* p = childByName("mcPopup2")) p->visible = true;
    });
  if (app_.config.isGooglePlayStore) {
    if (paypal) paypal->visible = false;
    if (bank) bank->visible = false;
  }
}

void Book::armScrollLater() {
  // The timer belongs to the page's clip: leaving the page within the 50 ms cancels it.
  auto* clip = childByName("clip");
  if (!clip) return;
  app_.player()->scheduler().after(clip->self(), std::chrono::milliseconds(SCROLL_DELAY_MS), [this] { setClipScroll(); });
}

void Book::wireChapters() {
  auto* clip = child<rt::Container>("clip");
  auto* list = clip ? clip->child<rt::Container>("mcChaptersBtn") : nullptr;
  if (!list) return;
  for (auto& ch : list->children()) {
    auto* btn = dynamic_cast<rt::Button*>(ch.get());
    if (!btn) continue;
    btn->on(rt::ev::POINTER_DOWN, "chapterPress", [this](rt::Event& e) {
      auto* p = dynamic_cast<rt::PointerEvent*>(&e);
      auto* c = childByName("clip");
      if (!p || !c) return;
      // The finger's x is kept but the list's y: a vertical drag shows in how far the list moved,
      // a sideways one only in the finger.
      pressX_ = whole(p->stageX);
      pressListY_ = whole(c->y);
    });
    rt::DisplayObject* me = btn;
    btn->on(rt::ev::TAP, "chapterTap", [this, me](rt::Event& e) {
      auto* p = dynamic_cast<rt::PointerEvent*>(&e);
      auto* c = childByName("clip");
      if (!p || !c) return;
      int dx = std::abs(whole(p->stageX) - pressX_);
      int dy = std::abs(whole(c->y) - pressListY_);
      // Press at x 300 with the list at -120, then tap at x 320 with the list at -180: dx is 20
      // but dy is 60, over the limit of 50, so no chapter opens.
      if (dx > TAP_LIMIT || dy > TAP_LIMIT) return;  // the finger dragged the list
      std::string key = me->name;
      // A button named btnAbc leads to the frame labelled _Abc; button names and frame labels have
      // to be kept in step.
      if (auto at = key.find("btn"); at != std::string::npos) key.erase(at, 3);
      int page = frameOfLabel("_" + key);
      if (page <= 0) return;  // no such chapter page: the index stays
      gotoAndStop(page);
      if (Belmaro* main = app_.THIS()) main->manageNP();
    });
  }
}

void Book::setClipScroll() {
  auto* clip = childByName("clip");
  if (!clip) return;
  // Made at the first arming and then reused; the attach below moves it to the clip of the page
  // now shown.
  if (!scroll_) scroll_ = std::make_unique<rt::ScrollBinding>(scrollSettings());
  if (auto* m = childByName("mcMask")) clip->mask = m->self();
  // The listeners belong to the page's clip and leave with it.
  rt::ScrollBinding::Hooks hooks;
  hooks.onPress = [this] {
    if (auto* c = childByName("clip")) stY = whole(std::abs(c->y));
  };
  scroll_->attach(clip->self(), clip->self(), clip->height(), std::move(hooks));
}

int Book::getDiff() const {
  auto* clip = childByName("clip");
  if (!clip) return 0;
  // Both positions count by their distance from 0: a press at -100 and a clip now at -160 give
  // |100 - 160| = 60. Without a `clip` the answer is 0, which a caller reads as a tap.
  return whole(std::abs(stY - std::abs(clip->y)));
}
