#include "shell/belmaro.h"

#include "runtime/player.h"
#include "runtime/text_field.h"
#include "shell/const.h"

namespace {
constexpr int64_t kMs = 1000;
}

struct Belmaro::Impl {
  rt::Scheduler::TaskId wiring = 0;
};

Belmaro::Belmaro(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)), impl_(std::make_unique<Impl>()) {
  THIS = this;
  ROOT = this;
  addFrameScript(1, [this] {
    stop();
    stopAllSound();
    if (auto* play = dynamic_cast<rt::DisplayObject*>(control("mcPlay")))
      play->on(rt::ev::TAP, "playHandler", [this](rt::Event&) { gotoAndStop("main"); });
  });
  int main = frameOfLabel("main");
  if (main > 0)
    addFrameScript(main, [this] {
      stop();
      auto& pl = rt::Player::get();
      if (impl_->wiring) pl.scheduler().cancel(impl_->wiring);
      impl_->wiring = pl.scheduler().after(self(), 40 * kMs, [this] {
        impl_->wiring = 0;
        if (auto* p = control("btnPause")) {
          p->visible = false;
          p->on(rt::ev::TAP, "stopAllHandler", [](rt::Event&) { stopAllHandler(); });
        }
        if (auto* p = control("btnPrev")) {
          p->visible = false;
          p->on(rt::ev::TAP, "prevHandler", [this](rt::Event&) {
            if (auto* b = book()) b->gotoAndStop(b->currentFrame() - 1);
            manageNP();
          });
        }
        if (auto* n = control("btnNext"))
          n->on(rt::ev::TAP, "nextHandler", [this](rt::Event&) {
            if (auto* b = book()) b->gotoAndStop(b->currentFrame() + 1);
            manageNP();
          });
        if (auto* b = book()) rt::Player::get().tweens().alpha(b->self(), 0, 1, 1000, rt::Easing::Default);
        if (auto* t = dynamic_cast<rt::TextField*>(control("txtPage")))
          if (auto* b = book()) t->text = getPageNumber(b->currentFrame(), b->totalFrames());
        if (auto* l = control("mcLoop"))
          l->on(rt::ev::TAP, "loopHandler", [this](rt::Event&) { loopHandler(); });
      });
    });
}

Belmaro::~Belmaro() {
  if (THIS == this) THIS = nullptr;
  if (ROOT == this) ROOT = nullptr;
}

void Belmaro::resetStatics() {
  THIS = nullptr;
  ROOT = nullptr;
  creditWindow.reset();
  lang = "hi";
  SndChannel.reset();
  LOOPING = true;
  FRAME_STR = "_1";
  so_Bookmark.reset();
  arrBookMe.clear();
}

rt::Clip* Belmaro::book() const { return dynamic_cast<rt::Clip*>(childByName("mcCon")); }

rt::DisplayObject* Belmaro::control(const std::string& name) const { return childByName(name); }

void Belmaro::stopAllSound() {
  if (SndChannel) SndChannel->stop();
  if (rt::Player::exists()) rt::Player::get().stopAllSounds();
  Belmaro* root = ROOT;
  if (!root || !root->bookShown()) return;
  if (auto* p = root->control("btnPause")) p->visible = false;
  rt::Clip* b = root->book();
  if (!b) return;
  for (const char* n : {"mcSound1", "mcSound2"})
    if (auto* t = b->child<rt::Clip>(n)) t->gotoAndStop(1);
  if (auto* a = root->child<rt::Clip>("mcAlifBaTaSnd")) a->gotoAndStop(1);
}

void Belmaro::stopAllHandler() {
  Belmaro* root = ROOT;
  if (root) {
    if (auto* p = root->control("btnPause")) p->visible = false;
    if (rt::Clip* b = root->book())
      for (const char* n : {"mcSound1", "mcSound2", "no1", "mcHeadSnd"})
        if (auto* c = b->child<rt::Clip>(n)) c->gotoAndStop(1);
  }
  stopAllSound();
}

void Belmaro::loopHandler() {
  if (auto* l = child<rt::Clip>("mcLoop")) l->play();
}

std::string Belmaro::getPageNumber(int page, int) {
  return page < 10 ? "0" + std::to_string(page) : std::to_string(page);
}

void Belmaro::manageNP() {
  rt::Clip* b = book();
  if (!b) return;
  int page = b->currentFrame(), count = b->totalFrames();
  auto* prev = control("btnPrev");
  auto* next = control("btnNext");
  if (prev && next) {
    prev->visible = page != 1;
    next->visible = page != count || page == 1;
  }
  if (auto* t = dynamic_cast<rt::TextField*>(control("txtPage"))) t->text = getPageNumber(page, count);
  if (auto* bar = b->child<rt::Container>("mcBookMe"))
    if (auto* win = bar->childByName("mcWinBookList")) win->visible = false;
}

void Belmaro::showCloseAlert() {}
void Belmaro::showNotification() {}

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
