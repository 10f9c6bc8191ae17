// Small files read from a machine that may hold anything, and the private fallback data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// Runs the file helpers against real folders, links, FIFOs and devices, in temp folders named by
// process id so that runs side by side don't collide. Env sets a variable, or unsets it when value
// is null, and its destructor puts back what was there before, so the folder test can steer the
// lookup without changing the environment of later tests.
struct Env {
  std::string name;
  std::optional<std::string> old;
  Env(std::string n, const char* value) : name(std::move(n)) {
    // Copied into a string before the change below, since setenv may invalidate the pointer getenv
    // gave.
    if (const char* v = std::getenv(name.c_str())) old = v;
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }
  ~Env() {
    if (old)
      ::setenv(name.c_str(), old->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};

mode_t modeOf(const fs::path& p) {
  // Zeroed, so a failed lstat gives mode 0, which can't pass for the 0700 the tests expect.
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// With no home, the data goes to a folder of this user's that nobody else can read, and
// nowhere that someone else prepared.
TEST(PrivateDataFolder, IsOursAndPrivateOrRefused) {
  // Worked out before TMPDIR is changed below, because temp_directory_path reads that variable.
  const fs::path tmp = fs::temp_directory_path() / ("dravilo-private-" + std::to_string(::getpid()));
  // The fallback's expected path: the name asked for plus the user id, so user 1000 gets
  // dravilo-data-1000.
  const fs::path mine = tmp / ("dravilo-data-" + std::to_string(::getuid()));
  struct Case {
    const char* what;
    std::function<void()> before;
    bool ok;
  } cases[] = {
      {"made fresh", [] {}, true},
      {"there, but readable by all", [&] { fs::create_directories(mine); ::chmod(mine.c_str(), 0777); }, true},
      {"a link to another folder", [&] { fs::create_directories(tmp / "elsewhere"); fs::create_directory_symlink(tmp / "elsewhere", mine); }, false},
      {"a file", [&] { std::ofstream(mine) << "x"; }, false},
      {"another user's", [&] { fs::create_directories(mine); ASSERT_EQ(::chown(mine.c_str(), ::getuid() + 1, ::getgid()), 0); }, false},
  };
  Env run("XDG_RUNTIME_DIR", nullptr);
  Env t("TMPDIR", tmp.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder. For a link, remove_all deletes the link and not what
    // it points to.
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    if (std::string(c.what) == "another user's" && ::getuid() != 0) continue;  // only root may give it away
    c.before();
    std::string why;
    auto dir = platform::privateDataFolder("dravilo-data", &why);
    EXPECT_EQ(dir.has_value(), c.ok) << why;
    if (dir) {
      EXPECT_EQ(*dir, mine);
      // Holds for the 0777 case too: a folder that is already ours is accepted, but must come back
      // tightened.
      EXPECT_EQ(modeOf(*dir), 0700u);
    } else {
      EXPECT_NE(why.find(mine.string()), std::string::npos) << why;
    }
  }
  // A runtime folder of ours comes first.
  fs::remove_all(tmp);
  fs::create_directories(tmp / "run");
  ::chmod((tmp / "run").c_str(), 0700);
  // Saves the unset state that run left. Locals are destroyed in reverse, so run2 unsets the
  // variable first and run then restores the outer value.
  Env run2("XDG_RUNTIME_DIR", (tmp / "run").c_str());
  auto dir = platform::privateDataFolder("dravilo-data");
  ASSERT_TRUE(dir);
  // In the runtime folder the name carries no user id, unlike in the temp folder.
  EXPECT_EQ(*dir, tmp / "run" / "dravilo-data");
  EXPECT_EQ(modeOf(*dir), 0700u);
  fs::remove_all(tmp);
}

TEST(ReadSmallFile, ReadsOnlyRegularFilesWithinTheLimit) {
  const fs::path dir = fs::temp_directory_path() / ("dravilo-read-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  // The temporary stream closes at the end of the statement, so all ten bytes are on disk before
  // the reads. The limit is inclusive: 10 accepts them, 9 gives TooLarge.
  std::ofstream(dir / "ten") << "0123456789";
  ::mkfifo((dir / "fifo").c_str(), 0600);
  using S = platform::FileText::Status;
  struct Case {
    fs::path file;
    size_t limit;
    S status;
  } cases[] = {
      {dir / "ten", 10, S::Ok},         {dir / "ten", 9, S::TooLarge},   {dir / "folder", 100, S::NotRegular},
      {dir / "fifo", 100, S::NotRegular}, {"/dev/zero", 100, S::NotRegular}, {dir / "none", 100, S::Missing},
  };
  for (const auto& c : cases) {
    auto got = platform::readSmallFile(c.file, c.limit);
    EXPECT_EQ(got.status, c.status) << c.file << ": " << got.why;
    if (c.status == S::Ok) {
      EXPECT_EQ(got.text, "0123456789");
    }
  }
  // Unlike readSmallFile, a longer file is cut at the limit and not refused.
  EXPECT_EQ(platform::readFileStart(dir / "ten", 4).text, "0123");
  fs::remove_all(dir);
}

// A file written where whoever runs the app says (a screenshot): a FIFO, a device or a folder
// there is refused at once and left as it is; a file or nothing there gets the whole file.
TEST(WriteNamedFile, RefusesWhatIsNoRegularFileAtOnce) {
  const fs::path dir = fs::temp_directory_path() / ("dravilo-write-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "old") << "old";
  ::mkfifo((dir / "fifo").c_str(), 0600);
  fs::create_symlink("/dev/null", dir / "null");
  struct Case {
    fs::path file;
    bool ok;
    fs::file_type after;
  } cases[] = {
      {dir / "new", true, fs::file_type::regular},       {dir / "old", true, fs::file_type::regular},
      {dir / "fifo", false, fs::file_type::fifo},       {dir / "folder", false, fs::file_type::directory},
      {dir / "null", false, fs::file_type::symlink},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(platform::writeNamedFile(c.file, "png", &why), c.ok) << c.file << ": " << why;
    // symlink_status looks at the link itself; following it would report the device behind "null"
    // and hide whether the link was replaced.
    EXPECT_EQ(fs::symlink_status(c.file).type(), c.after) << c.file;
    if (!c.ok) {
      EXPECT_NE(why.find(c.file.string()), std::string::npos) << why;
    }
  }
  std::ifstream in(dir / "old");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "png");
  EXPECT_FALSE(fs::exists(dir / "old.tmp"));
  fs::remove_all(dir);
}

}  // namespace
