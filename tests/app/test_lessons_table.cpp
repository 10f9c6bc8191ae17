// Every controller of the lesson-page table on its page of the real pack: each wired item,
// tapped where it stands, does what its row says.
#include <map>

#include "lessons/lesson_page.h"
#include "lessons/wiring.h"
#include "test_lessons_util.h"

namespace {

using lessons::Act;

// The page of each symbol, from the driver's page listing.
std::map<std::string, int> pagesOf(lt::App& app) {
  // emplace keeps the first entry for a key, so a symbol standing on several pages maps to the
  // first one listed.
  std::map<std::string, int> out;
  for (auto& p : app.run("pages"))
    for (auto& s : p["symbols"]) out.emplace(s.get<std::string>(), p["page"].get<int>());
  return out;
}

rt::Clip* controllerOn(rt::Clip* book, const std::string& name) {
  // Only direct children of the book are searched. A child of that name that is not a clip gives
  // null too, as the cast fails.
  for (auto& c : book->children())
    if (c->symbolName == name) return dynamic_cast<rt::Clip*>(c.get());
  return nullptr;
}

TEST(LessonTable, EveryWiredItemDoesWhatItsRowSays) {
  REQUIRE_PACK();
  std::shared_ptr<const lessons::Wiring> wiring;
  // The lambda is called at once so that the probe app is gone before the loop starts its own. The
  // wiring and the page map outlive it, one through the shared pointer and the other as a returned
  // value.
  const auto pages = [&] {
    lt::App probe;  // one app at a time
    wiring = lessons::readWiring(probe.player().library());
    return pagesOf(probe);
  }();
  ASSERT_FALSE(wiring->controllers.empty());
  for (const auto& row : wiring->controllers) {
    ASSERT_TRUE(pages.count(row.name)) << row.name;
    for (const auto& w : row.wires) {
      SCOPED_TRACE(row.name + " " + w.instance);
      // A new app for each wire keeps the sound, pause button and track position left by one tap
      // from satisfying the checks of the next.
      lt::App app;
      app.gotoPage(pages.at(row.name));
      app.wait(100);
      rt::Clip* ctl = controllerOn(app.book(), row.name);
      ASSERT_NE(ctl, nullptr);
      rt::DisplayObject* item = ctl->childByName(w.instance);
      // A segment wire names a container of buttons, not a button. Its first button is tapped on
      // behalf of the group.
      if (w.act == Act::Segment) {
        auto* cont = dynamic_cast<rt::Container*>(item);
        ASSERT_NE(cont, nullptr);
        // Cleared so that a container without a button fails the null check below instead of being
        // tapped itself.
        item = nullptr;
        for (auto& c : cont->children())
          if (dynamic_cast<rt::Button*>(c.get())) {
            item = c.get();
            break;
          }
      }
      // A sub-heading may be a clip of the book and not of the controller, so the book is searched
      // when the controller has no such child.
      const bool bookClip = !item && w.act == Act::SubHeading;
      if (bookClip) item = app.book()->childByName(w.instance);
      ASSERT_NE(item, nullptr);
      const std::string itemName = item->name;
      if (bookClip) {
        rt::Event tap(rt::ev::TAP, true);  // the book's own clip, tapped in place
        item->dispatch(tap);
      } else if (w.onRelease) {
        // The release is sent with no press before it: such an item has to act on the release
        // alone, which a full tap would not show.
        rt::Rect b = item->boundsOnStage();
        app.player().pointerUp(b.x + b.w / 2, b.y + b.h / 2);
      } else {
        app.tapObject(item);
      }
      // The meaning of arg and clip depends on the act. For a segment they are the track and the
      // optional indicator, for the sounding acts arg is the sound, and for a sub-heading clip is
      // what plays and arg its label.
      switch (w.act) {
        case Act::Segment: {
          const std::string label = lessons::segmentLabel(itemName);
          rt::Clip* t = app.track(w.arg);
          ASSERT_NE(t, nullptr);
          EXPECT_EQ(app.appState().FRAME_STR, label);
          EXPECT_EQ(t->currentFrame(), t->frameOfLabel(label));
          EXPECT_TRUE(t->streamSounding());
          EXPECT_TRUE(app.pauseShown());
          if (!w.clip.empty()) {
            auto* ind = ctl->child<rt::Clip>(w.clip);
            ASSERT_NE(ind, nullptr);
            EXPECT_EQ(ind->currentFrame(), ind->frameOfLabel(label));
          }
          break;
        }
        case Act::Single:
        case Act::Board:
        case Act::BoardHolds:
        case Act::HeadReplay:
          EXPECT_EQ(app.state()["channel"], w.arg);
          // The exact list also proves that nothing else is still sounding, such as a narration
          // begun at entry.
          EXPECT_EQ(app.audible(), std::vector<std::string>{w.arg});
          EXPECT_TRUE(app.pauseShown());
          // The heading clip is checked only on pages that have one, and only for Board; the other
          // acts sharing this case make no claim about it.
          if (rt::Clip* h = app.track("mcHeadSnd"); h && w.act == Act::Board) {
            EXPECT_EQ(h->currentFrame(), 2);
          }
          break;
        case Act::SubHeading: {
          rt::Clip* c = app.track(w.clip);
          ASSERT_NE(c, nullptr);
          // An empty arg means the clip starts at frame 2 and not at a label.
          EXPECT_EQ(c->currentFrame(), w.arg.empty() ? 2 : c->frameOfLabel(w.arg));
          EXPECT_TRUE(c->isPlaying());
          EXPECT_TRUE(app.pauseShown());
          break;
        }
        case Act::Icon:
          EXPECT_TRUE(ctl->child<rt::Clip>("mcIcon")->isPlaying());
          EXPECT_FALSE(app.pauseShown());
          break;
      }
    }
  }
}

}  // namespace

// Wiring tables that are not as described stop the start with a message naming the table and
// the row; a pack without them has no lesson wiring.
TEST(LessonTable, ABadWiringTableIsNamed) {
  struct Case {
    const char* table;
    const char* json;
    const char* message;
  };
  // Some messages leave out the table's name, since each is looked for as a part of the whole
  // error text.
  const Case cases[] = {
      {"controllers", R"([{"name": "m9", "wires": [{"instance": "b", "act": "fly"}]}])",
       "pack table 'controllers' row 'm9': unknown action kind 'fly'"},
      {"controllers", R"([{"name": "m9", "wires": [{"act": "single"}]}])", "row 'm9': a wire names no instance"},
      {"controllers", R"([{"name": "m9", "drift": "sideways"}])", "row 'm9': unknown drift rule 'sideways'"},
      {"controllers", R"({"name": "m9"})", "pack table 'controllers': is not a list"},
      {"tracks", R"([{"symbol": "t", "variant": "plain", "segments": "3"}])", "row 't': 'segments' is not a whole number"},
      {"tracks", R"([{"symbol": "t", "variant": "loud", "segments": 3}])", "row 't': unknown variant 'loud'"},
      {"controllers", R"([{"name": "q", "kind": "questions", "sounds": ["a"]}])", "row 'q': 'sounds' is not a list of 12"},
      {"headings", R"([{"subHeading": "no1"}])", "pack table 'headings': a row has no 'symbol'"},
  };
  for (const Case& c : cases) {
    // Each case has a library holding its one table. Absent tables raise no error, as the end of
    // this test shows, so the error comes from the row under test.
    rt::Library lib;
    lib.tables[c.table] = c.json;
    try {
      lessons::readWiring(lib);
      // Reached only when no error was thrown. It records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // With no tables at all the result is still an object, with its four lists empty, so callers can
  // loop over them without a null check.
  rt::Library none;
  auto w = lessons::readWiring(none);
  EXPECT_TRUE(w->controllers.empty() && w->tracks.empty() && w->headings.empty() && w->questions.empty());
}
