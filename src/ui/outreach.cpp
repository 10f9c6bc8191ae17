/*
 * Wires the clips that lead to the credits, to outside addresses and to the donation page. Each
 * one sets up a script for frame 1 that stops the clip and then attaches its listeners or sets its
 * visibility. Named children are looked up in that script, not in the constructor, and a missing
 * one is skipped. The browser service is fetched at the moment of the click, and a null one makes
 * the click do nothing.
 */
#include "ui/outreach.h"

#include "platform/services.h"
#include "runtime/player.h"
#include "shell/const.h"
#include "ui/url.h"

namespace ui {

namespace {

// Looks at direct children only, in child order; a button nested deeper is not found.
rt::DisplayObject* firstButton(rt::Container& c) {
  for (auto& ch : c.children())
    if (dynamic_cast<rt::Button*>(ch.get())) return ch.get();
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- help

mcHelp::mcHelp(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {
  addFrameScript(1, [this] {
    stop();
    auto* btn = childByName("btnHelp");
    if (!btn) return;
    btn->on(rt::ev::TAP, "helpHandler", [btn](rt::Event&) {
      rt::Event e(Const::GO_TO_CREDITS, true);
      btn->dispatch(e);
    });
  });
}

// ---------------------------------------------------------------- links

LinkClip::LinkClip(std::shared_ptr<const rt::Symbol> symbol, const platform::Services& services, std::string button,
                   std::string address, bool storeOnly, bool storeEdition)
    : rt::Clip(std::move(symbol)), services_(services), button_(std::move(button)), address_(std::move(address)),
      storeOnly_(storeOnly), storeEdition_(storeEdition) {
  addFrameScript(1, [this] {
    stop();
    // Hiding does not end the script, so the button of a hidden clip is wired as well.
    if (storeOnly_ && !storeEdition_) visible = false;
    rt::DisplayObject* btn = childByName(button_);
    if (!btn) btn = firstButton(*this);
    if (!btn) return;
    btn->on(rt::ev::CLICK, "linkHandler", [this](rt::Event&) {
      if (auto* b = services_.browser) b->open(address_, "_blank");
    });
  });
}

StoreEditionPicture::StoreEditionPicture(std::shared_ptr<const rt::Symbol> symbol, bool storeEdition)
    : rt::Clip(std::move(symbol)) {
  addFrameScript(1, [this, storeEdition] {
    stop();
    visible = storeEdition;
  });
}

// ---------------------------------------------------------------- donations

mcPaypal::mcPaypal(std::shared_ptr<const rt::Symbol> symbol, const platform::Services& services)
    : rt::Clip(std::move(symbol)), services_(services) {
  addFrameScript(1, [this] {
    stop();
    firstFrame();
  });
}

void mcPaypal::firstFrame() {
  strDonate = DEFAULT_AMOUNT;
  group_ = std::make_unique<RadioButtonGroup>(GROUP_NAME);
  // A missing button takes no slot: without rb3, rb4 becomes index 2 of the group. Nothing is
  // selected here, so until a click the amount stays at the default set above.
  for (int i = 1; i <= 6; ++i)
    if (auto* rb = child<rt::Clip>("rb" + std::to_string(i))) group_->add(*rb, self());
  // The group delivers its CLICK after the choice is made, so selection() is already the new
  // button.
  group_->on(rt::ev::CLICK, "mcPaypal.amount", [this](rt::Event&) {
    if (auto* sel = group_->selection()) strDonate = sel->value();
  });
  if (auto* s = childByName("submit")) s->on(rt::ev::CLICK, "submitHandler", [this](rt::Event&) { submitHandler(); });
  if (auto* c = childByName("btnClose")) c->on(rt::ev::TAP, "closeHandler", [this](rt::Event&) { closeHandler(); });
}

void mcPaypal::submitHandler() {
  auto* b = services_.browser;
  if (!b) return;
  const std::string request = donationRequest(Const::strPaymentURL, Const::strHostedButtonId, strDonate);
  // A request that cannot be opened leaves the popup open.
  if (b->open(request, "_top")) visible = false;
}

void mcPaypal::closeHandler() { visible = false; }

mcBankDetails::mcBankDetails(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {
  addFrameScript(1, [this] {
    stop();
    on(rt::ev::TAP, "closeHandler", [this](rt::Event&) { visible = false; });
  });
}

}  // namespace ui
