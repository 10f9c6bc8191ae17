// A second copy of the app on the same data folder (a second window): what either keeps is
// kept, and each sees the other's on its next screen. The other copy here is a store of its
// own on the folder, changed the way the app changes it; the store that cannot be read at all
// is left as it is and the learner is told.
#include <gtest/gtest.h>

#include <fstream>

#include "book/bookmark_store.h"
#include "book/save_notice.h"
#include "harness.h"
#include "runtime/text_field.h"

using harness::App;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

json storedJson(const std::string& dir) {
  std::ifstream in(harness::storeFile(dir), std::ios::binary);
  return json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
}

void ready(App& a) {
  a.enterBook();
  a.wait(100);
}

void markShownPage(App& a) {
  a.wait(500);
  a.tap("mcCon/mcBookMe/mcBookMark");
  a.wait(500);
}

// The other copy: its own store on the folder, making the app's kinds of change.
struct OtherCopy {
  platform::FileStoreProvider stores;
  std::shared_ptr<platform::Store> s;
  explicit OtherCopy(const std::string& dir) : stores(dir), s(stores.open("Dravilo_free")) {}
  void mark(size_t page) { s->change("arrBookMe", "page " + std::to_string(page), book::setFlag(page, true, 69)); }
  void setting(const std::string& name, json v) {
    s->change("settings", name, [name, v](const json& cur) {
      json out = cur.is_object() ? cur : json::object();
      out[name] = v;
      return out;
    });
  }
  void hear(const std::string& chapter, const std::string& item) {
    s->change("heard", item, [chapter, item](const json& cur) {
      json out = cur.is_object() ? cur : json::object();
      out[chapter].push_back(item);
      return out;
    });
  }
  bool flush() { return s->flush(); }
};

// The pages a stored list marks.
std::vector<int> marked(const std::optional<json>& stored) {
  std::vector<int> out;
  auto f = book::readFlags(stored, 69).flags;
  for (size_t p = 1; p < f.size(); ++p)
    if (f[p]) out.push_back(static_cast<int>(p));
  return out;
}

const std::string kItem = "11:m5_2/mcBtnCon/btn2";

}  // namespace

TEST(TwoCopies, EachKeepsTheOthersChangesAndSeesThemOnItsNextScreen) {
  REQUIRE_PACK();
  App a(harness::freshDir("dravilo-two", "merge"));
  ready(a);
  a.gotoPage(3);
  markShownPage(a);
  ASSERT_TRUE(a.run("setting speed 0.5").is_null());

  OtherCopy b(a.dataDir());
  EXPECT_EQ(marked(b.s->get("arrBookMe")), (std::vector<int>{3})) << "the other copy starts from what the first kept";
  b.mark(5);
  b.setting("repeatGap", 1000);
  b.hear("3", kItem);
  ASSERT_TRUE(b.flush()) << b.s->lastError();

  auto st = a.state();
  EXPECT_EQ(st["bookmarks"], json::array({3})) << "the same screen goes on as it was";
  a.gotoPage(6);
  st = a.state();
  EXPECT_EQ(st["bookmarks"], json::array({3, 5})) << "the next screen shows the other copy's mark";
  EXPECT_EQ(st["repeatGap"], 1000) << "and its setting";
  EXPECT_EQ(st["speed"], 0.5) << "beside this copy's own";
  EXPECT_EQ(st["progress"]["3"]["heard"], 1) << "and what it heard";

  // This copy's next change goes into the store as the other left it.
  markShownPage(a);
  ASSERT_TRUE(a.run("setting speed 0.75").is_null());
  json file = storedJson(a.dataDir());
  EXPECT_EQ(marked(file["arrBookMe"]), (std::vector<int>{3, 5, 6}));
  EXPECT_EQ(file["settings"], (json{{"speed", 0.75}, {"repeatGap", 1000}}));
  EXPECT_EQ(file["heard"]["3"], json::array({kItem}));
  EXPECT_EQ(file["lastPage"], 6);
}

// The store is there but cannot be read (a link to itself here; another user's file does the
// same to anyone but root): the learner is told in Hindi, the marks of the run stay in memory,
// and nothing is written over it.
TEST(TwoCopies, AStoreThatCannotBeReadIsToldAndNeverWrittenOver) {
  REQUIRE_PACK();
  const std::string dir = harness::freshDir("dravilo-two", "unreadable");
  fs::create_symlink("Dravilo_free.json", harness::storeFile(dir));
  App a(dir);
  ready(a);
  auto* said = a.find<rt::TextField>(book::READ_NOTICE_NAME + "/txtNotice");
  ASSERT_TRUE(said) << "the learner is told";
  EXPECT_EQ(said->text, "आपके बुकमार्क और प्रगति पढ़े नहीं जा सके");
  EXPECT_EQ(said->font, rt::FontRole::Hindi);
  a.gotoPage(4);
  markShownPage(a);
  EXPECT_EQ(a.state()["bookmarks"], json::array({4})) << "the mark stays for the run";
  EXPECT_TRUE(a.find(book::SAVE_NOTICE_NAME)) << "and the learner knows it was not saved";
  EXPECT_TRUE(fs::is_symlink(harness::storeFile(dir))) << "the store is left as it is";
  bool named = false;
  for (auto& l : a.session().services().logLines)
    named = named || l.find("could not be read") != std::string::npos;
  EXPECT_TRUE(named) << "the log says why";
}
