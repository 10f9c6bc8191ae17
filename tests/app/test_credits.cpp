// The credits overlay on a hand-made stage: close taps, the 200 ms before the actions answer,
// what share, rate, feedback and the links send, the picture beneath, the fades; and the help
// clip's request.
#include <gtest/gtest.h>

#include "shell/belmaro.h"
#include "shell/const.h"
#include "test_credits_fixture.h"
#include "ui/credits_screen.h"

namespace {

using uifx::Rig;

// Opens the overlay the way the main class does: made, put on top, kept, first frame, fade-in.
std::shared_ptr<CreditsScreen> open(Rig& rig) {
  auto s = std::dynamic_pointer_cast<CreditsScreen>(rig.lib->create("CreditsScreen"));
  EXPECT_NE(s, nullptr);
  if (!s) return nullptr;
  rig.root().addChild(s);
  rig.state.creditWindow = s;
  s->runInitialScripts();
  s->showHandler();
  return s;
}

// A tap on the child's centre; the backdrop, which lies under everything, is tapped in a corner.
void tapOn(Rig& rig, const CreditsScreen& s, const std::string& child) {
  rt::Point c = child == "mcBg" ? rt::Point{10, 1320} : rig.centre(*s.childByName(child));
  rig.player->pointerDown(c.x, c.y);
  rig.player->pointerUp(c.x, c.y);
}

const std::string kSubject = "Dravilo - A timepass game on android play store!";

TEST(Credits, FadesInOverHalfASecond) {
  Rig rig;
  auto s = open(rig);
  EXPECT_LT(s->alpha, 0.05);
  rig.wait(250);
  EXPECT_LT(s->alpha, 0.2);  // the elastic ease-in stays low until late
  rig.wait(251);
  EXPECT_DOUBLE_EQ(s->alpha, 1);
}

TEST(Credits, EveryCloseTapFadesItOutAndEmptiesTheWindowAtTheEnd) {
  for (const char* part : {"mcHead", "pic1", "pic2", "nameHafiz", "mcBg"}) {
    Rig rig;
    auto s = open(rig);
    std::weak_ptr<CreditsScreen> weak = s;
    s.reset();
    rig.wait(600);
    tapOn(rig, *weak.lock(), part);
    rig.wait(250);
    ASSERT_FALSE(weak.expired()) << part;
    EXPECT_TRUE(rig.state.creditWindow) << part;
    // A second close on the way out changes nothing.
    weak.lock()->closeHandler();
    rig.wait(251);
    EXPECT_FALSE(rig.state.creditWindow) << part;
    EXPECT_TRUE(weak.expired()) << part;
    EXPECT_TRUE(rig.browser.opened.empty()) << part;
  }
}

TEST(Credits, ClosingDuringTheFadeInFadesOut) {
  Rig rig;
  auto s = open(rig);
  rig.wait(100);
  s->closeHandler();
  rig.wait(600);
  EXPECT_FALSE(rig.state.creditWindow);
  EXPECT_EQ(s->parent(), nullptr);
  EXPECT_DOUBLE_EQ(s->alpha, 0);
}

TEST(Credits, TheActionsAnswerFrom200msWhileTheMailLinkAndBackdropActAtOnce) {
  Rig rig;
  auto s = open(rig);
  rig.wait(199);
  for (const char* b : {"btnShareToFriends", "btnRateUs", "btnSendFeedback", "btnOurWork"}) tapOn(rig, *s, b);
  EXPECT_TRUE(rig.services.shared.empty());
  EXPECT_EQ(rig.services.ratePrompts, 0);
  EXPECT_TRUE(rig.services.mails.empty());
  EXPECT_TRUE(rig.browser.opened.empty());
  tapOn(rig, *s, "btnMail");
  ASSERT_EQ(rig.browser.opened.size(), 1u);
  EXPECT_EQ(rig.browser.opened[0].url, "mailto:" + Const::strMakerEmail);
  EXPECT_EQ(rig.browser.opened[0].target, "_blank");
  rig.wait(1);
  ASSERT_TRUE(s->actionsWired());

  tapOn(rig, *s, "btnShareToFriends");
  ASSERT_EQ(rig.services.shared.size(), 1u);
  const auto& sh = rig.services.shared[0];
  EXPECT_EQ(sh.subject, kSubject);
  EXPECT_EQ(sh.message, Const::strDescription() + ", Play 'Dravilo' on android at " + Const::strApplicationURL);
  EXPECT_EQ(sh.width, 750);
  EXPECT_EQ(sh.height, 1334);

  tapOn(rig, *s, "btnRateUs");
  EXPECT_EQ(rig.services.ratePrompts, 1);
  tapOn(rig, *s, "btnSendFeedback");
  ASSERT_EQ(rig.services.mails.size(), 1u);
  EXPECT_EQ(rig.services.mails[0].to, Const::strMakerEmail);
  EXPECT_EQ(rig.services.mails[0].subject, "Dravilo");
  EXPECT_EQ(rig.services.mails[0].body, "");
  tapOn(rig, *s, "btnOurWork");
  ASSERT_EQ(rig.browser.opened.size(), 2u);
  EXPECT_EQ(rig.browser.opened[1].url, Const::strSocialPage);
  EXPECT_EQ(rig.browser.opened[1].target, "_blank");
  // None of them closes the screen; the backdrop does, at once.
  EXPECT_TRUE(rig.state.creditWindow);
  tapOn(rig, *s, "mcBg");
  rig.wait(500);
  EXPECT_FALSE(rig.state.creditWindow);
}

TEST(Credits, TheDescriptionAndTheStoreAddressAppearAsTheyShould) {
  const std::string d = Const::strDescription();
  EXPECT_EQ(d.find("सुने।सभी 10"), d.find("सुने।"));  // no space between the two sentences
  EXPECT_EQ(d.substr(d.size() - Const::strApplicationURL.size() - 10), "Get it at " + Const::strApplicationURL);
  Rig rig;
  auto s = open(rig);
  rig.wait(200);
  tapOn(rig, *s, "btnShareToFriends");
  const std::string& m = rig.services.shared.at(0).message;
  size_t first = m.find(Const::strApplicationURL);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(m.find(Const::strApplicationURL, first + 1), std::string::npos);
}

TEST(Credits, ThePictureIsTheAppBeneathNotTheOverlay) {
  Rig rig;
  auto s = open(rig);
  ASSERT_EQ(rig.renderer.renders, 1);
  ASSERT_NE(s->picture(), nullptr);
  EXPECT_EQ(s->picture()->width, 750);
  EXPECT_EQ(s->picture()->height, 1334);
  bool page = false, overlay = false;
  for (auto& c : rig.renderer.last) {
    if (c.op == rt::DrawCmd::Op::Rect && c.fill == rt::Color::parse("#fdf6e3") && c.r.w == 750) page = true;
    if (c.fill == rt::Color::parse("#0d2b29")) overlay = true;
  }
  EXPECT_TRUE(page);
  EXPECT_FALSE(overlay);
  EXPECT_TRUE(s->visible);
  // On opaque white; the stage keeps its own colour.
  EXPECT_EQ(rig.renderer.background, (rt::Color{255, 255, 255, 255}));
  EXPECT_EQ(rig.player->stage().color, rt::Color::parse("#fdf6e3"));
  // A new opening takes a new picture.
  s->closeHandler();
  rig.wait(500);
  open(rig);
  EXPECT_EQ(rig.renderer.renders, 2);
}

TEST(Credits, WithoutTheServicesTheButtonsDoNothing) {
  Rig::Options o{Rig::packagedList()};
  o.services = false;
  Rig rig(o);
  auto s = open(rig);
  rig.wait(300);
  for (const char* b : {"btnShareToFriends", "btnRateUs", "btnSendFeedback"}) tapOn(rig, *s, b);
  EXPECT_TRUE(rig.services.shared.empty());
  EXPECT_TRUE(rig.services.mails.empty());
  EXPECT_EQ(rig.services.ratePrompts, 0);
  EXPECT_TRUE(rig.state.creditWindow);
}

TEST(Credits, TheHelpButtonAsksUpwardsAndTheRequestCanBeStopped) {
  Rig rig;
  int heard = 0;
  rig.root().on(Const::GO_TO_CREDITS, "t", [&](rt::Event& e) {
    ++heard;
    EXPECT_EQ(e.target()->name, "btnHelp");
  });
  rig.tap("mcHelp/btnHelp");
  EXPECT_EQ(heard, 1);
  rig.must("mcHelp").on(Const::GO_TO_CREDITS, "stop", [](rt::Event& e) { e.stopPropagation(); });
  rig.tap("mcHelp/btnHelp");
  EXPECT_EQ(heard, 1);
}

}  // namespace
