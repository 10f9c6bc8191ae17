// Bookmarks: the mark follows the page, the list window adds, removes, opens and deletes, and
// the flags live in the local store, which never loses what the learner saved.
#include <gtest/gtest.h>

#include <fstream>

#include "book/bookmark_bar.h"
#include "book/bookmark_store.h"
#include "harness.h"
#include "runtime/text_field.h"

using harness::App;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

using harness::storeFile;

std::string fresh(const char* tag) { return harness::freshDir("dravilo-marks", tag); }

// Binary mode writes the bytes as they stand, so a later byte-for-byte comparison with the same
// string holds on platforms that translate line ends.
void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// A file that is missing or cannot be opened reads as an empty string, not as an error; tests that
// care whether it exists ask the file system.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The flag list as it lies on disk. Parsing runs without exceptions, so a missing file, broken
// JSON, a top level that is no object or an absent key all end as null. A comparison with flags()
// then fails as an ordinary expectation instead of throwing.
json stored(const std::string& dir) {
  auto j = json::parse(readFile(storeFile(dir)), nullptr, false);
  return j.is_object() && j.contains("arrBookMe") ? j["arrBookMe"] : json();
}

// Flags with the given pages set, `length` long.
json flags(size_t length, std::initializer_list<int> pages) {
  // Starting from json::array() keeps a list of length 0 an empty array; a default-made value
  // would be null and compare unequal.
  json a = json::array();
  for (size_t i = 0; i < length; ++i) a.push_back(false);
  // Pages outside the list are dropped: with length 69 the last usable page is 68, and a negative
  // number becomes huge in the cast and fails the same test.
  for (int p : pages)
    if (static_cast<size_t>(p) < length) a[static_cast<size_t>(p)] = true;
  return a;
}

// Into the book, past the bar's set-up.
void ready(App& a) {
  a.enterBook();
  a.wait(100);
}

// The mark's frame label, with "~" appended while its timeline still runs. Comparing with plain
// "gray" or "red" therefore also checks that the mark has come to rest; "gray~" is a mark still on
// its way.
std::string markLabel(App& a) {
  auto* m = a.find<rt::Clip>("mcCon/mcBookMe/mcBookMark");
  return m ? m->currentLabel() + (m->isPlaying() ? "~" : "") : "none";
}

// The page numbers in the order of the list's children. A list that cannot be found gives an empty
// result just as a list without rows does, so an empty result alone does not prove that the window
// was there.
std::vector<std::string> rows(App& a) {
  std::vector<std::string> out;
  auto* list = a.find<rt::Container>("mcCon/mcBookMe/mcWinBookList/mcCon");
  if (!list) return out;
  for (auto& r : list->children())
    if (auto* t = dynamic_cast<rt::Container*>(r.get())->child<rt::TextField>("txtPageNumber")) out.push_back(t->text);
  return out;
}

// Reads the object's own visible flag and not those of its parents, so a button inside a closed
// window can still count as shown. A missing object is left to must().
bool shown(App& a, const std::string& path) { return a.must("mcCon/mcBookMe/" + path).visible; }

// Turns to a page and lets the mark follow it and come to rest.
void turnTo(App& a, int page) {
  a.gotoPage(page);
  a.wait(500);
}

// Bookmarks a page with a tap on its mark and lets the mark come to rest.
void markPage(App& a, int page) {
  // The page turn has to settle before the tap, because a tap on a mark that is still changing is
  // ignored. The wait after it does the same for the next tap.
  turnTo(a, page);
  a.tap("mcCon/mcBookMe/mcBookMark");
  a.wait(500);
}

}  // namespace

TEST(Bookmarks, FirstStartStoresSixtyNineFalseAndShowsNoRows) {
  REQUIRE_PACK();
  App a;
  a.tap("mcPlay");
  // One millisecond short of the 50 ms at which the bar loads its flags, so nothing may be on disk
  // yet. The 60 ms that follow bring the total to 109 and carry the test past that point.
  a.wait(49);
  EXPECT_FALSE(fs::exists(storeFile(a.dataDir()))) << "loaded 50 ms after the bar is made";
  a.wait(60);
  EXPECT_EQ(stored(a.dataDir()), flags(69, {}));
  EXPECT_EQ(a.appState().arrBookMe.size(), 69u);
  EXPECT_EQ(markLabel(a), "gray");
  EXPECT_FALSE(shown(a, "mcWinBookList"));
  a.tap("mcCon/mcBookMe/btnBookmarks");
  EXPECT_TRUE(shown(a, "mcWinBookList"));
  EXPECT_TRUE(rows(a).empty());
  EXPECT_TRUE(shown(a, "mcWinBookList/btnAddBookMark"));
  EXPECT_FALSE(shown(a, "mcWinBookList/btnRemoveBookmark"));
  a.tap("mcCon/mcBookMe/btnBookmarks");
  EXPECT_FALSE(shown(a, "mcWinBookList"));
  EXPECT_EQ(a.find<rt::Clip>("mcCon/mcBookMe/bookmarkTopBorder")->currentLabel(), "hi");
}

TEST(Bookmarks, AMarkedPageTurnsRedGetsARowAndIsRedAfterARestart) {
  REQUIRE_PACK();
  // 5 is an ordinary page and 68 the last position of a 69-entry list, where an off-by-one would
  // show. For 68 the other page has to be 67, since no later one exists.
  for (int page : {5, 68}) {
    SCOPED_TRACE(page);
    App a;
    ready(a);
    markPage(a, page);
    EXPECT_EQ(markLabel(a), "red");
    EXPECT_EQ(a.state()["bookmarks"], json::array({page}));
    EXPECT_EQ(stored(a.dataDir()), flags(69, {page}));
    a.tap("mcCon/mcBookMe/btnBookmarks");
    EXPECT_EQ(rows(a), std::vector<std::string>{std::to_string(page)});
    EXPECT_TRUE(shown(a, "mcWinBookList/btnRemoveBookmark"));
    EXPECT_FALSE(shown(a, "mcWinBookList/btnAddBookMark"));
    // Another page shows gray; back on the marked one, red.
    a.gotoPage(page == 5 ? 6 : 67);
    a.wait(500);
    EXPECT_EQ(markLabel(a), "gray");
    // The restart drops what the run held in memory, so the marks found afterwards have come back
    // through the store file.
    a.run("restart");
    ready(a);
    EXPECT_EQ(a.state()["bookmarks"], json::array({page}));
    a.gotoPage(page);
    a.wait(500);
    EXPECT_EQ(markLabel(a), "red");
  }
}

TEST(Bookmarks, StoredListsOfAnyLengthAreBroughtToSixtyNineKeepingTheirMarks) {
  REQUIRE_PACK();
  struct Case {
    json stored;
    json marks;    // pages bookmarked after loading
    bool rewritten;
  };
  // Position 69 is set apart from the helper's list so that the entry to be cut is true; were it
  // false, a loader that kept too much would be harder to notice.
  json seventy = flags(70, {3, 68});
  seventy[69] = true;  // beyond the last page: cut off
  // Short, exact, long and malformed stores. In the mixed list, position 0 is no page, position 1
  // is a real true, and "yes" and the number 1 are not booleans, which leaves page 1 as the single
  // mark.
  const Case cases[] = {
      {json::array(), json::array(), true},
      {flags(68, {3, 67}), json::array({3, 67}), true},
      {flags(69, {3, 68}), json::array({3, 68}), false},
      {seventy, json::array({3, 68}), true},
      {json::array({true, true, "yes", 1}), json::array({1}), true},  // position 0 is no page
      {json("not a list"), json::array(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    std::string dir = fresh("len");
    // The text is kept as written so that the case with 69 entries can be compared byte for byte
    // after loading.
    std::string text = json{{"arrBookMe", c.stored}}.dump();
    writeFile(storeFile(dir), text);
    App a(dir);
    ready(a);
    EXPECT_EQ(a.state()["bookmarks"], c.marks);
    EXPECT_EQ(stored(dir).size(), 69u);
    if (!c.rewritten) {
      EXPECT_EQ(readFile(storeFile(dir)), text) << "a list of the right length is left alone";
    }
  }
}

TEST(Bookmarks, ACorruptStoreFileIsKeptAsideAndTheAppStartsWithNoMarks) {
  REQUIRE_PACK();
  std::string dir = fresh("corrupt");
  // Forty characters end inside the list: 14 for the opening up to the bracket, 24 for four times
  // "false,", then "fa". The text cannot be parsed, yet it is long enough to show whether the copy
  // is whole.
  std::string truncated = json{{"arrBookMe", flags(69, {5, 9})}}.dump().substr(0, 40);
  writeFile(storeFile(dir), truncated);
  App a(dir);
  ready(a);
  EXPECT_EQ(a.state()["bookmarks"], json::array());
  EXPECT_EQ(stored(dir), flags(69, {}));
  // The suffix is added with +=, which extends the file name itself; the path operator / would
  // make it a child of the store file.
  fs::path aside = storeFile(dir);
  aside += ".corrupt-1";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(readFile(aside), truncated) << "the unreadable file is kept whole";
  // A second corrupt start keeps both.
  writeFile(storeFile(dir), "{");
  // With .corrupt-1 taken, the second unreadable file has to get the next number. The first copy
  // is read again to prove that it was not overwritten.
  a.run("restart");
  ready(a);
  fs::path aside2 = storeFile(dir);
  aside2 += ".corrupt-2";
  EXPECT_TRUE(fs::exists(aside2));
  EXPECT_EQ(readFile(aside), truncated);
}

TEST(Bookmarks, AFailedWriteKeepsTheMarksForThisRunAndTheFileAsItWas) {
  REQUIRE_PACK();
  App a;
  ready(a);
  markPage(a, 4);
  // Page 4 is on disk at this point and page 9 is marked once writes fail, so memory and file
  // part: the run shows 4 and 9 while the file holds 4.
  std::string before = readFile(storeFile(a.dataDir()));
  a.session().stores().failWrites(-1);
  markPage(a, 9);
  EXPECT_EQ(markLabel(a), "red");
  EXPECT_EQ(a.state()["bookmarks"], json::array({4, 9}));
  EXPECT_EQ(readFile(storeFile(a.dataDir())), before) << "the last good file is whole";
  a.tap("mcCon/mcBookMe/btnBookmarks");
  EXPECT_EQ(rows(a), (std::vector<std::string>{"4", "9"}));
  // Writing works again before the restart, yet page 9 is not expected back: the new run knows
  // what the file holds, and that mark never reached it.
  a.session().stores().failWrites(0);
  a.run("restart");
  ready(a);
  EXPECT_EQ(a.state()["bookmarks"], json::array({4})) << "what was written survives";
}

// Marks that cannot be written: the learner is told once in Hindi, the log names the folder and
// the error, and the marks stay for the whole run, the book left and entered again included.
TEST(Bookmarks, MarksThatCannotBeWrittenAreToldOnceAndKeptForTheRun) {
  REQUIRE_PACK();
  const std::string dir = fresh("unwritable");
  App a(dir);
  ready(a);
  // The successful write at first start must raise no notice, so that the one found later belongs
  // to the failed write.
  ASSERT_FALSE(a.find("mcSaveNotice"));
  a.session().stores().failWrites(-1);
  markPage(a, 6);
  auto* text = a.find<rt::TextField>("mcSaveNotice/txtNotice");
  ASSERT_TRUE(text) << "a notice shows";
  EXPECT_EQ(text->text, "बुकमार्क सहेजे नहीं जा सके");
  EXPECT_EQ(text->font, rt::FontRole::Hindi);
  auto& log = a.session().services().logLines;
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find(dir), std::string::npos) << log.back();
  a.wait(4500);
  EXPECT_FALSE(a.find("mcSaveNotice")) << "and goes after a few seconds";
  markPage(a, 8);
  EXPECT_FALSE(a.find("mcSaveNotice")) << "once a run";
  // The start screen and back: the marks are still those of this run.
  a.key(rt::Key::Back);
  a.wait(200);
  a.key(rt::Key::Back);
  a.wait(200);
  // The file still holds the empty list from the first start, so reading it again on entry would
  // lose both marks. Finding 6 and 8 proves they were taken from the run's memory.
  ready(a);
  EXPECT_EQ(a.state()["bookmarks"], json::array({6, 8}));
  EXPECT_FALSE(fs::exists(storeFile(dir).string() + ".tmp"));
}

TEST(Bookmarks, DeletingAnotherRowKeepsTheShownPageRed) {
  REQUIRE_PACK();
  App a;
  ready(a);
  // The order matters: page 10 is marked last and stays the shown page, so deleting the row of 5
  // touches a page that is not on screen.
  markPage(a, 5);
  markPage(a, 10);
  a.tap("mcCon/mcBookMe/btnBookmarks");
  ASSERT_EQ(rows(a), (std::vector<std::string>{"5", "10"}));
  a.tap("mcCon/mcBookMe/mcWinBookList/mcCon/**/btnDeleteBook");  // the first row: "5"
  EXPECT_EQ(rows(a), std::vector<std::string>{"10"});
  a.wait(500);
  EXPECT_EQ(markLabel(a), "red");
  EXPECT_TRUE(shown(a, "mcWinBookList/btnRemoveBookmark"));
  EXPECT_EQ(stored(a.dataDir()), flags(69, {10}));
}

TEST(Bookmarks, DeletingTheShownPagesRowTurnsItsMarkGray) {
  REQUIRE_PACK();
  App a;
  ready(a);
  markPage(a, 7);
  a.tap("mcCon/mcBookMe/btnBookmarks");
  a.tap("mcCon/mcBookMe/mcWinBookList/mcCon/**/btnDeleteBook");
  EXPECT_TRUE(rows(a).empty());
  EXPECT_TRUE(shown(a, "mcWinBookList/btnAddBookMark"));
  EXPECT_FALSE(shown(a, "mcWinBookList/btnRemoveBookmark"));
  a.wait(500);
  EXPECT_EQ(markLabel(a), "gray");
  EXPECT_EQ(stored(a.dataDir()), flags(69, {}));
}

TEST(Bookmarks, RowsStandAtOneSixtyTwoAndBelowEachOther) {
  REQUIRE_PACK();
  App a;
  ready(a);
  for (int p : {2, 12, 40}) markPage(a, p);
  a.tap("mcCon/mcBookMe/btnBookmarks");
  auto* list = a.find<rt::Container>("mcCon/mcBookMe/mcWinBookList/mcCon");
  ASSERT_EQ(list->numChildren(), 3u);
  // The first row's height is the step between rows: they are expected at 162, 162 + h and 162 +
  // 2h, measured inside the list container.
  double h = list->childAt(0)->height();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list->childAt(i)->x, 0);
    EXPECT_DOUBLE_EQ(list->childAt(i)->y, 162 + h * static_cast<double>(i));
  }
}

TEST(Bookmarks, OpeningARowShowsItsPageAndClosesTheWindow) {
  REQUIRE_PACK();
  App a;
  ready(a);
  markPage(a, 12);
  // Moving off the marked page first makes the result telling: page 12 can then be shown only
  // because the row opened it.
  a.gotoPage(3);
  a.tap("mcCon/mcBookMe/btnBookmarks");
  a.tap("mcCon/mcBookMe/mcWinBookList/mcCon/**/btnOpen");
  auto s = a.state();
  EXPECT_EQ(s["page"], 12);
  EXPECT_EQ(s["pageText"], "12");
  EXPECT_FALSE(shown(a, "mcWinBookList"));
}

TEST(Bookmarks, APageTurnClosesTheWindowAndCloseDoesToo) {
  REQUIRE_PACK();
  App a;
  ready(a);
  a.gotoPage(20);
  a.tap("mcCon/mcBookMe/btnBookmarks");
  ASSERT_TRUE(shown(a, "mcWinBookList"));
  a.tap("btnNext");
  EXPECT_FALSE(shown(a, "mcWinBookList"));
  a.tap("mcCon/mcBookMe/btnBookmarks");
  a.tap("mcCon/mcBookMe/mcWinBookList/btnCloseBookMarkWin");
  EXPECT_FALSE(shown(a, "mcWinBookList"));
}

TEST(Bookmarks, TheAddAndRemoveButtonsMarkAndUnmarkTheShownPage) {
  REQUIRE_PACK();
  App a;
  ready(a);
  turnTo(a, 15);
  a.tap("mcCon/mcBookMe/btnBookmarks");
  a.tap("mcCon/mcBookMe/mcWinBookList/btnAddBookMark");
  EXPECT_EQ(a.state()["bookmarks"], json::array({15}));
  EXPECT_EQ(rows(a), std::vector<std::string>{"15"});
  EXPECT_TRUE(shown(a, "mcWinBookList/btnRemoveBookmark"));
  // The mark is still turning red after the add; it is given time to finish before the remove
  // button is tried.
  a.wait(500);
  a.tap("mcCon/mcBookMe/mcWinBookList/btnRemoveBookmark");
  EXPECT_EQ(a.state()["bookmarks"], json::array());
  EXPECT_TRUE(shown(a, "mcWinBookList/btnAddBookMark"));
  a.wait(500);
  EXPECT_EQ(markLabel(a), "gray");
}

TEST(Bookmarks, ATapWhileTheMarkChangesChangesNoFlag) {
  REQUIRE_PACK();
  App a;
  ready(a);
  turnTo(a, 8);
  a.tap("mcCon/mcBookMe/mcBookMark");
  // Sixty milliseconds lie within the change: the label is still "gray" but the clip is playing.
  // The flag was already set by the first tap, so a second tap that counted would empty the list
  // again.
  a.wait(60);  // the mark is on its way to red
  ASSERT_EQ(markLabel(a), "gray~");
  a.tap("mcCon/mcBookMe/mcBookMark");
  EXPECT_EQ(a.state()["bookmarks"], json::array({8}));
  a.wait(500);
  EXPECT_EQ(markLabel(a), "red");
}

TEST(Bookmarks, ATapBeforeTheBarIsSetUpDoesNothing) {
  REQUIRE_PACK();
  App a;
  a.tap("mcPlay");
  // Five milliseconds before the set-up at 50 ms. The wait after the taps goes well past it, so a
  // tap that had merely been queued would show up as a mark or an open window.
  a.wait(45);
  a.tap("mcCon/mcBookMe/mcBookMark");
  a.tap("mcCon/mcBookMe/btnBookmarks");
  a.wait(100);
  EXPECT_EQ(a.state()["bookmarks"], json::array());
  EXPECT_FALSE(shown(a, "mcWinBookList"));
}

TEST(BookmarkFlags, ReadingStoredFormsGivesFullLengthLists) {
  struct Case {
    std::optional<json> in;
    size_t trues;
    bool save;
  };
  // Besides the flags, each case tells whether the list must be written back. Only the one that
  // already has 69 entries needs no save; an absent value, a short list, an object and null do.
  const Case cases[] = {{std::nullopt, 0, true},
                        {json::array({false, true}), 1, true},
                        {flags(69, {1, 68}), 2, false},
                        {json::object(), 0, true},
                        {json(nullptr), 0, true}};
  for (const auto& c : cases) {
    auto got = book::readFlags(c.in, 69);
    ASSERT_EQ(got.flags.size(), 69u);
    EXPECT_FALSE(got.flags[0]);
    EXPECT_EQ(static_cast<size_t>(std::count(got.flags.begin(), got.flags.end(), true)), c.trues);
    EXPECT_EQ(got.save, c.save);
  }
}
