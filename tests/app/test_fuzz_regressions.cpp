// Faults the fuzzers (tests/fuzz) found, each kept here as the smallest input that showed it.
#include <gtest/gtest.h>

#include <string>

#include "book/page_dialog.h"
#include "runtime/text_field.h"
#include "ui/app_list.h"

namespace {

// Whether a string is well-formed UTF-8 (structure only).
bool wellFormed(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

// fuzz_app_list: an entry left out is told in one log line quoting its title, and a title may
// hold a line break (written as &#10;) or a raw control character, which split or garbled the
// line; a very long title made a line of any length.
TEST(FuzzFound, AppListLogLinesQuoteTitlesOnOneReadableLine) {
  std::string longTitle;
  for (int i = 0; i < 200; ++i) longTitle += "क़";
  struct Case {
    const char* what;
    std::string title;  // as written in the attribute
    std::string quoted;  // as the log line quotes it
  };
  const Case cases[] = {
      {"line break", "one&#10;two&#13;", "\"one\\x0Atwo\\x0D\""},
      {"raw control byte", "a\x1A" "b\x7F", "\"a\\x1Ab\\x7F\""},
      {"escape sequence", "&#27;[2J", "\"\\x1B[2J\""},
      {"quote and backslash", "say &quot;hi&quot; \\", "\"say \\x22hi\\x22 \\x5C\""},
      {"long", longTitle, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "\xEF\xBB\xBF<root><app title=\"" + c.title +
                             "\" type=\"free\" logo=\"a.png\"><app_url>ftp://x.org</app_url></app></root>";
    const ui::AppList l = ui::readAppList(text);
    EXPECT_TRUE(l.entries.empty());
    ASSERT_EQ(l.skipped.size(), 1u);
    const std::string& line = l.skipped[0];
    for (unsigned char ch : line) EXPECT_FALSE(ch < 0x20 || ch == 0x7F) << line;
    EXPECT_TRUE(wellFormed(line)) << line;
    if (!c.quoted.empty()) {
      EXPECT_NE(line.find("(" + c.quoted + ")"), std::string::npos) << line;
    } else {
      EXPECT_LT(line.size(), 200u);
      EXPECT_NE(line.find("क़क़…\")"), std::string::npos) << line;
    }
  }
}

// fuzz_page_entry: typed text reached the digits-only entry as an overlong form (C0 B7 spells
// "7"), which was read as the digit, so bytes that are no digit chose a page. Overlong forms,
// surrogates and values past U+10FFFF are malformed and kept out like any other refused byte.
TEST(FuzzFound, MalformedUtf8NeverSpellsACharacterPastTheRestriction) {
  struct Case {
    const char* what;
    const char* restrict;
    std::string typed;
    std::string want;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"overlong 7, two bytes", "0-9", "\xC0\xB7", ""},
      {"overlong 7, three bytes", "0-9", "1\xE0\x80\xB7", "1"},
      {"overlong 7, four bytes", "0-9", "\xF0\x80\x80\xB7" "2", "2"},
      {"a surrogate is one replacement a byte", "", "\xED\xA0\x80", fffd + fffd + fffd},
      {"past U+10FFFF", "", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"the largest character stays", "", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::TextField f;
    f.setRestrict(c.restrict);
    f.insertText(c.typed);
    EXPECT_EQ(f.text, c.want);
    EXPECT_TRUE(wellFormed(f.text));
  }
  // In the dialog's field, bytes that are no digit choose no page.
  rt::TextField entry;
  entry.setRestrict("0-9");
  entry.maxChars = 2;
  entry.insertText("\xC0\xB7");
  EXPECT_EQ(PageDialog::pageOfEntry(entry.text, 68), std::nullopt);
}

}  // namespace
