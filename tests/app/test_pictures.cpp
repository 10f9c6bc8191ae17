// The app's main screens as draw lists, compared as text with the files in golden/: the start
// screen, the chapter index, a lesson page, the game's first board and the settings sheet. A
// changed list shows line by line what is drawn differently; DRAVILO_UPDATE_GOLDEN=1 writes the
// files afresh (after a change to the content or to how a screen looks, not to fix a failure
// of behaviour).
#include <gtest/gtest.h>

#include <functional>

#include "../golden.h"
#include "harness.h"

using harness::App;

namespace {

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
    golden::expectList(APP_GOLDEN_DIR, s.name, a.player().drawList());
  }
}

}  // namespace
