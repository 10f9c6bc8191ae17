// Text fields: restriction to a character set, a length cap, and backspace by character.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

struct TypeCase {
  const char* restrict;
  int maxChars;
  const char* start;
  const char* typed;
  const char* want;
};

class Typing : public testing::TestWithParam<TypeCase> {};

TEST_P(Typing, KeepsOnlyWhatTheFieldAccepts) {
  const TypeCase& c = GetParam();
  rt::TextField t;
  t.setRestrict(c.restrict);
  t.maxChars = c.maxChars;
  t.text = c.start;
  t.insertText(c.typed);
  EXPECT_EQ(t.text, c.want) << "restrict '" << c.restrict << "' max " << c.maxChars << " typed '" << c.typed << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    testing::Values(TypeCase{"", 0, "", "any thing, अ ب", "any thing, अ ب"},
                    TypeCase{"0-9", 0, "", "a1b2 3-x9", "1239"},
                    TypeCase{"0-9", 0, "", "٣३", ""},  // other scripts' digits are not 0-9
                    TypeCase{"0-9", 3, "", "12345", "123"},
                    TypeCase{"0-9", 3, "1", "a2b3c4", "123"},  // dropped characters do not count
                    TypeCase{"", 2, "", "अबस", "अब"},          // the cap counts characters, not bytes
                    TypeCase{"a-cx", 0, "", "abcdxyz", "abcx"},
                    TypeCase{"0-9-", 0, "", "1-2+3", "1-23"},
                    TypeCase{"अ-ह", 0, "", "कa१ख", "कख"}));

struct BackCase {
  const char* start;
  const char* want;
};

class Backspace : public testing::TestWithParam<BackCase> {};

TEST_P(Backspace, RemovesOneCharacter) {
  rt::TextField t;
  t.text = GetParam().start;
  t.backspace();
  EXPECT_EQ(t.text, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Backspace,
                         testing::Values(BackCase{"", ""}, BackCase{"a", ""}, BackCase{"12", "1"},
                                         BackCase{"aब", "a"}, BackCase{"ب", ""}, BackCase{"xब😀", "xब"},
                                         BackCase{"بَ", "ب"}));

// Typing reaches the field that took focus when pressed, and only an editable one.
TEST(TextEntry, GoesToTheFocusedEditableField) {
  fx::Rig r(R"({"symbols": {"main": {"placements": [
    {"name": "pin", "text": {"w": 200, "h": 50, "editable": true, "restrict": "0-9", "maxChars": 4}},
    {"name": "title", "y": 100, "text": {"text": "t", "w": 200, "h": 50}}]}}})");
  auto* pin = r.at<rt::TextField>("pin");
  auto* title = r.at<rt::TextField>("title");
  r.player->textInput("7");
  EXPECT_EQ(pin->text, "");  // nothing has focus yet
  r.player->pointerDown(10, 10);
  r.player->pointerUp(10, 10);
  ASSERT_EQ(r.player->focus().get(), pin);
  r.player->textInput("12x345");
  EXPECT_EQ(pin->text, "1234");
  r.player->textBackspace();
  EXPECT_EQ(pin->text, "123");
  r.player->pointerDown(10, 110);  // a field that is not editable takes no focus
  EXPECT_EQ(r.player->focus(), nullptr);
  r.player->textInput("9");
  EXPECT_EQ(pin->text, "123");
  EXPECT_EQ(title->text, "t");
}

TEST(TextEntry, AFieldThatLeavesTheStageLosesFocus) {
  fx::Rig r(R"({"symbols": {"main": {"placements": [{"name": "pin", "text": {"w": 200, "h": 50, "editable": true}}]}}})");
  r.player->pointerDown(10, 10);
  auto pin = r.at("pin")->self();
  pin->removeFromParent();
  EXPECT_EQ(r.player->focus(), nullptr);
}

}  // namespace
