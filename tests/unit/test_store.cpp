// The file-backed local store: round trip, atomic writes, corrupt files, write failures, names.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/files.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("dravilo-store-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void write(const fs::path& p, const std::string& text) const { std::ofstream(p, std::ios::binary) << text; }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir;
};

TEST_F(StoreTest, ValuesSurviveANewProvider) {
  {
    platform::FileStoreProvider p(dir);
    auto s = p.open("prefs");
    EXPECT_FALSE(s->get("page"));
    s->set("page", 12);
    s->set("marks", json::array({3, 7}));
    s->set("name", "अ");
    EXPECT_EQ(*s->get("page"), 12);  // readable before any flush
    EXPECT_TRUE(s->flush());
  }
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  EXPECT_EQ(*s->get("page"), 12);
  EXPECT_EQ(*s->get("marks"), json::array({3, 7}));
  EXPECT_EQ(*s->get("name"), "अ");
  EXPECT_FALSE(s->get("other"));
  EXPECT_EQ(files(), (std::vector<std::string>{"prefs.json"}));
}

TEST_F(StoreTest, StoresOfDifferentNamesAreApart) {
  platform::FileStoreProvider p(dir);
  auto a = p.open("a");
  auto b = p.open("b");
  a->set("k", 1);
  b->set("k", 2);
  EXPECT_TRUE(a->flush());
  EXPECT_TRUE(b->flush());
  platform::FileStoreProvider q(dir);
  EXPECT_EQ(*q.open("a")->get("k"), 1);
  EXPECT_EQ(*q.open("b")->get("k"), 2);
}

// A crash in the middle of a write leaves a temporary file behind; the real file is untouched
// and the next flush replaces both cleanly.
TEST_F(StoreTest, ALeftoverTemporaryFileDoesNoHarm) {
  {
    platform::FileStoreProvider p(dir);
    auto s = p.open("prefs");
    s->set("page", 5);
    ASSERT_TRUE(s->flush());
  }
  write(dir / "prefs.json.tmp", "{\"page\": 9, \"half");
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  EXPECT_EQ(*s->get("page"), 5);
  s->set("page", 6);
  ASSERT_TRUE(s->flush());
  EXPECT_EQ(json::parse(read(dir / "prefs.json")), (json{{"page", 6}}));
  EXPECT_EQ(files(), (std::vector<std::string>{"prefs.json"}));
}

TEST_F(StoreTest, ACorruptFileIsMovedAsideNeverOverwritten) {
  write(dir / "prefs.json", "{not json");
  {
    platform::FileStoreProvider p(dir);
    auto s = p.open("prefs");
    EXPECT_FALSE(s->get("page"));
    s->set("page", 1);
    EXPECT_TRUE(s->flush());
  }
  EXPECT_EQ(read(dir / "prefs.json.corrupt-1"), "{not json");
  write(dir / "prefs.json", "[1, 2]");  // JSON, but not a store
  {
    platform::FileStoreProvider p(dir);
    EXPECT_FALSE(p.open("prefs")->get("page"));
  }
  EXPECT_EQ(read(dir / "prefs.json.corrupt-1"), "{not json");
  EXPECT_EQ(read(dir / "prefs.json.corrupt-2"), "[1, 2]");
  EXPECT_EQ(files(), (std::vector<std::string>{"prefs.json.corrupt-1", "prefs.json.corrupt-2"}));
}

TEST_F(StoreTest, AFailedWriteSaysSoAndLeavesTheFileAsItWas) {
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  s->set("page", 1);
  ASSERT_TRUE(s->flush());
  std::string before = read(dir / "prefs.json");
  p.failWrites(1);
  s->set("page", 2);
  EXPECT_FALSE(s->flush());
  EXPECT_EQ(read(dir / "prefs.json"), before);
  EXPECT_EQ(*s->get("page"), 2);  // memory keeps the value
  EXPECT_EQ(files(), (std::vector<std::string>{"prefs.json"}));
  EXPECT_TRUE(s->flush());  // only the next write failed
  EXPECT_EQ(json::parse(read(dir / "prefs.json")), (json{{"page", 2}}));
  p.failWrites(-1);
  s->set("page", 3);
  EXPECT_FALSE(s->flush());
  EXPECT_FALSE(s->flush());
  EXPECT_EQ(json::parse(read(dir / "prefs.json")), (json{{"page", 2}}));
}

TEST_F(StoreTest, AFolderThatCannotBeWrittenFailsTheFlush) {
  platform::FileStoreProvider p(dir / "file-in-the-way" / "sub");
  write(dir / "file-in-the-way", "x");
  auto s = p.open("prefs");
  s->set("k", 1);
  EXPECT_FALSE(s->flush());
}

struct NameCase {
  const char* name;
  const char* file;
};

class StoreName : public testing::TestWithParam<NameCase> {};

TEST_P(StoreName, NeverLeavesTheFolder) {
  EXPECT_EQ(platform::safeFileName(GetParam().name), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreName,
                         testing::Values(NameCase{"prefs", "prefs"}, NameCase{"a-b_c.d", "a-b_c.d"},
                                         NameCase{"../up", ".._up"}, NameCase{"/etc/passwd", "_etc_passwd"},
                                         NameCase{"a\\b", "a_b"}, NameCase{"..", "_.."}, NameCase{".", "_."},
                                         NameCase{"", "_"}, NameCase{"पन्ना", "_______________"}));

TEST_F(StoreTest, AnEscapingNameStaysInTheFolder) {
  platform::FileStoreProvider p(dir / "inner");
  auto s = p.open("../escape");
  s->set("k", 1);
  ASSERT_TRUE(s->flush());
  EXPECT_FALSE(fs::exists(dir / "escape.json"));
  EXPECT_TRUE(fs::exists(dir / "inner" / ".._escape.json"));
}

// Files a hostile machine or a careless user leaves where a store is: each is read quickly,
// without a hang, kept aside under a new name, and the store starts empty and saves again.
struct HostileFile {
  const char* what;
  std::function<void(const fs::path&)> make;
};

class HostileStore : public StoreTest, public testing::WithParamInterface<HostileFile> {};

TEST_P(HostileStore, IsKeptAsideAndTheStoreStartsEmpty) {
  const fs::path file = dir / "prefs.json";
  GetParam().make(file);
  auto t0 = std::chrono::steady_clock::now();
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << "read without a hang";
  EXPECT_FALSE(s->get("x"));
  EXPECT_TRUE(fs::symlink_status(dir / "prefs.json.corrupt-1").type() != fs::file_type::not_found)
      << "kept aside";
  s->set("arrBookMe", json::array({false, true}));
  ASSERT_TRUE(s->flush()) << s->lastError();
  platform::FileStoreProvider q(dir);
  EXPECT_EQ(*q.open("prefs")->get("arrBookMe"), json::array({false, true}));
}

std::string nested(size_t depth) {
  return "{\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileStore,
    testing::Values(
        HostileFile{"nested100000", [](const fs::path& f) { std::ofstream(f) << nested(100000); }},
        HostileFile{"nestedJustTooDeep",
                    [](const fs::path& f) { std::ofstream(f) << nested(platform::FileStoreProvider::MAX_DEPTH); }},
        HostileFile{"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        HostileFile{"folder", [](const fs::path& f) { fs::create_directories(f / "inner"); }},
        HostileFile{"devZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        HostileFile{"tooLarge",
                    [](const fs::path& f) {
                      std::ofstream(f) << "{\"x\":\"" << std::string(platform::FileStoreProvider::MAX_BYTES, 'a')
                                       << "\"}";
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StoreTest, NestingWithinTheLimitAndUnknownKeysAreKept) {
  // One level less than the limit: the object itself is the first.
  std::string text = "{\"arrBookMe\":[false,true],\"other\":" +
                     std::string(platform::FileStoreProvider::MAX_DEPTH - 1, '[') +
                     std::string(platform::FileStoreProvider::MAX_DEPTH - 1, ']') + ",\"s\":\"[[[[\"}";
  write(dir / "prefs.json", text);
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  ASSERT_TRUE(s->get("other"));
  s->set("arrBookMe", json::array({false, false}));
  ASSERT_TRUE(s->flush());
  auto back = json::parse(read(dir / "prefs.json"));
  EXPECT_EQ(back["other"], json::parse(text)["other"]);
  EXPECT_EQ(back["s"], "[[[[");
  EXPECT_EQ(files(), std::vector<std::string>{"prefs.json"});
}

TEST_F(StoreTest, AStoreOpenedAgainKeepsWhatCouldNotBeWritten) {
  platform::FileStoreProvider p(dir);
  p.failWrites(-1);
  auto s = p.open("prefs");
  s->set("page", 4);
  EXPECT_FALSE(s->flush());
  EXPECT_NE(s->lastError().find(dir.string()), std::string::npos) << s->lastError();
  EXPECT_EQ(*p.open("prefs")->get("page"), 4);
  p.closeAll();
  EXPECT_FALSE(p.open("prefs")->get("page")) << "a new run reads the file";
}

// A full disk: the write stops part way (here the file size limit does it). The error names the
// folder and no temporary file stays behind.
TEST_F(StoreTest, AFullDiskLeavesNoTemporaryFile) {
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  s->set("page", 1);
  ASSERT_TRUE(s->flush());
  s->set("text", std::string(100000, 'a'));
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = s->flush();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_NE(s->lastError().find(dir.string()), std::string::npos) << s->lastError();
  EXPECT_EQ(files(), std::vector<std::string>{"prefs.json"});
  EXPECT_EQ(json::parse(read(dir / "prefs.json")), (json{{"page", 1}}));
}

TEST_F(StoreTest, AFolderInTheWayNamesItselfInTheError) {
  write(dir / "data", "x");
  platform::FileStoreProvider p(dir / "data");
  auto s = p.open("prefs");
  s->set("k", 1);
  EXPECT_FALSE(s->flush());
  EXPECT_NE(s->lastError().find((dir / "data").string()), std::string::npos) << s->lastError();
}



// ---------------------------------------------------------------- two copies of the app

namespace two {

// One page's flag, one item heard, one setting: the kinds of change the app makes, each made
// from the value the store holds when it is written.
void mark(platform::Store& s, int page, bool on) {
  s.change("marks", "page " + std::to_string(page), [page, on](const json& v) {
    json out = v.is_object() ? v : json::object();
    out[std::to_string(page)] = on;
    return out;
  });
}
void hear(platform::Store& s, const std::string& item) {
  s.change("heard", item, [item](const json& v) {
    json out = v.is_array() ? v : json::array();
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    return out;
  });
}
void setting(platform::Store& s, const std::string& name, const json& value) {
  s.change("settings", name, [name, value](const json& v) {
    json out = v.is_object() ? v : json::object();
    out[name] = value;
    return out;
  });
}

}  // namespace two

// Two copies (two providers on one folder, as two windows are) through interleaved changes,
// each flushed at once as the app does: every change of both is in the file at the end, and
// each copy sees the other's after a refresh.
TEST_F(StoreTest, TwoCopiesMergeTheirChangesInAnyOrder) {
  struct Step {
    int copy;  // 0 or 1
    std::function<void(platform::Store&)> make;
  };
  using namespace two;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    json expect;  // the file at the end, the keys that were written
  };
  const std::vector<Case> cases = {
      {"marks on other pages",
       {{0, [](auto& s) { mark(s, 3, true); }}, {1, [](auto& s) { mark(s, 5, true); }}},
       {{"marks", {{"3", true}, {"5", true}}}}},
      {"a mark and a setting against a mark",
       {{0, [](auto& s) { mark(s, 3, true); }},
        {0, [](auto& s) { setting(s, "speed", 0.5); }},
        {1, [](auto& s) { mark(s, 5, true); }}},
       {{"marks", {{"3", true}, {"5", true}}}, {"settings", {{"speed", 0.5}}}}},
      {"both settings, one from each",
       {{0, [](auto& s) { setting(s, "speed", 0.75); }}, {1, [](auto& s) { setting(s, "repeatGap", 2000); }}},
       {{"settings", {{"speed", 0.75}, {"repeatGap", 2000}}}}},
      {"the same page: the later change wins",
       {{0, [](auto& s) { mark(s, 7, true); }}, {1, [](auto& s) { mark(s, 7, false); }}},
       {{"marks", {{"7", false}}}}},
      {"items heard in turn",
       {{0, [](auto& s) { hear(s, "a"); }},
        {1, [](auto& s) { hear(s, "b"); }},
        {0, [](auto& s) { hear(s, "c"); }},
        {1, [](auto& s) { hear(s, "a"); }}},
       {{"heard", {"a", "b", "c"}}}},
      {"a whole value set against a change",
       {{0, [](auto& s) { s.set("lastPage", 12); }}, {1, [](auto& s) { mark(s, 2, true); }},
        {1, [](auto& s) { s.set("lastPage", 30); }}},
       {{"lastPage", 30}, {"marks", {{"2", true}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::FileStoreProvider a(dir), b(dir);
    std::shared_ptr<platform::Store> s[2] = {a.open("prefs"), b.open("prefs")};
    for (const Step& st : c.steps) {
      st.make(*s[st.copy]);
      ASSERT_TRUE(s[st.copy]->flush()) << s[st.copy]->lastError();
    }
    EXPECT_EQ(json::parse(read(dir / "prefs.json")), c.expect);
    for (auto& one : s) {
      one->refresh();
      for (auto& [k, v] : c.expect.items()) EXPECT_EQ(one->get(k), v) << k;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"prefs.json"});
  }
}

// Changes that could not be written stay in memory and go with the next write, into the store
// as the other copy has left it meanwhile; the other copy sees them after its refresh.
TEST_F(StoreTest, AFailedWriteIsRetriedIntoWhatTheOtherCopyWroteSince) {
  platform::FileStoreProvider a(dir), b(dir);
  auto sa = a.open("prefs"), sb = b.open("prefs");
  a.failWrites(1);
  two::mark(*sa, 3, true);
  EXPECT_FALSE(sa->flush());
  two::mark(*sb, 5, true);
  ASSERT_TRUE(sb->flush());
  EXPECT_EQ(sa->get("marks"), (json{{"3", true}})) << "memory keeps the change";
  two::setting(*sa, "speed", 0.5);
  ASSERT_TRUE(sa->flush());
  EXPECT_EQ(*sa->get("marks"), (json{{"3", true}, {"5", true}})) << "and now sees the other copy's";
  EXPECT_FALSE(sb->get("settings"));
  EXPECT_TRUE(sb->refresh());
  EXPECT_EQ(*sb->get("marks"), (json{{"3", true}, {"5", true}}));
  EXPECT_EQ(*sb->get("settings"), (json{{"speed", 0.5}}));
  EXPECT_FALSE(sb->refresh()) << "nothing new since";
}

// Another copy holds the folder's lock (mid-write, or stuck): the write gives up within a
// fraction of a second, says why, and goes through once the lock is free.
TEST_F(StoreTest, ALockHeldElsewhereFailsTheWriteQuicklyAndLosesNothing) {
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  two::mark(*s, 4, true);
  {
    platform::FolderLock other(dir, 0);
    ASSERT_TRUE(other.held());
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(s->flush());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_NE(s->lastError().find("held by another copy"), std::string::npos) << s->lastError();
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
  }
  ASSERT_TRUE(s->flush()) << s->lastError();
  EXPECT_EQ(json::parse(read(dir / "prefs.json")), (json{{"marks", {{"4", true}}}}));
}

// A store that is there but cannot be read (here a link to itself; another user's file with
// mode 0600 does the same to a user who is not root) is never written over: every flush fails
// and names it, the changes stay in memory, and once it reads again they are merged into it.
TEST_F(StoreTest, AStoreThatCannotBeReadIsNeverWrittenOver) {
  fs::create_symlink("prefs.json", dir / "prefs.json");
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  EXPECT_NE(s->unreadable(), "");
  two::mark(*s, 6, true);
  EXPECT_FALSE(s->flush());
  EXPECT_NE(s->lastError().find("cannot read " + (dir / "prefs.json").string()), std::string::npos) << s->lastError();
  EXPECT_TRUE(fs::is_symlink(dir / "prefs.json")) << "left as it is";
  EXPECT_EQ(files(), std::vector<std::string>{"prefs.json"});
  EXPECT_EQ(*s->get("marks"), (json{{"6", true}}));
  // Readable again (the learner mended it): what it holds and the change, together.
  fs::remove(dir / "prefs.json");
  write(dir / "prefs.json", R"({"marks": {"2": true}, "other": 1})");
  ASSERT_TRUE(s->flush()) << s->lastError();
  EXPECT_EQ(s->unreadable(), "");
  EXPECT_EQ(json::parse(read(dir / "prefs.json")), (json{{"marks", {{"2", true}, {"6", true}}}, {"other", 1}}));
}

// An unusable store that cannot be put aside (every name for it taken) is as good as
// unreadable: it is left as it is, never written over.
TEST_F(StoreTest, AnUnusableStoreThatCannotBePutAsideIsNeverWrittenOver) {
  write(dir / "prefs.json", "{not json");
  for (int n = 1; n < 10000; ++n) fs::create_symlink("x", dir / ("prefs.json.corrupt-" + std::to_string(n)));
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  EXPECT_NE(s->unreadable().find("cannot be put aside"), std::string::npos) << s->unreadable();
  s->set("k", 1);
  EXPECT_FALSE(s->flush());
  EXPECT_EQ(read(dir / "prefs.json"), "{not json");
}

// What stands where the temporary file goes: a write cut short (kill -9) leaves a file, which
// the next start removes; a FIFO there would block the write, a folder or a link would take
// it. Each is cleared or moved aside at once and the write goes through.
struct HostileTemporary {
  const char* what;
  std::function<void(const fs::path&)> make;
};

class HostileTemp : public StoreTest, public testing::WithParamInterface<HostileTemporary> {};

TEST_P(HostileTemp, NeitherBlocksNorReceivesTheWrite) {
  const fs::path tmp = dir / "prefs.json.tmp";
  write(dir / "prefs.json", R"({"page": 3})");
  GetParam().make(tmp);
  auto t0 = std::chrono::steady_clock::now();
  platform::FileStoreProvider p(dir);
  auto s = p.open("prefs");
  EXPECT_EQ(*s->get("page"), 3);
  s->set("page", 4);
  ASSERT_TRUE(s->flush()) << s->lastError();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << "without a hang";
  EXPECT_EQ(json::parse(read(dir / "prefs.json")), (json{{"page", 4}}));
  EXPECT_EQ(fs::symlink_status(tmp).type(), fs::file_type::not_found) << "nothing left at the temporary's name";
  EXPECT_TRUE(fs::exists("/dev/null")) << "a link's target is untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTemp,
    testing::Values(
        HostileTemporary{"leftover", [](const fs::path& f) { std::ofstream(f) << "{\"page\": 9, \"ha"; }},
        HostileTemporary{"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        HostileTemporary{"folder", [](const fs::path& f) { fs::create_directories(f / "inner"); }},
        HostileTemporary{"linkToDevNull", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }}),
    [](const auto& info) { return std::string(info.param.what); });

// A leftover temporary file is gone as soon as the store is opened, before any write.
TEST_F(StoreTest, ALeftoverTemporaryFileGoesAtTheStart) {
  write(dir / "prefs.json", R"({"page": 3})");
  write(dir / "prefs.json.tmp", "{\"page\": 9, \"ha");
  platform::FileStoreProvider p(dir);
  EXPECT_EQ(*p.open("prefs")->get("page"), 3);
  EXPECT_EQ(files(), std::vector<std::string>{"prefs.json"});
}
}  // namespace
