// Swipes: the pointer tracker re-announces presses and releases; the main class turns the page
// when a release is mostly horizontal and more than 100 units from its press.
#include <gtest/gtest.h>

#include "commons/events/touch_tool_event.h"
#include "commons/models/config.h"
#include "commons/utils/touch_tool.h"
#include "harness.h"

using harness::App;

namespace {
// A point in the middle of a lesson page, clear of the bars.
constexpr double kX = 320, kY = 700;
}  // namespace

TEST(Swipe, DistancesAndDirectionsTurnThePageOrNot) {
  REQUIRE_PACK();
  struct Case {
    int dx, dy, page;  // from page 5
  };
  const Case cases[] = {
      {101, 40, 6},     // to the right: the next page
      {-101, 40, 4},    // to the left: the previous page
      {101, -40, 6},    // upwards a little, still horizontal
      {100, 0, 5},      // exactly 100 is not enough
      {-100, 0, 5},
      {120, 120, 5},    // a tie counts as vertical
      {-120, -120, 5},
      {0, 0, 5},        // no movement
      {30, 300, 5},     // vertical
  };
  App a;
  a.enterBook();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
    a.gotoPage(5);
    a.drag(kX, kY, kX + c.dx, kY + c.dy);
    auto s = a.state();
    EXPECT_EQ(s["page"], c.page);
    EXPECT_EQ(s["pageText"], Belmaro::getPageNumber(c.page, 68));
  }
}

TEST(Swipe, TheEndsOfTheBookAndTheStartScreenTurnNothing) {
  REQUIRE_PACK();
  App a;
  // The play control fills the start screen, so a drag there is a tap on it; the page turns
  // themselves do nothing outside the book state.
  a.root().gotoLeft();
  a.root().gotoRight();
  EXPECT_EQ(a.state()["screen"], "start");
  a.enterBook();
  a.drag(500, 700, 200, 700);  // previous, on page 1
  EXPECT_EQ(a.state()["page"], 1);
  a.gotoPage(68);
  a.drag(200, 700, 500, 700);  // next, on the last page
  EXPECT_EQ(a.state()["page"], 68);
}

TEST(Swipe, ASwipeAcrossTheIndexListTurnsThePageAndOpensNoChapter) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.wait(100);  // the list scrolls by now
  auto* btn = a.find("mcCon/clip/mcChaptersBtn/btn3");
  ASSERT_NE(btn, nullptr);
  rt::Rect b = btn->boundsOnStage();
  double y = b.y + b.h / 2;
  a.drag(b.x + 100, y, b.x + 260, y);
  auto s = a.state();
  EXPECT_EQ(s["page"], 2);
  EXPECT_EQ(s["pageText"], "02");
}

TEST(Swipe, AfterGoingBackToTheStartScreenOneSwipeStillTurnsOnePage) {
  REQUIRE_PACK();
  App a;
  for (int round = 0; round < 3; ++round) {
    a.enterBook();
    a.key(rt::Key::Back);
    ASSERT_EQ(a.state()["screen"], "start");
  }
  a.enterBook();
  a.gotoPage(10);
  a.drag(kX, kY, kX + 150, kY);
  EXPECT_EQ(a.state()["page"], 11);
  // One key press is handled once, too: one Back goes to the index, not beyond.
  a.key(rt::Key::Back);
  auto s = a.state();
  EXPECT_EQ(s["screen"], "book");
  EXPECT_EQ(s["page"], 1);
  // Only one tracker hears the stage.
  int trackers = 0;
  for (auto& c : a.root().children()) trackers += dynamic_cast<TouchTool*>(c.get()) != nullptr;
  EXPECT_EQ(trackers, 1);
}

TEST(Swipe, AReleaseWithoutARecordedPressIsIgnored) {
  REQUIRE_PACK();
  App a;
  a.enterBook();
  a.gotoPage(5);
  TouchToolEvent up(TouchToolEvent::TOUCH_UP, {600, 700, 1});
  a.root().touchUp(up);
  EXPECT_EQ(a.state()["page"], 5);
  EXPECT_FALSE(a.root()._objTouchOrigin.has_value());
}

TEST(Swipe, TheTrackerAnnouncesPressMoveAndReleaseWithThePressNumber) {
  REQUIRE_PACK();
  App a;
  TouchTool* tool = a.root().touchTool();
  ASSERT_NE(tool, nullptr);
  std::vector<std::string> heard;
  for (const auto* type : {&TouchToolEvent::TOUCH_DOWN, &TouchToolEvent::TOUCH_MOVE, &TouchToolEvent::TOUCH_UP})
    tool->on(*type, "test", [&heard](rt::Event& e) {
      auto& t = dynamic_cast<TouchToolEvent&>(e);
      heard.push_back(t.type() + " " + std::to_string(static_cast<int>(t.params.x)) + "," +
                      std::to_string(static_cast<int>(t.params.y)) + " #" + std::to_string(t.params.z));
    });
  int before = tool->touchCTR;
  a.player().pointerMove(10, 10);
  a.player().pointerDown(100.7, 200.2);
  a.player().pointerMove(150, 210);
  a.player().pointerUp(160, 220);
  int z = before + 1;
  std::vector<std::string> want = {
      TouchToolEvent::TOUCH_MOVE + " 10,10 #" + std::to_string(before),
      TouchToolEvent::TOUCH_DOWN + " 100,200 #" + std::to_string(z),
      TouchToolEvent::TOUCH_MOVE + " 150,210 #" + std::to_string(z),
      TouchToolEvent::TOUCH_UP + " 160,220 #" + std::to_string(z),
  };
  EXPECT_EQ(heard, want);
  auto copy = TouchToolEvent(TouchToolEvent::TOUCH_UP, {1, 2, 3}).clone();
  auto* c = dynamic_cast<TouchToolEvent*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->params.z, 3);
  EXPECT_NE(c->toString().find("TouchToolEvent"), std::string::npos);
}

TEST(Swipe, MarkersFollowPressedPointersWhenShown) {
  REQUIRE_PACK();
  RunConfig markers;
  markers.touch.SYSTEM_SHOW_BLOBS = true;
  App a(markers);
  TouchTool* tool = a.root().touchTool();
  ASSERT_NE(tool, nullptr);
  a.player().pointerDown(100, 100);
  ASSERT_EQ(tool->aBlobs.size(), 1u);
  auto shape = tool->aBlobs[0].shape;
  EXPECT_EQ(shape->parent(), &a.root());
  EXPECT_EQ(shape->r, 10);
  EXPECT_EQ(shape->alpha, 0.5);
  EXPECT_EQ(shape->fill.r, TouchTool::aColours[static_cast<size_t>(tool->touchCTR % 7)].r);
  a.player().pointerMove(130, 140);
  EXPECT_EQ(shape->x, 130);
  EXPECT_EQ(shape->y, 140);
  a.player().pointerUp(130, 140);
  EXPECT_TRUE(tool->aBlobs.empty());
  EXPECT_EQ(shape->parent(), nullptr);
}
