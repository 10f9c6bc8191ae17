/*
 * Ties symbol names of the content to the classes that run them, by giving the library a factory
 * for each. Factories that need the run's services hold a pointer into AppState, so the state must
 * outlive any use of them. The store edition flag is copied once, at registration, and a later
 * change of the config does not reach the clips.
 */
#include "ui/register.h"

#include "shell/const.h"
#include "ui/apps_strip.h"
#include "ui/credits_screen.h"
#include "ui/outreach.h"
#include "ui/settings_sheet.h"
#include "ui/url.h"

namespace ui {

namespace {

// Registers one symbol as a LinkClip. The strings are captured by value because the factory runs
// after this call has returned, when the caller's temporaries are gone.
void linkClip(rt::Library& lib, AppState& state, const std::string& symbol, const std::string& button,
              const std::string& address, bool storeOnly) {
  const platform::Services* services = &state.services;
  const bool storeEdition = state.config.isGooglePlayStore;
  lib.link(symbol, [services, button, address, storeOnly, storeEdition](std::shared_ptr<const rt::Symbol> s) {
    return std::make_shared<LinkClip>(std::move(s), *services, button, address, storeOnly, storeEdition);
  });
}

// Links a class whose constructor takes the symbol and the run's services.
template <class T>
void linkWithServices(rt::Library& lib, const std::string& symbol, AppState& state) {
  const platform::Services* services = &state.services;
  lib.link(symbol, [services](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<T>(std::move(s), *services); });
}

}  // namespace

void registerClasses(rt::Library& lib, AppState& state) {
  linkWithState<CreditsScreen>(lib, "CreditsScreen", state);
  // The settings symbol is found through the instance named mcSettings on the root, so lib.root
  // has to be set before this call. When no such instance exists, the sheet is not linked.
  if (auto s = lib.symbolOfInstance(lib.root, "mcSettings"); !s.empty()) linkWithState<SettingsSheet>(lib, s, state);
  lib.link<mcHelp>("mcHelp");
  const bool storeEdition = state.config.isGooglePlayStore;
  lib.link("mcAppWithMask", [storeEdition](std::shared_ptr<const rt::Symbol> s) {
    return std::make_shared<mcAppWithMask>(std::move(s), storeEdition);
  });
  linkWithServices<mcApps>(lib, "mcApps", state);
  lib.link<AppIcon>("AppIcon");
  lib.link<mcIcon>("mcIcon");
  linkWithServices<mcPaypal>(lib, "mcPaypal", state);
  lib.link<mcBankDetails>("mcBankDetails");
  lib.link("sprite211", [storeEdition](std::shared_ptr<const rt::Symbol> s) {
    return std::make_shared<StoreEditionPicture>(std::move(s), storeEdition);
  });
  // The last argument is storeOnly: with true the clip hides itself outside the store edition,
  // with false it shows in both.
  linkClip(lib, state, "mcDownloadPartTwo", "btnDownload", Const::strPartTwoURL, false);
  linkClip(lib, state, "mcAppLinkA", "btn", Const::strAppUrlA, true);
  linkClip(lib, state, "mcAppLinkB", "btn", Const::strAppUrlB, true);
  linkClip(lib, state, "mcAppLinkC", "btn", Const::strAppUrlC, false);
  // The query is joined here, once, and is expected to be encoded already.
  linkClip(lib, state, "mcYouTube", "btnYoutube", withRawQuery(Const::strYouTubeChannel, Const::strYouTubeQuery), false);
  linkClip(lib, state, "our_other_apps", "btn1", Const::strMoreApps, false);
}

}  // namespace ui
