// The credits overlay, the strip and page 68 in the app booted with the real pack.
#include <gtest/gtest.h>

#include "harness.h"
#include "shell/belmaro.h"
#include "shell/const.h"
#include "ui/apps_strip.h"
#include "ui/credits_screen.h"

namespace {

// Counts the overlays among the root's direct children, so a screen that has been closed and taken
// off the root no longer counts.
int overlays(harness::App& app) {
  int n = 0;
  for (auto& c : app.root().children())
    if (dynamic_cast<CreditsScreen*>(c.get())) ++n;
  return n;
}

// Sends the tap straight to the button without a hit test. The second request thus arrives even
// though the first overlay already covers the button, which a tap through the stage could not do.
void askForCredits(rt::DisplayObject& help) {
  rt::PointerEvent tap(rt::ev::TAP, 0, 0, 0);
  help.dispatch(tap);
}

TEST(CreditsApp, TwoHelpTapsInQuickSuccessionOpenOneScreen) {
  REQUIRE_PACK();
  harness::App app;
  app.enterBook();
  auto* help = app.find("**/mcHelp/btnHelp");
  ASSERT_NE(help, nullptr);
  askForCredits(*help);
  askForCredits(*help);
  EXPECT_EQ(overlays(app), 1);
  EXPECT_EQ(app.state()["credits"], true);
  // A real tap on the help button opens it too, on top of everything.
  app.wait(600);
  // The first overlay has to be gone before the real tap, or it would lie over the help button.
  // Each 600 ms wait outlasts the half-second fade.
  app.key(rt::Key::Back);
  app.wait(600);
  EXPECT_EQ(app.state()["credits"], false);
  app.tap("**/mcHelp/btnHelp");
  EXPECT_EQ(app.state()["credits"], true);
  // Children are drawn in order, so the last child of the root is the one on top.
  EXPECT_NE(dynamic_cast<CreditsScreen*>(app.root().children().back().get()), nullptr);
}

TEST(CreditsApp, BackClosesOnlyTheOverlay) {
  REQUIRE_PACK();
  struct Case {
    const char* where;
    int page;  // 0: the start screen
  };
  // The number steers the set-up: 0 stays on the start screen, 1 takes the page the book opens on,
  // and 5 turns further.
  for (const Case& c : {Case{"start screen", 0}, Case{"index", 1}, Case{"lesson page", 5}}) {
    harness::App app;
    if (c.page) {
      app.enterBook();
      if (c.page > 1) app.gotoPage(c.page);
    }
    // The request is dispatched on the root itself, so the same step works on screens that have no
    // help button at hand.
    rt::Event ask(Const::GO_TO_CREDITS, true);
    app.root().dispatch(ask);
    app.wait(600);
    app.key(rt::Key::Back);
    auto s = app.state();
    EXPECT_EQ(s["credits"], true) << c.where << ": still fading out";
    // A second Back during the fade must be swallowed by the overlay: it may not leave the book,
    // turn the page, raise a dialog or exit the app, as the checks below confirm.
    app.key(rt::Key::Back);  // asks again while it closes
    app.wait(500);
    s = app.state();
    EXPECT_EQ(s["credits"], false) << c.where;
    EXPECT_EQ(s["screen"], c.page ? "book" : "start") << c.where;
    if (c.page) {
      EXPECT_EQ(s["page"], c.page) << c.where;
    }
    EXPECT_TRUE(s["dialog"].is_null()) << c.where;
    EXPECT_EQ(s["exited"], false) << c.where;
    EXPECT_EQ(overlays(app), 0) << c.where;
  }
}

TEST(CreditsApp, OpeningStopsTheSoundAndTheActionsReachThePlatform) {
  REQUIRE_PACK();
  harness::App app;
  app.enterBook();
  app.gotoPage(5);
  app.wait(100);
  // Makes sure that something is playing first; otherwise the empty sound list after opening would
  // prove nothing.
  ASSERT_FALSE(app.state()["sounds"].empty()) << "page 5 speaks its heading";
  rt::Event ask(Const::GO_TO_CREDITS, true);
  app.root().dispatch(ask);
  EXPECT_TRUE(app.state()["sounds"].empty());
  app.run("tap **/btnShareToFriends");
  EXPECT_TRUE(app.state()["shared"].empty()) << "not before 200 ms";
  app.run("tap **/btnMail");
  // Completes the 200 ms after which the action buttons answer. The mail link was tapped before
  // that and still counts, so it is the one entry expected in "opened".
  app.wait(200);
  app.run("tap **/btnShareToFriends");
  app.run("tap **/btnSendFeedback");
  auto s = app.state();
  ASSERT_EQ(s["shared"].size(), 1u);
  EXPECT_EQ(s["shared"][0]["subject"], "Dravilo - A timepass game on android play store!");
  ASSERT_EQ(s["mail"].size(), 1u);
  EXPECT_EQ(s["mail"][0]["to"], Const::strMakerEmail);
  EXPECT_EQ(s["mail"][0]["subject"], "Dravilo");
  ASSERT_EQ(s["opened"].size(), 1u);
  EXPECT_EQ(s["opened"][0]["url"], "mailto:" + Const::strMakerEmail);
}

TEST(CreditsApp, TheLastPageInBothEditions) {
  REQUIRE_PACK();
  // One build serves both editions, chosen by the run's configuration: the two payment buttons and
  // the store links and strip are shown in opposite editions, while the last group stays visible
  // in both.
  for (bool store : {true, false}) {
    RunConfig edition;
    edition.isGooglePlayStore = store;
    harness::App app(edition);
    app.enterBook();
    app.gotoPage(68);
    app.wait(100);
    const std::string w = store ? "store edition" : "outside the store";
    for (const char* n : {"btnPaypal", "btnBankTransfer"}) EXPECT_EQ(app.must(std::string("**/") + n).visible, !store) << n << " " << w;
    for (const char* n : {"mcAppLinkA", "mcAppLinkB", "sprite211", "mcAppWithMask"})
      EXPECT_EQ(app.must(std::string("**/") + n).visible, store) << n << " " << w;
    for (const char* n : {"mcAppLinkC", "mcDownloadPartTwo", "mcYouTube", "our_other_apps"})
      EXPECT_TRUE(app.must(std::string("**/") + n).visible) << n << " " << w;
    if (store) {
      auto* icons = app.find<rt::Container>("**/mcAppWithMask/mcApps/app_container");
      ASSERT_NE(icons, nullptr);
      EXPECT_EQ(icons->numChildren(), 9u);
      EXPECT_TRUE(app.session().services().logLines.empty());
    } else {
      app.tap("**/btnPaypal");
      EXPECT_TRUE(app.must("**/mcPopup").visible);
      app.tap("**/mcPopup/submit");
      auto s = app.state();
      ASSERT_EQ(s["opened"].size(), 1u);
      EXPECT_EQ(s["opened"][0]["target"], "_top");
      // No amount was chosen, so the default of 10 USD is sent, with its space encoded as %20.
      EXPECT_NE(s["opened"][0]["url"].get<std::string>().find("os0=10%20USD"), std::string::npos);
      EXPECT_FALSE(app.must("**/mcPopup").visible);
      // The amounts are the radio buttons' labels in the content.
      app.tap("**/btnPaypal");
      // The fourth amount is chosen and the popup closed without submitting. The choice has to
      // outlive the closing, since the next submit is expected to send 50 USD.
      app.tap("**/mcPopup/rb4");
      app.tap("**/mcPopup/btnClose");
      EXPECT_FALSE(app.must("**/mcPopup").visible);
      app.tap("**/btnPaypal");
      app.tap("**/mcPopup/submit");
      s = app.state();
      ASSERT_EQ(s["opened"].size(), 2u);
      EXPECT_NE(s["opened"][1]["url"].get<std::string>().find("os0=50%20USD"), std::string::npos) << s["opened"][1];
      app.tap("**/btnBankTransfer");
      EXPECT_TRUE(app.must("**/mcPopup2").visible);
      app.tap("**/mcPopup2");
      EXPECT_FALSE(app.must("**/mcPopup2").visible);
    }
  }
}

}  // namespace

namespace {

TEST(CreditsApp, DraggingTheStripMovesItWithoutTurningThePage) {
  REQUIRE_PACK();
  harness::App app;
  app.enterBook();
  app.gotoPage(68);
  app.wait(100);
  auto* strip = app.find<ui::mcApps>("**/mcAppWithMask/mcApps");
  ASSERT_NE(strip, nullptr);
  // The strip must be wider than the 750-unit stage, or there would be nothing to drag into view.
  ASSERT_GT(strip->stripWidth(), 750);
  rt::Rect b = app.must("**/mcAppWithMask").boundsOnStage();
  const double y = b.y + b.h / 2;
  // The finger travels 400 units to the left; the check below asks for more than 300, which leaves
  // room for the start of the drag and any settling.
  app.drag(600, y, 200, y, 300);
  app.wait(1000);
  EXPECT_EQ(app.state()["page"], 68);
  EXPECT_LT(strip->x, -300);
  EXPECT_TRUE(app.state()["opened"].empty());
  // A tap opens the store page of the icon now under the finger.
  const ui::AppIcon* under = nullptr;
  // The hit test returns the innermost object, perhaps a picture or a label, so the loop climbs
  // through the parents until it meets the icon that holds the address, or runs out of parents.
  for (auto* o = app.player().hitTest({375, y}); o && !under; o = o->parent()) under = dynamic_cast<ui::AppIcon*>(o);
  ASSERT_NE(under, nullptr);
  app.tapAt(375, y);
  auto s = app.state();
  ASSERT_EQ(s["opened"].size(), 1u);
  EXPECT_EQ(s["opened"][0]["url"], under->app_url);
  EXPECT_EQ(s["opened"][0]["target"], "_blank");
  EXPECT_NE(under->app_url, Const::strApplicationURL) << "the strip has moved on from the first icon";
  // Elsewhere on the page a sideways swipe still turns it.
  app.drag(600, 300, 200, 300, 300);
  // The same 400-unit drag, made at height 300 and so off the strip, is taken as a page turn from
  // 68 to 67.
  app.wait(100);
  EXPECT_EQ(app.state()["page"], 67);
}

}  // namespace
