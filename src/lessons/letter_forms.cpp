#include "lessons/letter_forms.h"

#include "lessons/recorder.h"

#include <iterator>

#include "lessons/audio.h"
#include "shell/belmaro.h"

namespace lessons {

namespace {
constexpr FormsPage kForms2[] = {
    {1, "_29_ARBxx_fatha_common"},
    {2, "_31_ARBxx_kasra_common"},
    {3, "_33_ARBxx_damma_common"},
    {4, "_30_ARBxx_fathatan_common"},
    {5, "_32_ARBxx_kasratan_common"},
    {6, "_34_ARBxx_dammatan_common"},
    {8, "_39_ARBxx_taamarbutta_common"},
    {9, "_40_ARBxx_superscriptalif_common"},
    {11, "_41_ARBxx_laamalif_common"},
    {13, "_42_ARBxx_laamalifmadda_common"},
    {15, "_43_ARBxx_laamalifhamzaabove_common"},
    {17, "_44_ARBxx_laamalifhamzabelow_common"},
    {19, "_45_ARBxx_waawwithhamzaabove_common"},
    {22, "_47_ARBxx_alifmaqsura_common"},
    {23, "_35_ARBxx_alifwasla_common"},
    {25, "_36_ARBxx_madda_common"},
    {27, "_37_ARBxx_alifhamzaabove_common"},
    {29, "_38_ARBxx_alifwithhamzabelow_common"},
};

// The replay handlers' names, after the page's button: btnSnd1 → playFatha, btnSndN → playNFatha.
std::string replayKey(int page) { return page == 1 ? "playFatha" : "play" + std::to_string(page) + "Fatha"; }

void playWithPause(AppState& app, const rt::Sound& s) {
  app.stopAllSound();
  app.playIntoChannel(s);
  app.showPause();
  app.noteTappedSound(s.name());
}
}  // namespace

const FormsPage* forms2Pages(size_t* count) {
  *count = std::size(kForms2);
  return kForms2;
}

CharsForms::CharsForms(std::shared_ptr<const rt::Symbol> s, AppState& app, bool stopsOnTurn, std::string narration)
    : rt::Clip(std::move(s)), app_(app), stopsOnTurn_(stopsOnTurn), narration_(std::move(narration)) {
  addFrameScript(1, [this] { entry(); });
}

void CharsForms::entry() {
  stop();
  app_.stopAllSound();
  offerMicrophone(app_, *this);
  if (!narration_.name().empty()) {
    app_.playIntoChannel(narration_);
    if (auto* b = childByName("btnMufradaat"))
      b->on(rt::ev::TAP, "play21Handler", [this](rt::Event&) { playWithPause(app_, narration_); }, self());
  }
  // btnNext keeps the visibility it was placed with; manageNP is not run at entry.
  if (auto* p = childByName("btnPrev")) {
    p->visible = false;
    p->on(rt::ev::TAP, "prevHandler", [this](rt::Event&) { turn(-1); }, self());
  }
  if (auto* n = childByName("btnNext")) n->on(rt::ev::TAP, "nextHandler", [this](rt::Event&) { turn(+1); }, self());
}

void CharsForms::turn(int by) {
  if (auto* b = inner()) b->gotoAndStop(b->currentFrame() + by);
  manageNP();
}

void CharsForms::manageNP() {
  rt::Clip* b = inner();
  auto* prev = childByName("btnPrev");
  auto* next = childByName("btnNext");
  if (b && prev && next) {
    int at = b->currentFrame(), last = b->totalFrames();
    prev->visible = at != 1;
    next->visible = at != last;
  }
  if (stopsOnTurn_) app_.stopAllSound();
}

FormsBook::FormsBook(std::shared_ptr<const rt::Symbol> s, AppState& app) : rt::Clip(std::move(s)), app_(app) {
  struct Row {
    int page;
    const char* button;
    const char* key;
    const char* sound;
  };
  static constexpr Row rows[] = {{1, "btnSaran", "play21Handler", "akshro_ke_vifinn_roop_main"},
                                 {2, "btnSa", "play12Handler", "uper_ke_dusre_hisse"},
                                 {29, "btnSarans", "play21sHandler", "hamza_alif_keuper"}};
  for (const Row& r : rows) {
    addFrameScript(r.page, [this, r] {
      stop();
      // Page 29 keeps the sound it creates on arrival; the others create theirs at each tap.
      if (r.page == 29) page29_ = rt::Sound(r.sound);
      if (auto* b = childByName(r.button))
        b->on(rt::ev::TAP, r.key, [this, r](rt::Event&) { playWithPause(app_, r.page == 29 ? page29_ : rt::Sound(r.sound)); },
              self());
    });
  }
}

Forms2Book::Forms2Book(std::shared_ptr<const rt::Symbol> s, AppState& app) : rt::Clip(std::move(s)), app_(app) {
  for (const FormsPage& p : kForms2) {
    addFrameScript(p.page, [this, p] {
      stop();
      app_.stopAllSound();
      current_ = rt::Sound(p.sound);
      app_.playIntoChannel(current_);
      rt::Sound mine(p.sound);
      if (auto* b = childByName("btnSnd" + std::to_string(p.page)))
        b->on(rt::ev::TAP, replayKey(p.page), [this, mine](rt::Event&) {
              app_.stopAllSound();
              app_.playIntoChannel(mine);
            }, self());
    });
  }
}

SpeakingPicture::SpeakingPicture(std::shared_ptr<const rt::Symbol> s, AppState& app) : rt::Clip(std::move(s)), app_(app) {
  addFrameScript(2, [this] {
    stop();
    app_.playIntoChannel(rt::Sound("SndMatra"));
  });
}

ReplayingHeading::ReplayingHeading(std::shared_ptr<const rt::Symbol> s, AppState& app, int scriptFrame, std::string sound)
    : rt::Clip(std::move(s)), app_(app), sound_(std::move(sound)) {
  addFrameScript(scriptFrame, [this] {
    stop();
    if (!sound_.name().empty()) {
      app_.stopAllSound();
      app_.playIntoChannel(sound_);
    }
    // Keyed: reaching this frame again attaches nothing more.
    if (auto* h = childByName("mcHead")) h->on(rt::ev::CLICK, "headClickHandler", [this](rt::Event&) { play(); }, self());
  });
}

}  // namespace lessons
