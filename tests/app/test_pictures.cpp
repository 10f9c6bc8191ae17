// The app's main screens as draw lists, compared as text with the files in golden/: the start
// screen, the chapter index, a lesson page, the game's first board and the settings sheet. A
// changed list shows line by line what is drawn differently; DRAVILO_UPDATE_GOLDEN=1 writes the
// files afresh (after a change to the content or to how a screen looks, not to fix a failure
// of behaviour).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "harness.h"
#include "runtime/draw.h"
#include "utils/random.h"

using harness::App;

namespace {

std::string golden(const std::string& name) { return std::string(APP_GOLDEN_DIR) + "/" + name + ".txt"; }

void expectGolden(const std::string& name, const rt::DrawList& list) {
  const std::string got = rt::drawListText(list);
  if (const char* u = std::getenv("DRAVILO_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    std::ofstream(golden(name)) << got;
    return;
  }
  std::ifstream in(golden(name));
  ASSERT_TRUE(in) << "no golden file " << golden(name) << "; the list is:\n" << got;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "draw list of '" << name << "'";
}

struct Screen {
  const char* name;
  // From a freshly started app to the screen, its animations settled.
  std::function<void(App&)> reach;
};

const Screen kScreens[] = {
    {"start_screen", [](App& a) { a.wait(1000); }},
    {"index",
     [](App& a) {
       a.enterBook();
       a.wait(1500);  // the book fades in over a second
     }},
    {"lesson_page_16",
     [](App& a) {
       a.enterBook();
       a.wait(1500);
       a.gotoPage(16);
       a.wait(500);
     }},
    {"game_board_one",
     [](App& a) {
       a.enterBook();
       a.wait(1500);
       a.gotoPage(8);
       a.wait(100);
       a.appState().utils.seed(5);
       a.tap("**/mcMatchGame/btn1");
       a.wait(2000);  // dealt, every card shown
     }},
    {"settings_sheet",
     [](App& a) {
       a.enterBook();
       a.wait(1500);
       a.tap("btnSettings");
       a.wait(100);
     }},
};

TEST(Pictures, MainScreensDrawAsTheirGoldenFilesSay) {
  REQUIRE_PACK();
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.name);
    App a;
    s.reach(a);
    expectGolden(s.name, a.player().drawList());
  }
}

}  // namespace
