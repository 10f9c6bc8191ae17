// The other-apps strip: the list reader, the icons' layout, tap versus drag, dragging, and
// what a faulty list or logo leaves on screen.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "runtime/bitmap.h"
#include "runtime/shape.h"
#include "runtime/text_field.h"
#include "shell/const.h"
#include "test_credits_fixture.h"
#include "ui/app_list.h"
#include "ui/apps_strip.h"
#include "ui/url.h"

namespace {

using uifx::Rig;

// The three bytes of the UTF-8 byte order mark. The packaged list begins with them and list() puts
// them first, so the built lists meet the reader in the same form as the shipped one.
const char* kBom = "\xEF\xBB\xBF";

// Builds one well-formed entry. Nothing is escaped, so a title or address holding a quote, < or &
// would break the whole list and not just this entry. The default logo is a picture that does
// load, so a test of failing logos has to pass its own path.
std::string entry(const std::string& title, const std::string& url, const std::string& logo = "self_advert/logo/namaz.png") {
  return "<app title=\"" + title + "\" type=\"free\" logo=\"" + logo + "\"><app_url>" + url + "</app_url></app>";
}
// Joins the entries exactly as given, which lets a test put a hand-written faulty element between
// good ones and still have the mark and the root around it.
std::string list(const std::vector<std::string>& entries) {
  std::string s = std::string(kBom) + "<root>";
  for (auto& e : entries) s += e;
  return s + "</root>";
}

// ---------------------------------------------------------------- the list

TEST(AppList, PackagedListHasNineEntriesFromThisAppToTheMakersPage) {
  std::string text = Rig::packagedList();
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(0, 3), kBom);
  EXPECT_EQ(text.find("<?xml"), std::string::npos);
  ui::AppList l = ui::readAppList(text);
  EXPECT_TRUE(l.skipped.empty());
  ASSERT_EQ(l.entries.size(), 9u);
  EXPECT_EQ(l.entries.front().url, Const::strApplicationURL);
  EXPECT_EQ(l.entries.back().url, Const::strMoreApps);
  for (auto& e : l.entries) {
    EXPECT_EQ(e.type, "free");
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(e.logo.rfind("self_advert/logo/", 0), 0u) << e.logo;
    // The logo paths already begin with self_advert/, so they are resolved from the parent of the
    // advert folder.
    EXPECT_TRUE(std::filesystem::exists(uifx::sourceAdvertDir() / ".." / e.logo)) << e.logo;
  }
}

TEST(AppList, EntriesThatCannotBeShownAreLeftOutOneLineEach) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> titles;  // what is kept
    // How many messages the reader leaves in skipped. An entry counts once however much it lacks:
    // in "two faults" the bare <app/> has no title, type, logo or address and adds one line, and
    // the ftp address adds the other.
    size_t lines;
  };
  // Good entries stand before or after the faulty one in most cases, which shows that the reader
  // carries on past a fault and keeps the order of what is left.
  const std::string ok1 = entry("one", "https://example.org/1"), ok2 = entry("two", "https://example.org/2");
  std::vector<Case> cases = {
      {"no title", list({ok1, "<app type=\"free\" logo=\"a.png\"><app_url>https://x.org</app_url></app>", ok2}),
       {"one", "two"}, 1},
      {"no type", list({"<app title=\"t\" logo=\"a.png\"><app_url>https://x.org</app_url></app>", ok2}), {"two"}, 1},
      {"no logo", list({ok1, "<app title=\"t\" type=\"free\"><app_url>https://x.org</app_url></app>"}), {"one"}, 1},
      {"no app_url", list({ok1, "<app title=\"t\" type=\"free\" logo=\"a.png\"/>", ok2}), {"one", "two"}, 1},
      {"script address", list({entry("bad", "javascript:alert(1)"), ok2}), {"two"}, 1},
      {"file address", list({entry("bad", "file:///etc/passwd"), ok2}), {"two"}, 1},
      {"empty address", list({entry("bad", "  "), ok2}), {"two"}, 1},
      {"logo out of the pack", list({entry("bad", "https://x.org", "../../etc/passwd"), ok1}), {"one"}, 1},
      {"absolute logo", list({entry("bad", "https://x.org", "/etc/passwd"), ok1}), {"one"}, 1},
      {"two faults", list({entry("bad", "ftp://x.org"), "<app/>", ok1}), {"one"}, 2},
      // cut off inside the third entry: the two before it stay, the fault gives one line and
      // the cut entry, which lacks its address, another
      {"not well-formed",
       std::string(kBom) + "<root>" + ok1 + ok2 + "<app title=\"three\" type=\"free\" logo=\"a.png\"><app_u",
       {"one", "two"}, 2},
      {"no root", std::string(kBom) + "<apps>" + ok1 + "</apps>", {}, 1},
      {"not XML at all", "hello", {}, 1},
      {"empty", "", {}, 1},
  };
  for (auto& c : cases) {
    ui::AppList l = ui::readAppList(c.text);
    std::vector<std::string> titles;
    for (auto& e : l.entries) titles.push_back(e.title);
    EXPECT_EQ(titles, c.titles) << c.what;
    EXPECT_EQ(l.skipped.size(), c.lines) << c.what;
  }
}

TEST(AppList, AddressesAreGivenToTheBrowserEncoded) {
  struct Case {
    std::string raw;
    std::optional<std::string> out;
  };
  // The accepted rows show the rewriting: outer white space is trimmed, the scheme is lower-cased,
  // and a valid escape such as %41 is kept while the stray percent of %zz becomes %25. Non-ASCII
  // text is escaped byte by byte, so the two code points of the Hindi letter give six escapes. The
  // refused rows have a user name, a missing slash, an empty host, another scheme or no scheme.
  std::vector<Case> cases = {
      {"https://play.google.com/store/apps/details?id=a.b&hl=hi", "https://play.google.com/store/apps/details?id=a.b&hl=hi"},
      {"  \n https://x.org/a b\t", "https://x.org/a%20b"},
      {"HTTP://x.org/%41%zz", "http://x.org/%41%25zz"},
      {"https://x.org/\"><script>", "https://x.org/%22%3E%3Cscript%3E"},
      {"https://x.org/क़", "https://x.org/%E0%A4%95%E0%A4%BC"},
      {"https://user@evil.org/", std::nullopt},
      {"https:/x.org", std::nullopt},
      {"https:///x", std::nullopt},
      {"mailto:a@b.c", std::nullopt},
      {"intent://x#Intent;end", std::nullopt},
      {"x.org", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(ui::externalAddress(c.raw), c.out) << c.raw;
}

// ---------------------------------------------------------------- layout

TEST(AppsStrip, IconWidthFollowsTheTitleWithTheLogoCentred) {
  // 12 units a character: "ab" is 24 wide, the long title 240.
  Rig rig({list({entry("ab", "https://x.org/1"), entry("More apps by Dravilo", "https://x.org/2")})});
  auto* icons = rig.at<rt::Container>("mcAppWithMask/mcApps/app_container");
  ASSERT_NE(icons, nullptr);
  ASSERT_EQ(icons->numChildren(), 2u);
  struct Want {
    double width, logoX, x;
  };
  // The 24 wide title is below the least width, so its icon takes 120 and the logo starts at 0.
  // The 240 wide title gives 240 + 5 = 245, which puts the 120 wide logo at 62.5. The second icon
  // starts at 120 plus the gap of 10, hence 130.
  const Want want[] = {{120, 0, 0}, {245, (245 - 120) / 2.0, 130}};
  for (size_t i = 0; i < 2; ++i) {
    auto* icon = dynamic_cast<ui::AppIcon*>(icons->childAt(i));
    ASSERT_NE(icon, nullptr);
    EXPECT_DOUBLE_EQ(icon->child<rt::Shape>("mcBg")->w, want[i].width) << i;
    // The label's box has to span the whole icon, as the background does; the logo is the part
    // that is shifted to the middle.
    EXPECT_DOUBLE_EQ(icon->child<rt::TextField>("txtLabel")->boxW, want[i].width) << i;
    EXPECT_DOUBLE_EQ(icon->child<rt::TextField>("txtLabel")->x, 0) << i;
    EXPECT_DOUBLE_EQ(icon->childByName("mcIcons")->x, want[i].logoX) << i;
    EXPECT_DOUBLE_EQ(icon->x, want[i].x) << i;
  }
}

TEST(AppsStrip, WithoutTextMetricsWidthsAreEstimated) {
  Rig rig({list({entry("ab", "https://x.org/1"), entry("More apps by Dravilo, all of them here", "https://x.org/2")}),
           true, false});
  auto* icons = rig.at<rt::Container>("mcAppWithMask/mcApps/app_container");
  ASSERT_EQ(icons->numChildren(), 2u);
  // The least width of 120 holds for an estimated title too. For the long title only a lower bound
  // is checked, because an estimate has no exact width to compare with.
  EXPECT_DOUBLE_EQ(dynamic_cast<ui::AppIcon*>(icons->childAt(0))->iconWidth(), 120);
  EXPECT_GT(dynamic_cast<ui::AppIcon*>(icons->childAt(1))->iconWidth(), 200);
}

TEST(AppsStrip, NineIconsFollowOneAnotherAndTheBackgroundEndsAtTheLast) {
  Rig rig;
  auto* strip = rig.at<ui::mcApps>("mcAppWithMask/mcApps");
  auto* icons = rig.at<rt::Container>("mcAppWithMask/mcApps/app_container");
  ASSERT_TRUE(strip && icons);
  ASSERT_EQ(icons->numChildren(), 9u);
  // Adds up where each icon should start: the widths so far plus 10 for each gap. The widths are
  // read from the icons themselves, so the check doesn't depend on the titles in the packaged
  // list.
  double x = 0;
  for (size_t i = 0; i < 9; ++i) {
    auto* icon = dynamic_cast<ui::AppIcon*>(icons->childAt(i));
    EXPECT_DOUBLE_EQ(icon->x, x) << i;
    EXPECT_GE(icon->iconWidth(), 120) << i;
    EXPECT_EQ(icon->app_type, "free");
    EXPECT_TRUE(icon->child<ui::mcIcon>("mcIcons")->loaded()) << i;
    x += icon->iconWidth() + 10;
  }
  // The loop adds a gap after the last icon too, and it is taken off here. Nine icons of the least
  // width would end at 9 * 120 + 8 * 10 = 1160.
  const double lastRight = x - 10;
  EXPECT_DOUBLE_EQ(strip->child<rt::Shape>("mcBg")->w, lastRight);
  EXPECT_DOUBLE_EQ(strip->stripWidth(), lastRight);
  // The list is read after the start position was set: the strip has not moved.
  rig.wait(600);
  EXPECT_DOUBLE_EQ(strip->x, 0);
  // Each logo is shown at 120 × 120.
  auto* pic = icons->childAt(0) ? dynamic_cast<rt::Container*>(
                                      dynamic_cast<rt::Container*>(icons->childAt(0))->child<ui::mcIcon>("mcIcons")->childByName("pic"))
                                : nullptr;
  ASSERT_NE(pic, nullptr);
  auto* bmp = dynamic_cast<rt::Bitmap*>(pic->childAt(0));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->w, 120);
  EXPECT_EQ(bmp->h, 120);
}

// ---------------------------------------------------------------- failures

TEST(AppsStrip, AMissingListLogsOneLineAndLeavesTheStripEmpty) {
  Rig rig({std::nullopt});
  EXPECT_EQ(rig.services.logLines, std::vector<std::string>{"IO Error: Unable to load xml file."});
  EXPECT_EQ(rig.at<rt::Container>("mcAppWithMask/mcApps/app_container")->numChildren(), 0u);
  // The strip counts as built even with no list to read, so built() tells that the attempt is over
  // and not that there are icons.
  EXPECT_TRUE(rig.at<ui::mcApps>("mcAppWithMask/mcApps")->built());
}

TEST(AppsStrip, AListThatMayNotBeReadLogsTheSecurityLine) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  Rig::Options o{list({entry("one", "https://x.org/1")})};
  // Holds the rig back before the list is read, so that the file can be changed on disk first. The
  // settle() call further down lets the read happen.
  o.settle = false;
  Rig rig(o);
  // Refused before the read, which comes after the strip's first frame.
  ::chmod((rig.dir / "self_advert" / "app_list.xml").c_str(), 0);
  rig.settle();
  EXPECT_EQ(rig.services.logLines, std::vector<std::string>{"Security Error: Unable to load xml file."});
  EXPECT_EQ(rig.at<rt::Container>("mcAppWithMask/mcApps/app_container")->numChildren(), 0u);
}

TEST(AppsStrip, AFaultyListShowsTheRestAndAMissingLogoLeavesNoPicture) {
  Rig rig({std::string(kBom) + "<root>" + entry("one", "https://x.org/1", "self_advert/logo/none.png") +
           "<app title=\"two\" type=\"free\" logo=\"a.png\"/>" + entry("three", "https://x.org/3") + "<app title="});
  auto* icons = rig.at<rt::Container>("mcAppWithMask/mcApps/app_container");
  ASSERT_EQ(icons->numChildren(), 2u);
  auto* first = dynamic_cast<ui::AppIcon*>(icons->childAt(0));
  EXPECT_EQ(first->child<rt::TextField>("txtLabel")->text, "one");
  // A logo file that isn't there costs the entry only its picture: the icon, its title and the
  // least width stay. It logs nothing either, as the three lines counted at the end all belong to
  // other faults.
  EXPECT_FALSE(first->child<ui::mcIcon>("mcIcons")->loaded());
  EXPECT_DOUBLE_EQ(first->iconWidth(), 120);
  auto* second = dynamic_cast<ui::AppIcon*>(icons->childAt(1));
  EXPECT_EQ(second->child<rt::TextField>("txtLabel")->text, "three");
  EXPECT_TRUE(second->child<ui::mcIcon>("mcIcons")->loaded());
  // The entry left out takes no room: the third entry follows the first directly, at 120 + 10.
  EXPECT_DOUBLE_EQ(second->x, 130);
  // One line for the entry without an address, one for the text's fault and one for the
  // entry it cut off.
  EXPECT_EQ(rig.services.logLines.size(), 3u);
}

TEST(AppsStrip, ALogoThatIsNoPictureIsNotShown) {
  // The logo names the list file itself. It exists and lies inside the pack, so the reader accepts
  // the entry and the failure comes only when the file is loaded as a picture.
  Rig rig({list({entry("one", "https://x.org/1", "self_advert/app_list.xml")})});
  auto* icon = dynamic_cast<ui::AppIcon*>(rig.at<rt::Container>("mcAppWithMask/mcApps/app_container")->childAt(0));
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->child<ui::mcIcon>("mcIcons")->loaded());
}

// A list or logo that a hostile machine put there: no hang, a line naming the file, and a
// strip that costs no more than its limits.
TEST(AppsStrip, AListThatIsNoFileOrTooLongIsBounded) {
  struct Case {
    const char* what;
    // Puts something at the path of the list. An ASSERT_ inside one of these functions ends only
    // that function, and the case then goes on to the checks.
    std::function<void(const std::filesystem::path&)> make;  // the list file, before its read
    size_t icons;
    const char* logged;  // part of a line
  };
  std::vector<std::string> many;
  for (int i = 0; i < 5000; ++i) many.push_back(entry("app " + std::to_string(i), "https://x.org/" + std::to_string(i)));
  // Built before more entries are added, so it holds the first 5,000 only.
  const std::string longList = list(many);
  // An entry takes about 111 bytes, so 5,000 come to some 555,000 and 10,000 to some 1,108,000.
  // The first list is under the limit of 1048576 bytes and is cut at the entry limit; the second
  // is over it and is refused whole, which leaves no icon.
  for (int i = 5000; i < 10000; ++i) many.push_back(entry("app " + std::to_string(i), "https://x.org/" + std::to_string(i)));
  const std::string longerList = list(many);
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so the kind of
  // file has to be found out before an ordinary open. The lambdas that capture by reference are
  // fine because both long lists live until the end of the test.
  std::vector<Case> cases = {
      {"a folder", [](const auto& f) { std::filesystem::create_directories(f); }, 0, "is a folder"},
      {"a FIFO", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, 0, "is a FIFO"},
      {"5,000 entries", [&](const auto& f) { std::ofstream(f, std::ios::binary) << longList; }, ui::MAX_APP_ENTRIES,
       "more than 100 entries"},
      {"10,000 entries, over a megabyte", [&](const auto& f) { std::ofstream(f, std::ios::binary) << longerList; }, 0,
       "more than 1048576"},
  };
  // An unescaped & after a long attribute: the recovery reads what came before the fault, and
  // a long tag must not take it deeper than a few frames of stack.
  for (size_t kb : {100, 400, 900}) {
    // The fault sits in the second entry, so "one" is kept and "two", though sound in itself, is
    // lost: one icon in each of these cases.
    const std::string broken = list({entry("one", "https://x.org/1"),
                                     "<app title=\"" + std::string(kb * 1024, 'a') + "\" & type=\"free\" logo=\"x\">",
                                     entry("two", "https://x.org/2")});
    // The text is captured by value because broken ends with each pass of this loop, while the
    // cases run after it.
    cases.push_back({"an & after an attribute of this many KB",
                     [broken](const auto& f) { std::ofstream(f, std::ios::binary) << broken; }, 1, "not well-formed"});
  }
  for (auto& c : cases) {
    // Starts with no list file at all, so the path is free for make() to create a folder, a FIFO
    // or a file there.
    Rig::Options o{std::nullopt};
    o.settle = false;
    Rig rig(o);
    c.make(rig.dir / "self_advert" / "app_list.xml");
    rig.settle();
    EXPECT_EQ(rig.at<rt::Container>("mcAppWithMask/mcApps/app_container")->numChildren(), c.icons) << c.what;
    // One line with the expected text is enough; other lines may stand beside it.
    bool found = false;
    for (auto& l : rig.services.logLines) found = found || l.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": " << testing::PrintToString(rig.services.logLines);
  }
}

TEST(AppsStrip, AHugeLogoIsNotLoaded) {
  Rig::Options o{list({entry("one", "https://x.org/1", "self_advert/logo/huge.png"),
                       entry("two", "https://x.org/2", "self_advert/logo/huge.jpg")})};
  o.settle = false;
  Rig rig(o);
  // Headers of a 16384 x 16384 PNG and JPEG: decoding either would take a gigabyte.
  static const char pngHead[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x00\x00\x40\x00\x00\x00\x40\x00\x08\x06\0\0\0";
  // The length is given because the header holds zero bytes, at the first of which a string made
  // from the pointer alone would end. The 1 taken off is the literal's own terminator.
  const std::string png(pngHead, sizeof pngHead - 1);
  std::ofstream(rig.dir / "self_advert" / "logo" / "huge.png", std::ios::binary) << png;
  // The literal is split before "ab" because a hex escape takes in every hex digit that follows
  // it, and a and b are hex digits.
  static const char jpgHead[] = "\xff\xd8\xff\xe0\x00\x04" "ab\xff\xc0\x00\x11\x08\x40\x00\x40\x00\x03";
  const std::string jpg(jpgHead, sizeof jpgHead - 1);
  std::ofstream(rig.dir / "self_advert" / "logo" / "huge.jpg", std::ios::binary) << jpg;
  rig.settle();
  auto* icons = rig.at<rt::Container>("mcAppWithMask/mcApps/app_container");
  ASSERT_EQ(icons->numChildren(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_FALSE(dynamic_cast<ui::AppIcon*>(icons->childAt(i))->child<ui::mcIcon>("mcIcons")->loaded()) << i;
  // Exactly one line for each logo, in the order of the icons. The entries themselves stay, since
  // only their pictures are refused.
  ASSERT_EQ(rig.services.logLines.size(), 2u);
  EXPECT_NE(rig.services.logLines[0].find("huge.png is 16384x16384 pixels"), std::string::npos)
      << rig.services.logLines[0];
  EXPECT_NE(rig.services.logLines[1].find("huge.jpg is 16384x16384 pixels"), std::string::npos)
      << rig.services.logLines[1];
}

TEST(AppsStrip, LatinTitlesAreDrawnInTheLatinFont) {
  Rig rig({list({entry("नमाज़ सीखें", "https://x.org/1"), entry("More apps by Dravilo", "https://x.org/2"),
                 entry("कुरान 2", "https://x.org/3")})});
  auto* icons = rig.at<rt::Container>("mcAppWithMask/mcApps/app_container");
  ASSERT_EQ(icons->numChildren(), 3u);
  auto font = [&](size_t i) {
    return dynamic_cast<ui::AppIcon*>(icons->childAt(i))->child<rt::TextField>("txtLabel")->font;
  };
  // The third title mixes Hindi letters with a space and a digit and still gets the Hindi font, so
  // a few characters outside the Hindi script don't switch a title to Latin.
  EXPECT_EQ(font(0), rt::FontRole::Hindi);
  EXPECT_EQ(font(1), rt::FontRole::Latin);
  EXPECT_EQ(font(2), rt::FontRole::Hindi);
}

// ---------------------------------------------------------------- tap and drag

struct Strip {
  // Owns the display tree that strip and icons point into, so those pointers are good only as long
  // as this object. With default options it has the nine icons of the packaged list.
  Rig rig;
  ui::mcApps* strip;
  rt::Container* icons;
  Strip() : rig() {
    strip = rig.at<ui::mcApps>("mcAppWithMask/mcApps");
    icons = rig.at<rt::Container>("mcAppWithMask/mcApps/app_container");
  }
  // The index must name an existing icon, as the result of the cast is dereferenced unchecked.
  ui::AppIcon& icon(size_t i) { return *dynamic_cast<ui::AppIcon*>(icons->childAt(i)); }
  // A point on icon i, `dx` from its left edge, on the logo's row.
  rt::Point on(size_t i, double dx) {
    // Measured on the stage at the moment of the call, so the point takes in any move or scaling
    // made before it and goes stale after a later one.
    rt::Rect b = icon(i).boundsOnStage();
    return {b.x + dx, b.y + 60};
  }
  // Returns every address opened since the rig was made, not just the latest, so a test with
  // several taps has to count the total. It also checks that each one went to a new window.
  std::vector<std::string> opened() {
    std::vector<std::string> out;
    for (auto& o : rig.browser.opened) {
      EXPECT_EQ(o.target, "_blank");
      out.push_back(o.url);
    }
    return out;
  }
};

TEST(AppsStrip, APressAndReleaseUpTo100ApartOpensTheIconUnderTheRelease) {
  struct Case {
    const char* what;
    double travel;  // finger travel to the right, in moves of 10
    bool opens;
  };
  const Case cases[] = {{"still", 0, true}, {"exactly 100", 100, true}, {"101", 101, false}, {"back and forth", 0, true}};
  for (auto& c : cases) {
    Strip s;
    const std::string url = s.icon(2).app_url;
    rt::Point p = s.on(2, 20);
    s.rig.player->pointerDown(p.x, p.y);
    // The finger covers 200 + 150 + 50 = 400 but ends where it began, and the icon still opens:
    // what counts is the distance between press and release, not the path.
    if (std::string(c.what) == "back and forth") {
      s.rig.player->pointerMove(p.x + 200, p.y);
      s.rig.player->pointerMove(p.x + 50, p.y);
      s.rig.player->pointerMove(p.x, p.y);
    }
    for (double d = 10; d <= c.travel; d += 10) s.rig.player->pointerMove(p.x + d, p.y);
    // Brings the finger to the exact travel: for 101 the loop stops at 100 and this adds the last
    // unit.
    s.rig.player->pointerMove(p.x + c.travel, p.y);
    // The strip followed the finger, so the finger is still over the same icon.
    s.rig.player->pointerUp(p.x + c.travel, p.y);
    EXPECT_EQ(s.opened(), c.opens ? std::vector<std::string>{url} : std::vector<std::string>{}) << c.what;
  }
}

TEST(AppsStrip, AReleaseOnAnotherIconOpensThatOne) {
  Strip s;
  // The points lie 5 + 10 + 5 = 20 apart across the gap, well within the 100 of a tap, so only the
  // choice of icon is tested.
  rt::Point a = s.on(1, s.icon(1).iconWidth() - 5), b = s.on(2, 5);
  s.rig.player->pointerDown(a.x, a.y);
  s.rig.player->pointerUp(b.x, b.y);
  EXPECT_EQ(s.opened(), std::vector<std::string>{s.icon(2).app_url});
}

TEST(AppsStrip, APressBetweenIconsNeverOpensWhereItEnds) {
  Strip s;
  // First a tap on icon 0, then a press in the gap after icon 1 released on icon 2.
  rt::Point first = s.on(0, 30);
  s.rig.player->pointerDown(first.x, first.y);
  s.rig.player->pointerUp(first.x, first.y);
  ASSERT_EQ(s.opened().size(), 1u);
  // Press and release are just 10 apart, so distance alone would allow a tap. Nothing opens
  // because the press hit no icon, and the earlier tap makes sure that no press remembered from it
  // is used instead.
  rt::Point gap = s.on(1, s.icon(1).iconWidth() + 5), b = s.on(2, 5);
  s.rig.player->pointerDown(gap.x, gap.y);
  s.rig.player->pointerUp(b.x, b.y);
  EXPECT_EQ(s.opened().size(), 1u);
}

TEST(AppsStrip, DragsWithinItsRangeAndThrows) {
  Strip s;
  const double w = s.strip->stripWidth();
  // Only a strip wider than the 750 of the view has a range to scroll, from 0 down to -(w - 750).
  // A strip of 1160 could go to -410.
  ASSERT_GT(w, 750);
  rt::Point p = s.on(1, 20);
  ASSERT_LT(p.x, 750);
  s.rig.player->pointerDown(p.x, p.y);
  // Held within the hold area: nothing moves.
  s.rig.player->pointerMove(p.x - 9, p.y);
  EXPECT_DOUBLE_EQ(s.strip->x, 0);
  // The moves run from 20 to 210 left of the press. The one at 20 leaves the hold area and becomes
  // the starting point, which gives 210 - 20 = 190 of movement. The waits between them give the
  // drag a speed for the throw.
  for (int i = 1; i <= 20; ++i) {
    s.rig.wait(10);
    s.rig.player->pointerMove(p.x - 10 - 10 * i, p.y);
  }
  // Followed from where the hold area was left, so it does not jump by it.
  EXPECT_DOUBLE_EQ(s.strip->x, -190);
  s.rig.player->pointerUp(p.x - 210, p.y);
  EXPECT_TRUE(s.opened().empty());
  s.rig.wait(1000);
  EXPECT_LT(s.strip->x, -200);  // thrown on
  EXPECT_GE(s.strip->x, -(w - 750));
  // A far throw to the right settles at the start.
  p = {100, p.y};
  s.rig.player->pointerDown(p.x, p.y);
  for (int i = 1; i <= 20; ++i) {
    s.rig.wait(5);
    s.rig.player->pointerMove(p.x + 30 * i, p.y);
  }
  s.rig.player->pointerUp(p.x + 600, p.y);
  s.rig.wait(2000);
  EXPECT_DOUBLE_EQ(s.strip->x, 0);
}

TEST(AppsStrip, AScaledWindowMovesTheStripWithTheFinger) {
  // The book draws the window narrower than the stage, so that it stays inside the page's frame:
  // the strip still moves as far on screen as the finger does.
  Strip s;
  auto& win = s.rig.must("mcAppWithMask");
  win.x = 24;
  win.scaleX = win.scaleY = 0.5;
  // Taken after the window is moved and scaled, because on() gives stage coordinates; an earlier
  // point would miss the icon's new place.
  rt::Point p = s.on(2, 10);
  s.rig.player->pointerDown(p.x, p.y);
  for (int i = 1; i <= 12; ++i) {
    s.rig.wait(10);
    s.rig.player->pointerMove(p.x - 10 * i, p.y);
  }
  // 120 on the stage is 240 in the window's units; the first move (20 of them) left the hold area
  EXPECT_DOUBLE_EQ(s.strip->x, -220);
  s.rig.player->pointerUp(p.x - 120, p.y);
  EXPECT_TRUE(s.opened().empty());
}

TEST(AppsStrip, ANarrowStripSpringsBackAfterAPull) {
  Rig rig({list({entry("one", "https://x.org/1"), entry("two", "https://x.org/2")})});
  auto* strip = rig.at<ui::mcApps>("mcAppWithMask/mcApps");
  ASSERT_LT(strip->stripWidth(), 750);
  // The two icons fit in the view, so a pull either way goes past an end. The second pass relies
  // on the strip being back at 0, which the last check of the first confirms.
  for (double dir : {-1.0, 1.0}) {
    rt::Point p{60, 1060};
    rig.player->pointerDown(p.x, p.y);
    for (int i = 1; i <= 10; ++i) {
      rig.wait(16);
      rig.player->pointerMove(p.x + dir * 30 * i, p.y);
    }
    EXPECT_NE(strip->x, 0) << dir;
    EXPECT_LT(std::abs(strip->x), 300) << "follows at half the travel beyond the end";
    // Released off the strip: the stage hears it.
    rig.player->pointerUp(p.x + dir * 300, 500);
    rig.wait(600);
    EXPECT_DOUBLE_EQ(strip->x, 0) << dir;
  }
  EXPECT_TRUE(rig.browser.opened.empty());
}

TEST(AppsStrip, TheWindowShowsOnlyInTheStoreEdition) {
  // The edition is chosen when the rig is made, so each pass needs a rig of its own.
  for (bool store : {true, false}) {
    Rig rig = Rig::inEdition(store);
    EXPECT_EQ(rig.must("mcAppWithMask").visible, store);
  }
}

}  // namespace
