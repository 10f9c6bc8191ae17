#include "ui/credits_screen.h"

#include "platform/services.h"
#include "runtime/player.h"
#include "runtime/stage.h"
#include "shell/belmaro.h"
#include "shell/const.h"
#include "ui/url.h"

namespace {

constexpr std::chrono::milliseconds kFade{500};
constexpr std::chrono::milliseconds kActionDelay{200};

}  // namespace

CreditsScreen::CreditsScreen(std::shared_ptr<const rt::Symbol> symbol, AppState& app) : CreditsOverlay(std::move(symbol)), app_(app) {
  // Made transparent: it only shows through its fade-in.
  alpha = 0;
  if (auto* m = childByName("btnMail")) m->on(rt::ev::TAP, "mailHandler", [this](rt::Event&) { mailHandler(); });
  for (const char* n : {"mcHead", "pic1", "pic2", "nameHafiz", "mcBg"})
    if (auto* o = childByName(n)) o->on(rt::ev::TAP, "closeHandler", [this](rt::Event&) { closeHandler(); });
  // A backdrop drawn as a plain shape is hit on behalf of the screen itself: a tap whose target
  // is the screen fell on the backdrop (or on a drawing that takes no taps of its own).
  if (!dynamic_cast<rt::Container*>(childByName("mcBg")))
    on(rt::ev::TAP, "closeHandler", [this](rt::Event& e) {
      if (e.target() == this) closeHandler();
    });
  addFrameScript(1, [this] {
    stop();
    firstFrame();
  });
}

CreditsScreen::~CreditsScreen() = default;

void CreditsScreen::firstFrame() {
  auto& player = *app_.player();
  // The picture of the app beneath the overlay: the overlay itself is left out of it.
  // It is drawn on opaque white, whatever colour the stage shows around the app.
  const bool wasVisible = visible;
  const rt::Color stageColor = player.stage().color;
  visible = false;
  player.stage().color = rt::Color{255, 255, 255, 255};
  picture_ = player.renderStage(Const::STAGE_WIDTH, Const::STAGE_HEIGHT);
  player.stage().color = stageColor;
  visible = wasVisible;
  player.scheduler().after(self(), kActionDelay, [this] { wireActions(); });
}

void CreditsScreen::wireActions() {
  actionsWired_ = true;
  auto wire = [this](const char* name, void (CreditsScreen::*fn)()) {
    if (auto* o = childByName(name)) o->on(rt::ev::TAP, name, [this, fn](rt::Event&) { (this->*fn)(); });
  };
  wire("btnShareToFriends", &CreditsScreen::shareHandler);
  wire("btnRateUs", &CreditsScreen::rateHandler);
  wire("btnSendFeedback", &CreditsScreen::feedbackHandler);
  wire("btnOurWork", &CreditsScreen::ourWorkHandler);
}

void CreditsScreen::showHandler() {
  auto& tw = app_.player()->tweens();
  if (fade_) tw.cancel(fade_);
  fade_ = tw.alpha(self(), 0, 1, kFade, rt::Easing::ElasticIn, [this] { fade_ = 0; });
}

void CreditsScreen::closeHandler() {
  if (closing_) return;  // already fading out
  closing_ = true;
  auto& tw = app_.player()->tweens();
  if (fade_) tw.cancel(fade_);
  fade_ = tw.alpha(self(), alpha, 0, kFade, rt::Easing::ElasticIn, [this] {
    fade_ = 0;
    auto keep = self();  // the last owner may be creditWindow
    if (parent()) removeFromParent();
    if (app_.creditWindow.get() == this) app_.creditWindow.reset();
  });
}

void CreditsScreen::shareHandler() {
  auto* share = app_.services.share;
  if (!share) return;
  const std::string subject = Const::strAppName + " - A timepass game on android play store!";
  const std::string message = Const::strDescription() + ", Play '" + Const::strAppName + "' on android at " +
                              Const::strApplicationURL;
  // Plain text with the picture; the sheet's own sizes for it (800 × 800) are its matter.
  share->share(subject, message, picture_);
}

void CreditsScreen::rateHandler() {
  if (auto* rate = app_.services.rate) rate->prompt();
}

void CreditsScreen::feedbackHandler() {
  if (auto* mail = app_.services.mail) mail->compose(Const::strMakerEmail, Const::strAppName, "");
}

void CreditsScreen::ourWorkHandler() {
  if (auto* b = app_.services.browser) b->open(Const::strSocialPage, "_blank");
}

void CreditsScreen::mailHandler() {
  if (auto* b = app_.services.browser) b->open(ui::mailtoUrl(Const::strMakerEmail), "_blank");
}
