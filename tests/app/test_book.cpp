// The page book: page entry steps, page controls, the go-to-page dialog, the fade-in, and the
// chapter index with its scrolling.
#include <gtest/gtest.h>

#include "book/book.h"
#include "book/page_dialog.h"
#include "harness.h"
#include "runtime/sound.h"
#include "runtime/text_field.h"
#include "shell/const.h"

using harness::App;
using nlohmann::json;

namespace {

Book* bookOf(App& a) { return a.find<Book>("mcCon"); }

// Starts a segment of the page's first track the way a segment button does.
void playSegment(App& a) {
  auto* t = a.find<rt::Clip>("mcCon/mcSound1");
  ASSERT_NE(t, nullptr);
  a.appState().stopAllSound();
  t->gotoAndPlay("_1");
  a.appState().FRAME_STR = "_1";
  a.must("btnPause").visible = true;
  a.wait(100);
}

// Every sound that is audible now, by name (streams included).
std::vector<std::string> audible(App& a) {
  std::vector<std::string> out;
  for (auto& p : a.session().audio().audible()) out.push_back(p.name);
  return out;
}

}  // namespace

TEST(Book, PageNumbersAndButtonsFollowEveryPageChange) {
  REQUIRE_PACK();
  struct Case {
    int page;
    const char* text;
    bool prev, next;
  };
  const Case cases[] = {{1, "01", false, true},  {2, "02", true, true},   {9, "09", true, true},
                        {10, "10", true, true},  {67, "67", true, true}, {68, "68", true, false}};
  App a;
  a.enterBook();
  EXPECT_EQ(bookOf(a)->totalFrames(), 68);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    a.gotoPage(c.page);
    auto s = a.state();
    EXPECT_EQ(s["page"], c.page);
    EXPECT_EQ(s["pageText"], c.text);
    EXPECT_EQ(s["prev"], c.prev);
    EXPECT_EQ(s["next"], c.next);
  }
  EXPECT_EQ(Belmaro::getPageNumber(5, 0), "05") << "the page count is ignored";
}

TEST(Book, PreviousNextAndTheBackButton) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.tap("btnNext");
  a.tap("btnNext");
  EXPECT_EQ(a.state()["page"], 3);
  a.tap("btnPrev");
  EXPECT_EQ(a.state()["pageText"], "02");
  a.gotoPage(30);
  playSegment(a);
  ASSERT_FALSE(audible(a).empty());
  a.tap("btnBack");
  auto s = a.state();
  EXPECT_EQ(s["page"], 1);
  EXPECT_EQ(s["pageText"], "01");
  EXPECT_EQ(s["prev"], false);
  for (auto& n : audible(a)) EXPECT_EQ(n, "fehrist") << "only the index narration sounds";
  a.tap("btnBack");
  EXPECT_EQ(a.state()["screen"], "start");
}

TEST(Book, EnteringAPageStopsSoundExceptOnPageFiftyOne) {
  REQUIRE_PACK();
  // From a playing segment on page 30 straight to the page: is the pause button still shown?
  struct Case {
    int page;
    bool pauseShown;
  };
  // Page 51's own step is the platform's global stop only, which leaves the pause button; the
  // narration that the content of page 51 starts on entry stops all sound first, so in this book
  // the button hides there too. What shows the order: the page's narration is heard.
  const Case cases[] = {{2, false}, {3, false}, {4, false}, {6, false}, {8, false}, {50, false},
                        {52, false}, {51, false}};
  App a;
  a.enterBook();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    a.gotoPage(30);
    playSegment(a);
    a.gotoPage(c.page);
    EXPECT_EQ(a.state()["pause"], c.pauseShown);
    EXPECT_TRUE(a.state()["streams"].empty()) << "the segment is silenced";
  }
  a.gotoPage(51);
  EXPECT_EQ(audible(a), std::vector<std::string>{"dozair_"}) << "the page's stop runs before its content";
}

TEST(Book, TheLastPageHidesTheDonationButtonsInTheStoreEdition) {
  REQUIRE_PACK();
  for (bool store : {true, false}) {
    SCOPED_TRACE(store);
    RunConfig edition;
    edition.isGooglePlayStore = store;
    App a(edition);
    a.enterBook();
    a.gotoPage(68);
    EXPECT_EQ(a.must("mcCon/btnPaypal").visible, !store);
    EXPECT_EQ(a.must("mcCon/btnBankTransfer").visible, !store);
    if (!store) {
      a.tap("mcCon/btnPaypal");
      EXPECT_TRUE(a.must("mcCon/mcPopup").visible);
      a.must("mcCon/mcPopup").visible = false;
      a.tap("mcCon/btnBankTransfer");
      EXPECT_TRUE(a.must("mcCon/mcPopup2").visible);
    }
  }
}

TEST(Book, TheBookFadesInOverOneSecondOnEntry) {
  REQUIRE_PACK();
  App a;
  a.tap("mcPlay");
  a.wait(40);
  EXPECT_DOUBLE_EQ(a.must("mcCon").alpha, 0.0);
  EXPECT_EQ(a.state()["page"], 1);
  a.wait(1000);
  EXPECT_DOUBLE_EQ(a.must("mcCon").alpha, 1.0);
}

// ---------------------------------------------------------------- go-to-page dialog

TEST(PageDialog, EntriesOneToThePageCountGoAndTheRestAreIgnored) {
  REQUIRE_PACK();
  struct Case {
    std::string entry;
    int page;  // 0: ignored
  };
  const Case cases[] = {{"68", 68}, {"69", 0}, {"0", 0}, {"", 0}, {"007", 7}, {"1", 1},
                        {std::string(30, '9'), 0}, {"000000000000000000000000000012", 12}};
  App a;
  a.enterBook();
  EXPECT_EQ(a.find<rt::TextField>("mcPageDialog/txtMax")->text, "68");
  auto* entry = a.find<rt::TextField>("mcPageDialog/txtPage");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->restrict(), "0-9");
  for (const auto& c : cases) {
    SCOPED_TRACE("entry '" + c.entry + "'");
    a.gotoPage(20);
    a.tap("btnPage");
    ASSERT_TRUE(a.must("mcPageDialog").visible);
    entry->text = c.entry;  // what the field holds when Go is tapped
    a.tap("mcPageDialog/btnGo");
    auto s = a.state();
    if (c.page) {
      EXPECT_FALSE(a.must("mcPageDialog").visible);
      EXPECT_EQ(s["page"], c.page);
      EXPECT_EQ(s["pageText"], Belmaro::getPageNumber(c.page, 68));
      EXPECT_EQ(s["next"], c.page != 68);
    } else {
      EXPECT_TRUE(a.must("mcPageDialog").visible) << "the dialog stays open";
      EXPECT_EQ(s["page"], 20);
      EXPECT_EQ(entry->text, c.entry) << "the entry keeps its text";
      a.tap("btnPage");
    }
  }
}

TEST(PageDialog, TypedDigitsOnlyBackdropClosesAndTheEntryIsKept) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.tap("btnPage");
  a.tap("mcPageDialog/txtPage");
  a.run("type 1x2");
  auto* entry = a.find<rt::TextField>("mcPageDialog/txtPage");
  EXPECT_EQ(entry->text, "12");
  a.tapAt(40, 200);  // the backdrop, beside the dialog's panel
  EXPECT_FALSE(a.must("mcPageDialog").visible);
  EXPECT_EQ(a.state()["page"], 1);
  a.tap("btnPage");
  EXPECT_TRUE(a.must("mcPageDialog").visible);
  EXPECT_EQ(entry->text, "12") << "reopening shows the last number typed";
  a.tap("btnPage");
  EXPECT_FALSE(a.must("mcPageDialog").visible) << "a second tap on the page button hides it";
  a.tap("btnPage");
  a.tap("mcPageDialog/btnGo");
  EXPECT_EQ(a.state()["page"], 12);
}

// Enter in the entry (a keyboard's Go) is the go button: an entry naming no page is ignored, one
// naming a page goes there; with nothing focused Enter does nothing.
TEST(PageDialog, EnterInTheEntryIsTheGoButton) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.session().player().textSubmit();
  EXPECT_EQ(a.state()["page"], 1);
  a.tap("btnPage");
  a.tap("mcPageDialog/txtPage");
  a.run("type 99");
  a.session().player().textSubmit();
  EXPECT_TRUE(a.must("mcPageDialog").visible) << "99 names no page";
  a.session().player().textBackspace();
  a.session().player().textBackspace();
  a.run("type 9");
  a.session().player().textSubmit();
  EXPECT_FALSE(a.must("mcPageDialog").visible);
  EXPECT_EQ(a.state()["page"], 9);
}

TEST(PageDialog, NothingAnswersInItsFirstFortyMs) {
  REQUIRE_PACK();
  App a;
  a.tap("mcPlay");
  a.wait(39);
  auto* dlg = a.find<PageDialog>("mcPageDialog");
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->ready());
  dlg->visible = true;
  a.find<rt::TextField>("mcPageDialog/txtPage")->text = "5";
  a.tap("mcPageDialog/btnGo");
  EXPECT_EQ(a.state()["page"], 1);
  a.wait(1);
  a.tap("mcPageDialog/btnGo");
  EXPECT_EQ(a.state()["page"], 5);
}

// ---------------------------------------------------------------- chapter index

namespace {
// The centre of a chapter button on the stage.
rt::Point centreOf(App& a, const std::string& btn) {
  auto* o = a.find("mcCon/clip/mcChaptersBtn/" + btn);
  EXPECT_NE(o, nullptr) << btn;
  if (!o) return {0, 0};
  rt::Rect b = o->boundsOnStage();
  return {b.x + b.w / 2, b.y + b.h / 2};
}
}  // namespace

TEST(ChapterIndex, ATapOpensTheChapterPageOfItsKey) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.wait(100);
  for (const char* btn : {"btn3", "btn1_2", "btn6"}) {
    SCOPED_TRACE(btn);
    a.gotoPage(1);
    a.wait(100);
    a.tap("mcCon/clip/mcChaptersBtn/" + std::string(btn));
    int want = bookOf(a)->frameOfLabel("_" + std::string(btn).substr(3));
    ASSERT_GT(want, 0);
    auto s = a.state();
    EXPECT_EQ(s["page"], want);
    EXPECT_EQ(s["pageText"], Belmaro::getPageNumber(want, 68));
  }
}

TEST(ChapterIndex, FingerMovementOverTheLimitsIsADragNotATap) {
  REQUIRE_PACK();
  // A finger pressed on btn3 and lifted over it again after moving sideways (dx) or after the
  // list has moved by dy.
  struct Case {
    double dx, listDy;
    bool opens;
  };
  const Case cases[] = {{0, 0, true}, {50, 0, true}, {-50, 0, true}, {51, 0, false}, {-51, 0, false},
                        {0, 50, true}, {0, -50, true}, {0, 51, false}, {50, 50, true}};
  App a;
  a.enterBook();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " list " << c.listDy);
    a.gotoPage(1);
    a.wait(100);
    auto* list = a.find("mcCon/clip");
    rt::Point p = centreOf(a, "btn3");
    a.player().pointerDown(p.x, p.y);
    list->y += c.listDy;  // the list moved under the finger
    a.player().pointerUp(p.x + c.dx, p.y + c.listDy);
    int page = a.state()["page"];
    EXPECT_EQ(page != 1, c.opens);
  }
}

TEST(ChapterIndex, DraggingTheListScrollsItAndLiftingOverTheButtonOpensNothing) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.wait(100);
  rt::Point p = centreOf(a, "btn3");
  auto* list = a.find("mcCon/clip");
  // Up by 200: the list follows once past the hold area of 10 (190 of it).
  a.drag(p.x, p.y, p.x, p.y - 200, 400);
  EXPECT_EQ(a.state()["page"], 1);
  EXPECT_LT(list->y, -100);
  EXPECT_GT(bookOf(a)->getDiff(), 50);
  a.wait(1000);
  EXPECT_LE(list->y, 0);
  EXPECT_GE(list->y, -(list->height() - 1334) - 0.5) << "it rests within its ends";
  // Dragged down past its top, it follows at half and springs back on release.
  a.gotoPage(2);
  a.gotoPage(1);
  a.wait(100);
  list = a.find("mcCon/clip");
  // Every point on a chapter row (the gaps between rows take no pointer).
  p = centreOf(a, "btn3");
  a.player().pointerDown(p.x, p.y);
  a.wait(50);
  a.player().pointerMove(p.x, p.y + 20);  // past the hold area: it follows from here
  a.player().pointerMove(p.x, p.y + 200);
  EXPECT_NEAR(list->y, 90, 0.01) << "half of 180";
  a.player().pointerUp(p.x, p.y + 200);
  ASSERT_EQ(a.state()["page"], 1) << "the list moved by more than 50: no chapter opens";
  a.wait(600);
  EXPECT_NEAR(list->y, 0, 0.01);
}

TEST(ChapterIndex, TheListDoesNotScrollInItsFirstFiftyMsButTapsOpen) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.gotoPage(5);
  a.gotoPage(1);
  a.wait(49);
  auto* list = a.find("mcCon/clip");
  a.player().pointerDown(375, 800);
  a.player().pointerMove(375, 700);
  a.player().pointerMove(375, 600);
  EXPECT_EQ(list->y, 0);
  a.player().pointerUp(375, 600);
  a.tap("mcCon/clip/mcChaptersBtn/btn3");
  EXPECT_EQ(a.state()["page"], bookOf(a)->frameOfLabel("_3"));
}

TEST(ChapterIndex, OneScrollerServesPagesOneTwoThreeAndSix) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.wait(100);
  const rt::KineticScroller* first = bookOf(a)->scroller();
  ASSERT_NE(first, nullptr);
  for (int page : {2, 3, 6, 1}) {
    SCOPED_TRACE(page);
    a.gotoPage(page);
    a.wait(60);
    EXPECT_EQ(bookOf(a)->scroller(), first);
    EXPECT_EQ(bookOf(a)->scroller()->content(), a.find("mcCon/clip"));
    EXPECT_EQ(a.find("mcCon/clip")->mask.lock().get(), a.find("mcCon/mcMask"));
    const auto& st = bookOf(a)->scroller()->settings();
    EXPECT_EQ(st.viewW, 750);
    EXPECT_EQ(st.viewH, 1334);
    EXPECT_EQ(st.holdArea, 10);
    EXPECT_EQ(st.durationMs, 500);
    EXPECT_FALSE(st.stickAtEnds);
    EXPECT_EQ(st.easing, rt::Easing::ExpoOut);
  }
}

TEST(ChapterIndex, ReturningToTheIndexPlaysTheNarrationFromItsStart) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.gotoPage(4);
  a.gotoPage(1);
  a.wait(500);
  auto s = a.state()["sounds"];
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["name"], "fehrist");
  EXPECT_NEAR(s[0]["ms"].get<double>(), 500, 1);
  EXPECT_TRUE(a.state()["channel"].is_null()) << "the narration's channel is not kept";
  EXPECT_FALSE(a.must("mcCon/mcMask").visible);
  // A tapped chapter's page entry ends it.
  a.tap("mcCon/clip/mcChaptersBtn/btn3");
  EXPECT_TRUE(audible(a).empty());
}

TEST(ChapterIndex, EnteringTheBookPlaysTheIndexNarration) {
  REQUIRE_PACK();
  // Entering the book state makes the index afresh, whose narration then sounds; nothing else
  // made with the book state may silence it afterwards.
  App a;
  a.tap("mcPlay");
  a.wait(100);
  EXPECT_EQ(audible(a), std::vector<std::string>{"fehrist"});
}
