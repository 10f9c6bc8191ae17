// Pending notifications as the desktop and the web keep them: read field by field, so that
// whatever is stored gives a sound list and never a failed start.
#include <gtest/gtest.h>

#include "platform/notifications.h"

namespace {

using nlohmann::json;

// Feeds stored JSON to readNotifications and checks the surviving entries and the number of
// complaints. A wrongly typed id or text becomes 0 or empty and costs one complaint, while an
// absent text costs none. An entry without a usable due time is dropped, since no default would
// make sense of it.
TEST(StoredNotifications, EachFieldOfTheWrongTypeGetsItsDefault) {
  struct Want {
    int id;
    int64_t due;
    const char *title, *message, *action;
  };
  struct Case {
    const char* what;
    json kept;
    std::vector<Want> want;
    size_t complaints;
  };
  const json good = {{"id", 6543}, {"due", 86400000}, {"title", "Dravilo"}, {"message", "पढ़िए"}, {"action", "open"}};
  // Due times are rounded, so 7.6 gives 8 without a complaint; the four complaints there are for
  // id, title, message and action. An id of 1e12 doesn't fit an int and becomes 0, and
  // 18446744073709551615 is past int64_t, so that entry goes. A null value means nothing was
  // stored and is no complaint, unlike an object in place of the list.
  const std::vector<Case> cases = {
      {"as written", json::array({good}), {{6543, 86400000, "Dravilo", "पढ़िए", "open"}}, 0},
      {"a due time as text", json::array({{{"id", 6543}, {"due", "soon"}, {"title", "Dravilo"}}}), {}, 1},
      {"a title as a number", json::array({{{"id", 6543}, {"due", 5}, {"title", 5}}}), {{6543, 5, "", "", ""}}, 1},
      {"every text wrong",
       json::array({{{"id", "x"}, {"due", 7.6}, {"title", nullptr}, {"message", json::array()}, {"action", true}}}),
       {{0, 8, "", "", ""}},
       4},
      {"an id past int", json::array({{{"id", 1e12}, {"due", 1}}}), {{0, 1, "", "", ""}}, 1},
      {"no due time", json::array({{{"id", 1}}, good}), {{6543, 86400000, "Dravilo", "पढ़िए", "open"}}, 1},
      {"a due time past the clock's range", json::array({{{"due", 1e300}}, {{"due", 18446744073709551615ull}}}), {}, 2},
      {"an entry no object", json::array({3, "x", good}), {{6543, 86400000, "Dravilo", "पढ़िए", "open"}}, 2},
      {"no list at all", json{{"due", 1}}, {}, 1},
      {"nothing kept", json(), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> complaints;
    auto got = platform::readNotifications(c.kept, &complaints);
    // Stops the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, c.want[i].id);
      EXPECT_EQ(got[i].dueMs, c.want[i].due);
      EXPECT_EQ(got[i].title, c.want[i].title);
      EXPECT_EQ(got[i].message, c.want[i].message);
      EXPECT_EQ(got[i].action, c.want[i].action);
    }
    EXPECT_EQ(complaints.size(), c.complaints) << testing::PrintToString(complaints);
    // What is written back reads as it was.
    std::vector<std::string> none;
    EXPECT_EQ(platform::readNotifications(platform::notificationsJson(got), &none).size(), got.size());
    EXPECT_TRUE(none.empty());
  }
}

}  // namespace
