// The file-backed local store: round trip, atomic writes, corrupt files, write failures, names.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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

}  // namespace
