// The application shell: start-up, the two states, the device keys, the exit confirmation, the
// reminder, the rate prompt, the credits request and the global audio state.
#include <gtest/gtest.h>

#include <functional>

#include "harness.h"
#include "runtime/sound.h"
#include "shell/const.h"
#include "ui/credits_screen.h"

using harness::App;
using nlohmann::json;

namespace {

// The product is computed as int before it widens: 86,400,000 stays below the 32-bit limit of
// 2,147,483,647, but 25 days written the same way would overflow.
constexpr int64_t kDayMs = 24 * 60 * 60 * 1000;

// The pending reminders as the driver reports them.
json reminders(App& a) { return a.state()["notifications"]; }

// Every direct child of the main timeline, described (what a screen shows).
json screenOf(App& a) {
  json out = json::array();
  // The descriptions are copied into JSON in child order, so two snapshots can be compared after
  // the clips have moved on, and a changed stacking order counts as a difference too.
  for (auto& c : a.root().children()) out.push_back(driver::describe(*c, c->name));
  return out;
}

}  // namespace

TEST(Shell, LaunchShowsTheStartScreenKeepsAwakeAndSetsUpTheRatePrompt) {
  REQUIRE_PACK();
  App a;
  auto s = a.state();
  EXPECT_EQ(s["screen"], "start");
  EXPECT_EQ(s["looping"], true);
  EXPECT_EQ(s["frameStr"], "_1");
  EXPECT_EQ(a.root().NOTIFICATION_ID, 6543);
  auto& sv = a.session().services();
  EXPECT_TRUE(sv.awake);
  EXPECT_TRUE(a.session().dialog().dark());
  EXPECT_TRUE(a.session().notifications().registered());
  // An ASSERT, because the lines after it read through the optional, which must not be done when
  // it is empty.
  ASSERT_TRUE(sv.rate.has_value());
  EXPECT_EQ(sv.rate->appId, "");
  EXPECT_EQ(sv.rate->title, "Dravilo");
  EXPECT_EQ(sv.rate->message, "If you like this app, please rate it.");
  EXPECT_EQ(sv.rate->ok, "OK");
  EXPECT_EQ(sv.rate->later, "Maybe another time");
  EXPECT_EQ(sv.rate->never, "Don't ask again");
  EXPECT_EQ(sv.rate->daysUntilPrompt, 0);
  EXPECT_EQ(sv.rate->launchesUntilPrompt, 0);
  EXPECT_EQ(sv.rate->eventsUntilPrompt, 0);
  EXPECT_EQ(sv.rate->daysBeforeReminding, 3);
  EXPECT_EQ(sv.ratePrompts, 0) << "setting the prompt up never raises it";
}

TEST(Shell, TheReminderIsScheduledTwoHundredMsAfterTheStartADayAhead) {
  REQUIRE_PACK();
  App a;
  // One millisecond short of the delay: nothing may be pending at 199, and the next wait lands
  // exactly on 200.
  a.wait(199);
  EXPECT_TRUE(reminders(a).empty());
  a.wait(1);
  auto n = reminders(a);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0]["id"], 6543);
  // Due times are absolute on the virtual clock, which starts at 0 here: 200 + 86,400,000 =
  // 86,400,200.
  EXPECT_EQ(n[0]["due"], 200 + kDayMs);
  EXPECT_EQ(n[0]["title"], "सलाम!");
  EXPECT_EQ(n[0]["message"], "आज आपने Belmaro भाग 1 नहीं पढ़ा है!");
  EXPECT_EQ(n[0]["action"], "अभी पढे।");
}

TEST(Shell, TwoStartsWithinADayLeaveOneReminderDueADayAfterTheLater) {
  REQUIRE_PACK();
  App a;
  a.wait(60 * 60 * 1000.0);  // an hour
  // The clock runs on through a restart. The first start's reminder, due at 86,400,200, is still
  // pending at this point, so finding a single one due at 3,600,000 + 200 + 86,400,000 =
  // 90,000,200 shows that the second replaced it.
  a.run("restart");
  a.wait(300);
  auto n = reminders(a);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0]["due"], 60 * 60 * 1000 + 200 + kDayMs);
  // Coming back to the start screen is a start too: the reminder moves on again.
  a.enterBook();
  a.key(rt::Key::Back);
  EXPECT_EQ(a.state()["screen"], "start");
  // The time of this start is read from the state, so the expected due time does not depend on how
  // long entering the book took.
  double back = a.state()["t"];
  a.wait(200);
  n = reminders(a);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0]["due"], back + 200 + kDayMs);
}

TEST(Shell, PlayEntersTheBookAndTheExitClipClosesAtOnce) {
  REQUIRE_PACK();
  App a;
  a.run("click btnClose");
  EXPECT_EQ(a.state()["exited"], true);
  EXPECT_TRUE(a.state()["dialog"].is_null()) << "the exit clip does not ask";
  // The app has exited by now, so it has to be started again before the play button can be tried.
  a.run("restart");
  a.tap("mcPlay");
  auto s = a.state();
  EXPECT_EQ(s["screen"], "book");
  EXPECT_EQ(s["page"], 1);
}

TEST(Shell, BackKeyGoesToTheIndexThenTheStartScreenThenAsks) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.gotoPage(30);
  // Each press: whether Back's default (leaving the app) went ahead, and what shows after it.
  struct Step {
    const char* screen;
    // 0 marks a step that ends outside the book, for which the page, its text and the arrows are
    // not checked.
    int page;
    const char* pageText;
    bool dialog;
  };
  // The steps build on each other from page 30: the first press goes to page 1, the second leaves
  // the book, and the third, already on the start screen, raises the dialog. Their order cannot be
  // changed.
  const Step steps[] = {{"book", 1, "01", false}, {"start", 0, "", false}, {"start", 0, "", true}};
  for (const auto& st : steps) {
    SCOPED_TRACE(st.screen);
    EXPECT_FALSE(a.player().keyDown(rt::Key::Back)) << "Back's default is cancelled";
    auto s = a.state();
    EXPECT_EQ(s["screen"], st.screen);
    EXPECT_EQ(s["exited"], false);
    if (st.page) {
      EXPECT_EQ(s["page"], st.page);
      EXPECT_EQ(s["pageText"], st.pageText);
      EXPECT_EQ(s["prev"], false);
      EXPECT_EQ(s["next"], true);
    }
    EXPECT_EQ(!s["dialog"].is_null(), st.dialog);
  }
  auto d = a.state()["dialog"];
  EXPECT_EQ(d["title"], "Confirmation");
  EXPECT_EQ(d["message"], "Do you really want to exit?");
  EXPECT_EQ(d["buttons"], json::array({"YES!", "NO!"}));
  a.run("answer YES!");
  EXPECT_EQ(a.state()["exited"], true);
}

TEST(Shell, BackWithTheCreditsOpenOnlyAsksTheOverlayToClose) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.gotoPage(30);
  rt::Event req(Const::GO_TO_CREDITS, true);
  a.find("mcCon")->dispatch(req);
  ASSERT_EQ(a.state()["credits"], true);
  // Kept only to compare identity: the app state still owns the overlay, and the second request
  // must leave the same object there.
  CreditsOverlay* overlay = a.appState().creditWindow.get();
  // A second request while it is open makes no second overlay.
  rt::Event again(Const::GO_TO_CREDITS, true);
  a.find("mcCon")->dispatch(again);
  EXPECT_EQ(a.appState().creditWindow.get(), overlay);
  // Counted on the stage as well, since a second overlay could be added there while creditWindow
  // still pointed to the first.
  int overlays = 0;
  for (auto& c : a.root().children()) overlays += dynamic_cast<CreditsScreen*>(c.get()) != nullptr;
  EXPECT_EQ(overlays, 1);
  EXPECT_EQ(a.root().children().back().get(), overlay) << "the overlay is on top";

  // Without the overlay, Back on page 30 would go to page 1, so a page that is still 30 shows that
  // the overlay took the key.
  EXPECT_FALSE(a.player().keyDown(rt::Key::Back));
  auto s = a.state();
  EXPECT_EQ(s["page"], 30);
  EXPECT_EQ(s["screen"], "book");
  EXPECT_TRUE(s["dialog"].is_null());
}

TEST(Shell, SearchAsksInEveryStateAndMenuDoesNothing) {
  REQUIRE_PACK();
  // Search keeps its default; Menu's is cancelled and nothing else happens.
  struct Case {
    const char* name;
    std::function<void(App&)> reach;
  };
  const Case cases[] = {
      {"start screen", [](App&) {}},
      {"book, page 20", [](App& a) { a.enterBook(); a.gotoPage(20); }},
      {"credits open", [](App& a) {
         a.enterBook();
         rt::Event req(Const::GO_TO_CREDITS, true);
         a.find("mcCon")->dispatch(req);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App a;
    c.reach(a);
    // The whole state is compared, including its clock reading "t", so no wait may come between
    // this snapshot and the comparison.
    json before = a.state();
    EXPECT_FALSE(a.player().keyDown(rt::Key::Menu));
    EXPECT_EQ(a.state(), before) << "Menu changes nothing";
    EXPECT_TRUE(a.player().keyDown(rt::Key::Search)) << "Search's default is not cancelled";
    auto s = a.state();
    ASSERT_FALSE(s["dialog"].is_null());
    EXPECT_EQ(s["dialog"]["title"], "Confirmation");
    EXPECT_EQ(s["exited"], false);
    a.key(rt::Key::Search);
    // shown() counts the confirmations raised since the app started, not those open now: the
    // second press leaves it at 1, and only the press after the answer takes it to 2.
    EXPECT_EQ(a.session().dialog().shown(), 1) << "one confirmation at a time";
    a.run("answer NO!");
    a.key(rt::Key::Search);
    EXPECT_EQ(a.session().dialog().shown(), 2) << "asked again once answered";
  }
}

TEST(Shell, NoAndOtherDismissalsLeaveTheScreenAsItWas) {
  REQUIRE_PACK();
  // "NO!" is one of the dialog's buttons and "-" is neither of them; each runs on a fresh app, so
  // one answer cannot affect the other.
  for (const char* answer : {"answer NO!", "answer -"}) {
    SCOPED_TRACE(answer);
    App a;
    a.enterBook();
    a.gotoPage(12);
    a.key(rt::Key::Search);
    json before = a.state();
    a.run(answer);
    auto s = a.state();
    EXPECT_TRUE(s["dialog"].is_null());
    EXPECT_EQ(s["exited"], false);
    EXPECT_EQ(s["screen"], "book");
    EXPECT_EQ(s["page"], 12);
    EXPECT_EQ(s["pageText"], before["pageText"]);
  }
}

TEST(Shell, TheBookControlsDoNothingForFortyMs) {
  REQUIRE_PACK();
  App a;
  // Tapped directly instead of through enterBook(), after which the controls already respond, as
  // the looping tests show by tapping mcLoop right after it.
  a.tap("mcPlay");
  a.wait(39);
  // Each control would leave a trace if it responded: another page, the page dialog or looping
  // switched off. At 39 + 1 = 40 ms btnNext works.
  for (const char* c : {"btnNext", "btnPage", "btnBack", "mcLoop"}) a.tap(c);
  auto s = a.state();
  EXPECT_EQ(s["screen"], "book");
  EXPECT_EQ(s["page"], 1);
  EXPECT_EQ(s["looping"], true);
  EXPECT_FALSE(a.must("mcPageDialog").visible);
  a.wait(1);
  a.tap("btnNext");
  EXPECT_EQ(a.state()["page"], 2);
}

TEST(Shell, ReEnteringTheBookShowsPageOneFadesInAndSwitchesLoopingOn) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  // Looping off, page 2 and a visible pause button give re-entry something to undo; with the
  // defaults in place the checks below would pass even if nothing were reset.
  a.tap("mcLoop");
  a.wait(100);
  EXPECT_EQ(a.state()["looping"], false);
  a.tap("btnNext");
  a.must("btnPause").visible = true;
  // Two presses are needed: the first goes from page 2 to the index, the second from there to the
  // start screen.
  a.key(rt::Key::Back);
  a.key(rt::Key::Back);
  ASSERT_EQ(a.state()["screen"], "start");
  a.tap("mcPlay");
  a.wait(40);
  auto s = a.state();
  EXPECT_EQ(s["page"], 1);
  EXPECT_EQ(s["pageText"], "01");
  EXPECT_EQ(s["pause"], false);
  EXPECT_EQ(s["prev"], false);
  EXPECT_EQ(s["looping"], true);
  EXPECT_DOUBLE_EQ(a.must("mcCon").alpha, 0.0);
  // Halfway through the fade only a value strictly between 0 and 1 is required, so the test does
  // not fix the curve. Another 500 ms completes the second.
  a.wait(500);
  double mid = a.must("mcCon").alpha;
  EXPECT_GT(mid, 0.0);
  EXPECT_LT(mid, 1.0);
  a.wait(500);
  EXPECT_DOUBLE_EQ(a.must("mcCon").alpha, 1.0);
}

TEST(Shell, StopAllSoundOnTheStartScreenSilencesAndTouchesNoClip) {
  REQUIRE_PACK();
  App a;
  a.appState().SndChannel = rt::Sound("fehrist").play(a.appState().audio());
  // This sound's channel is not kept, unlike the one above, so the empty list below shows that
  // stopAllSound() reaches more than SndChannel.
  rt::Sound("SndMusk").play(a.appState().audio());
  ASSERT_EQ(a.state()["sounds"].size(), 2u);
  json before = screenOf(a);
  a.appState().stopAllSound();
  EXPECT_TRUE(a.state()["sounds"].empty());
  EXPECT_EQ(screenOf(a), before);
}

TEST(Shell, ThePauseButtonStopsForGoodAndRestsTheHeadingClips) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  // Page 3 holds a sound track and a sub-heading clip.
  a.gotoPage(3);
  auto* track = a.find<rt::Clip>("mcCon/mcSound1");
  auto* sub = a.find<rt::Clip>("mcCon/no1");
  ASSERT_TRUE(track && sub);
  // Clears whatever entering the page set sounding, so that what plays below was started by this
  // test.
  a.appState().stopAllSound();
  track->gotoAndPlay("_2");
  a.appState().FRAME_STR = "_2";
  sub->gotoAndPlay(2);
  // Shown by hand, so that the false checked after the tap is a real change.
  a.must("btnPause").visible = true;
  a.wait(200);
  // Guards the checks below: if the track were not streaming yet, an empty list after the tap
  // would prove nothing.
  ASSERT_FALSE(a.state()["streams"].empty());
  a.tap("btnPause");
  auto s = a.state();
  EXPECT_EQ(s["pause"], false);
  EXPECT_TRUE(s["streams"].empty());
  EXPECT_TRUE(s["sounds"].empty());
  EXPECT_EQ(track->currentFrame(), 1);
  EXPECT_EQ(sub->currentFrame(), 1);
  EXPECT_EQ(s["frameStr"], "_2") << "the segment label is never reset";
  // Twelve frames at 24 fps, time for a clip that was still playing to start a sound again.
  a.wait(500);
  EXPECT_TRUE(a.state()["sounds"].empty()) << "there is no resume";
}

TEST(Shell, TheLoopToggleSwitchesOffAndOn) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.tap("mcLoop");
  a.wait(100);
  EXPECT_EQ(a.state()["looping"], false);
  // Frame 2 of the toggle shows looping off and frame 1 shows it on, so the picture is checked
  // along with the flag.
  EXPECT_EQ(a.find<rt::Clip>("mcLoop")->currentFrame(), 2);
  a.tap("mcLoop");
  a.wait(100);
  EXPECT_EQ(a.state()["looping"], true);
  EXPECT_EQ(a.find<rt::Clip>("mcLoop")->currentFrame(), 1);
}

// ---------------------------------------------------------------- missing services

namespace {

// The app on a platform without some services.
struct Without {
  explicit Without(std::vector<std::string> missing) {
    driver::Options o;
    o.pack = PACK_DIR;
    o.dataDir = harness::freshDir("dravilo-shell-without", "run");
    // The missing services have to be named before the session is built and booted, which is why
    // this makes its own session from options.
    o.without = std::move(missing);
    s = std::make_unique<driver::Session>(o);
    s->boot();
  }
  std::unique_ptr<driver::Session> s;
};

}  // namespace

TEST(Shell, WithoutADialogServiceThereIsNoExitConfirmation) {
  REQUIRE_PACK();
  Without w({"dialog"});
  auto& p = w.s->player();
  p.keyDown(rt::Key::Back);
  p.keyDown(rt::Key::Search);
  auto s = w.s->state();
  EXPECT_EQ(s["exited"], false);
  EXPECT_EQ(s["screen"], "start");
  EXPECT_EQ(w.s->dialog().shown(), 0);
  // Past the 200 ms after which the reminder is scheduled.
  w.s->wait(300);
  EXPECT_EQ(w.s->state()["notifications"].size(), 1u) << "the reminder does not need the dialog";
}

TEST(Shell, WithoutNotificationsThereIsNoReminderAndTheRestRuns) {
  REQUIRE_PACK();
  Without w({"notifications"});
  // Five times the reminder's delay, so an empty list is not just a matter of checking too early.
  w.s->wait(1000);
  EXPECT_TRUE(w.s->state()["notifications"].empty());
  EXPECT_FALSE(w.s->notifications().registered());
  w.s->player().keyDown(rt::Key::Back);
  EXPECT_EQ(w.s->state()["dialog"]["title"], "Confirmation");
}

TEST(Shell, WithoutShareMailOrRatePromptTheAppRunsAsUsual) {
  REQUIRE_PACK();
  Without w({"share", "mail", "rate"});
  EXPECT_FALSE(w.s->services().rate.has_value());
  w.s->command("tap mcPlay");
  // Past the first 40 ms in the book, during which btnNext would be ignored and the page would
  // stay 1.
  w.s->wait(100);
  w.s->command("tap btnNext");
  auto s = w.s->state();
  EXPECT_EQ(s["page"], 2);
  rt::Event req(Const::GO_TO_CREDITS, true);
  driver::findPath(w.s->player(), "mcCon")->dispatch(req);
  w.s->wait(500);
  EXPECT_EQ(w.s->state()["exited"], false);
}
