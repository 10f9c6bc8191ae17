// Desktop services on a data folder that holds traps: nothing is written through a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/services.h"

namespace {

namespace fs = std::filesystem;

TEST(DesktopServices, ASharedPictureReplacesWhateverStandsAtItsName) {
  const fs::path dir = fs::temp_directory_path() / ("dravilo-share-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "share-1.png").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "opened.jsonl").c_str(), 0600), 0);
  sdl::DesktopServices services(
      dir, [](const platform::Image&, const std::string& path) { return bool(std::ofstream(path) << "png"); }, false);
  auto picture = std::make_shared<platform::Image>();
  picture->width = picture->height = 1;
  picture->rgba.assign(4, 255);
  // Before, the write would wait for a reader of the FIFO for ever.
  EXPECT_TRUE(services.share("subject", "message", picture));
  EXPECT_TRUE(fs::is_regular_file(dir / "share-1.png"));
  EXPECT_FALSE(fs::exists(dir / "share-1.png.tmp"));
  EXPECT_EQ(fs::status(dir / "opened.jsonl").type(), fs::file_type::fifo) << "the log of addresses is left alone";
  fs::remove_all(dir);
}

}  // namespace
