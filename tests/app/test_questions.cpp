// The question pages: the title at entry, one sound per button, a new tap always wins.
#include "lessons/questions.h"
#include "lessons/wiring.h"
#include "test_lessons_util.h"

namespace {

std::string channel(lt::App& app) {
  auto c = app.state()["channel"];
  return c.is_null() ? "" : c.get<std::string>();
}

struct Page {
  const char* name;
  int page;
};
const Page kPages[] = {{"m11c1q1", 22}, {"m222q2", 56}, {"q3", 57}, {"q4", 60}};

// What the question pages say at entry and on their heading, as the pack's rows give it.
std::string titleSound(lt::App& app) { return lessons::readWiring(app.player().library())->questions.at(0).title; }

class Questions : public testing::TestWithParam<Page> {};

TEST_P(Questions, TitleAtEntryAndEveryButtonSpeaksItsSound) {
  REQUIRE_PACK();
  const Page& p = GetParam();
  lt::App app;
  app.gotoPage(p.page);
  EXPECT_EQ(channel(app), titleSound(app));
  EXPECT_FALSE(app.pauseShown());
  const lessons::QuestionRow* row = nullptr;
  auto wiring = lessons::readWiring(app.player().library());
  for (auto& r : wiring->questions)
    if (r.name == p.name) row = &r;
  ASSERT_NE(row, nullptr);
  for (size_t i = 0; i < 12; ++i) {
    std::string b = i < 6 ? "btnQ" + std::to_string(i + 1) : "btnAns" + std::to_string(i - 5);
    app.wait(300);
    app.tap("**/" + b);
    EXPECT_EQ(app.audible(), std::vector<std::string>{row->sounds[i]}) << p.name << " " << b;
    EXPECT_EQ(channel(app), row->sounds[i]);
    EXPECT_TRUE(app.pauseShown());
  }
  app.tap("**/btnHead");
  EXPECT_EQ(app.audible(), std::vector<std::string>{titleSound(app)});
  EXPECT_TRUE(app.pauseShown());
}

INSTANTIATE_TEST_SUITE_P(Pages, Questions, testing::ValuesIn(kPages),
                         [](const testing::TestParamInfo<Page>& i) { return std::string(i.param.name); });

// A question tapped while its answer plays stops the answer and speaks from its start; the
// pause button stops it and the next tap plays normally.
TEST(QuestionPages, ANewTapAlwaysWins) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(22);
  app.tap("**/btnAns2");
  app.wait(400);
  app.tap("**/btnQ2");
  EXPECT_EQ(app.audible(), std::vector<std::string>{"makhrajkise"});
  EXPECT_DOUBLE_EQ(app.startsOf("makhrajkise").back().offsetMs, 0);
  app.wait(300);
  app.tap("**/btnQ2");
  EXPECT_EQ(app.startsOf("makhrajkise").size(), 2u);
  app.tap("btnPause");
  EXPECT_TRUE(app.audible().empty());
  EXPECT_FALSE(app.pauseShown());
  app.tap("**/btnQ3");
  EXPECT_EQ(app.audible(), std::vector<std::string>{"mukradaatkitne"});
  EXPECT_TRUE(app.pauseShown());
  // Revisiting speaks the title again.
  app.gotoPage(21);
  app.gotoPage(22);
  EXPECT_EQ(app.startsOf(titleSound(app)).size(), 2u);
}

}  // namespace
