// The PayPal popup and its radio group, the bank panel, and the link clips in both editions.
#include <gtest/gtest.h>

#include "shell/const.h"
#include "test_credits_fixture.h"
#include "ui/outreach.h"
#include "ui/url.h"

namespace {

using uifx::Rig;

// Builds the expected address by hand, so os0 must arrive already percent-encoded: "10%20USD", not
// "10 USD". Encoding it here would hide a mistake in the encoder under test.
std::string request(const std::string& os0) {
  return Const::strPaymentURL + "?cmd=_s-xclick&hosted_button_id=" + Const::strHostedButtonId +
         "&on0=Donate%20amount&os0=" + os0 + "&currency_code=USD";
}

struct Popup {
  Rig rig;
  // Looked up afresh on each call, because re-entering the page replaces the popup and a kept
  // pointer would go stale.
  ui::mcPaypal* popup() { return rig.at<ui::mcPaypal>("mcPopup"); }
  void show() { popup()->visible = true; }
  void submit() { rig.tap("mcPopup/submit"); }
  // Returns every address opened since the rig was built, oldest first. Nothing clears the list,
  // so a second submit yields two entries. A wrong target is reported but does not stop the test.
  std::vector<std::string> opened(const std::string& target) {
    std::vector<std::string> out;
    for (auto& o : rig.browser.opened) {
      EXPECT_EQ(o.target, target) << o.url;
      out.push_back(o.url);
    }
    return out;
  }
};

TEST(Donations, TheRequestCarriesItsFiveFieldsEncoded) {
  struct Case {
    std::string amount, os0;
  };
  // Each amount holds characters that would change the query if sent raw: "&" and "=" would start
  // another field, "+" can be read as a space, "#" would cut off the rest as a fragment. The rupee
  // sign is three bytes in UTF-8, hence three escapes.
  const Case cases[] = {{"10 USD", "10%20USD"},
                        {"5&cmd=_x", "5%26cmd%3D_x"},
                        {"₹ 100", "%E2%82%B9%20100"},
                        {"a+b#c?", "a%2Bb%23c%3F"}};
  for (auto& c : cases)
    EXPECT_EQ(ui::donationRequest(Const::strPaymentURL, Const::strHostedButtonId, c.amount), request(c.os0)) << c.amount;
  // The suffix is 15 characters long; on an address shorter than that, substr would throw.
  EXPECT_EQ(Const::strPaymentURL.substr(Const::strPaymentURL.size() - 15), "/cgi-bin/webscr");
  EXPECT_EQ(Const::strHostedButtonId.size(), 13u);
}

TEST(Donations, SubmitWithoutChoosingSendsTenDollarsInTheSameWindowAndHides) {
  Popup p;
  p.show();
  EXPECT_EQ(p.popup()->strDonate, "10 USD");
  p.submit();
  EXPECT_EQ(p.opened("_top"), std::vector<std::string>{request("10%20USD")});
  EXPECT_FALSE(p.popup()->visible);
}

TEST(Donations, TheChoiceOutlivesCloseButNotANewEntryOfThePage) {
  Popup p;
  p.show();
  p.rig.tap("mcPopup/rb3");
  EXPECT_EQ(p.popup()->strDonate, "20 USD");
  p.rig.tap("mcPopup/btnClose");
  EXPECT_FALSE(p.popup()->visible);
  p.show();
  p.submit();
  // A single entry also proves that closing the popup opened nothing.
  EXPECT_EQ(p.opened("_top"), std::vector<std::string>{request("20%20USD")});
  // Leaving the page and coming back makes the popup afresh.
  p.rig.root().gotoAndStop(2);
  p.rig.root().gotoAndStop(1);
  p.show();
  EXPECT_EQ(p.popup()->strDonate, "10 USD");
  p.submit();
  // The list still holds the 20 USD request from before, so only its last entry belongs to the new
  // popup.
  EXPECT_EQ(p.opened("_top").back(), request("10%20USD"));
}

TEST(Donations, ChoosingOneRadioButtonClearsTheOthers) {
  Popup p;
  p.show();
  const ui::RadioButtonGroup* g = p.popup()->group();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->name(), "colorGrp");
  ASSERT_EQ(g->buttons().size(), 6u);
  // No button starts selected, so the initial "10 USD" is the popup's own default and not a
  // button's value.
  EXPECT_EQ(g->selection(), nullptr);
  // Picks count from 0 but clip names from 1, so pick 5 taps rb6. Returning to 5 shows that a
  // cleared button can be selected again, and leaves the sixth button's "200 USD" for the last
  // check.
  for (int pick : {5, 1, 5}) {
    p.rig.tap("mcPopup/rb" + std::to_string(pick + 1));
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(g->buttons()[i]->selected(), static_cast<int>(i) == pick) << pick << " " << i;
      auto* dot = g->buttons()[i]->button()->childByName("dot");
      ASSERT_NE(dot, nullptr);
      EXPECT_EQ(dot->visible, static_cast<int>(i) == pick);
    }
    EXPECT_EQ(p.popup()->strDonate, g->buttons()[static_cast<size_t>(pick)]->value());
  }
  EXPECT_EQ(p.popup()->strDonate, "200 USD");
}

TEST(Donations, ARequestThatCannotBeOpenedLeavesThePopupOpen) {
  Popup p;
  p.show();
  p.rig.browser.works = false;
  p.submit();
  EXPECT_TRUE(p.popup()->visible);
  p.rig.browser.works = true;
  p.submit();
  EXPECT_FALSE(p.popup()->visible);
}

TEST(Donations, ATapAnywhereOnTheBankPanelHidesIt) {
  Rig rig;
  auto& panel = rig.must("mcPopup2");
  // The points run along the panel's diagonal, from near one corner to near the opposite one.
  for (double fx : {0.05, 0.5, 0.95}) {
    panel.visible = true;
    rt::Rect b = panel.boundsOnStage();
    rig.player->pointerDown(b.x + b.w * fx, b.y + b.h * fx);
    rig.player->pointerUp(b.x + b.w * fx, b.y + b.h * fx);
    EXPECT_FALSE(panel.visible) << fx;
  }
}

TEST(Links, EachClipOpensItsAddressInANewWindowAsTheEditionAllows) {
  struct Case {
    const char* clip;
    const char* button;
    std::string url;
    bool storeOnly;
  };
  const std::vector<Case> cases = {
      {"mcDownloadPartTwo", "btnDownload", Const::strPartTwoURL, false},
      {"mcAppLinkA", "btn", Const::strAppUrlA, true},
      {"mcAppLinkB", "btn", Const::strAppUrlB, true},
      {"mcAppLinkC", "btn", Const::strAppUrlC, false},
      {"mcYouTube", "btnYoutube", Const::strYouTubeChannel + "?view_as=subscriber&sub_confirmation=1", false},
      {"our_other_apps", "btn1", Const::strMoreApps, false},
  };
  for (bool store : {true, false}) {
    Rig rig = Rig::inEdition(store);
    for (auto& c : cases) {
      auto& clip = rig.must(c.clip);
      // Outside the store edition this hides just the clips marked storeOnly; in the store edition
      // every clip shows.
      EXPECT_EQ(clip.visible, store || !c.storeOnly) << c.clip << " store " << store;
      // Hidden clips take no taps; the button still answers a click sent to it.
      rig.browser.opened.clear();
      rt::PointerEvent click(rt::ev::CLICK, 0, 0, 0);
      rig.must(std::string(c.clip) + "/" + c.button).dispatch(click);
      // Stops here on failure, since the next lines index the first entry.
      ASSERT_EQ(rig.browser.opened.size(), 1u) << c.clip;
      EXPECT_EQ(rig.browser.opened[0].url, c.url) << c.clip;
      EXPECT_EQ(rig.browser.opened[0].target, "_blank") << c.clip;
    }
    EXPECT_EQ(rig.must("sprite211").visible, store);
    EXPECT_EQ(rig.must("mcAppWithMask").visible, store);
  }
}

TEST(Links, AVisibleLinkOpensOnATap) {
  Rig rig;
  rig.tap("mcYouTube/btnYoutube");
  rig.tap("our_other_apps/btn1");
  ASSERT_EQ(rig.browser.opened.size(), 2u);
  EXPECT_EQ(rig.browser.opened[1].url, Const::strMoreApps);
}

}  // namespace
