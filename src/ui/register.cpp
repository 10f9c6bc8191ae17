#include "ui/register.h"

#include "shell/const.h"
#include "ui/apps_strip.h"
#include "ui/credits_screen.h"
#include "ui/outreach.h"
#include "ui/url.h"

namespace ui {

namespace {

void linkClip(rt::Library& lib, const std::string& symbol, const std::string& button, const std::string& address,
              bool storeOnly) {
  lib.link(symbol, [button, address, storeOnly](std::shared_ptr<const rt::Symbol> s) {
    return std::make_shared<LinkClip>(std::move(s), button, address, storeOnly);
  });
}

}  // namespace

void registerClasses(rt::Library& lib, AppState& state) {
  linkWithState<CreditsScreen>(lib, "CreditsScreen", state);
  lib.link<mcHelp>("mcHelp");
  lib.link<mcAppWithMask>("mcAppWithMask");
  lib.link<mcApps>("mcApps");
  lib.link<AppIcon>("AppIcon");
  lib.link<mcIcon>("mcIcon");
  lib.link<mcPaypal>("mcPaypal");
  lib.link<mcBankDetails>("mcBankDetails");
  lib.link<StoreEditionPicture>("sprite211");
  linkClip(lib, "mcDownloadPartTwo", "btnDownload", Const::strPartTwoURL, false);
  linkClip(lib, "mcAppLinkA", "btn", Const::strAppUrlA, true);
  linkClip(lib, "mcAppLinkB", "btn", Const::strAppUrlB, true);
  linkClip(lib, "mcAppLinkC", "btn", Const::strAppUrlC, false);
  linkClip(lib, "mcYouTube", "btnYoutube", withRawQuery(Const::strYouTubeChannel, Const::strYouTubeQuery), false);
  linkClip(lib, "our_other_apps", "btn1", Const::strMoreApps, false);
}

}  // namespace ui
