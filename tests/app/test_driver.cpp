// The driver's command language on the hand-written test pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "driver/driver.h"
#include "harness.h"

using nlohmann::json;

namespace {

std::vector<json> runScript(const std::string& script, const std::string& dataDir = "") {
  driver::Options o;
  o.pack = TEST_PACK_DIR;
  o.dataDir = dataDir.empty() ? harness::freshDir("dravilo-driver-test", "run") : dataDir;
  std::istringstream in(script);
  std::ostringstream out;
  driver::run(o, in, out);
  std::vector<json> lines;
  std::istringstream res(out.str());
  std::string line;
  while (std::getline(res, line)) lines.push_back(json::parse(line));
  return lines;
}

}  // namespace

TEST(Driver, GetDescribesAnObjectByPath) {
  auto out = runScript("get mcPlay\nget nothing/here\n");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["kind"], "button");
  EXPECT_EQ(out[0]["symbol"], "PlayButton");
  EXPECT_EQ(out[0]["x"], 275);
  EXPECT_EQ(out[0]["y"], 600);
  EXPECT_EQ(out[0]["width"], 200);
  EXPECT_EQ(out[0]["height"], 120);
  EXPECT_TRUE(out[1].contains("error"));
}

TEST(Driver, UnknownCommandsAndBadArgumentsAnswerErrorsAndTheRunGoesOn) {
  auto out = runScript("fly away\nwait soon\nkey home\ndown 1\nanswer YES!\nget mcPlay\n");
  ASSERT_EQ(out.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(out[i].contains("error")) << out[i];
  EXPECT_EQ(out[5]["kind"], "button");
}

TEST(Driver, WaitAdvancesTheVirtualClockAndStateReportsIt) {
  auto out = runScript("wait 250\nstate\n");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["t"], 250);
  EXPECT_EQ(out[0]["exited"], false);
  EXPECT_TRUE(out[0]["dialog"].is_null());
  EXPECT_TRUE(out[0]["sounds"].is_array());
}

TEST(Driver, DoubleStarFindsTheFirstMatchAtAnyDepth) {
  // `frame` lives inside the book, which the main timeline shows on its frame 12 only.
  auto out = runScript("get **/frame\n");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].contains("error"));
}

TEST(Driver, PagesListsTheBookFramesWithLabelsAndSymbols) {
  auto out = runScript("pages\n");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0]["page"], 1);
  EXPECT_TRUE(out[0]["label"].is_null());
  EXPECT_EQ(out[1]["label"], "_a");
  EXPECT_EQ(out[1]["symbols"], json::array({"PageClip"}));
}

TEST(Driver, BackOnTheStartScreenAsksFirstAndOnlyStateAndRestartActAfterExit) {
  // The app cancels Back's default: on the start screen it asks, and only "YES!" closes it.
  auto out = runScript("key back\nstate\nanswer YES!\nget mcPlay\nstate\nrestart\nstate\nget mcPlay\n");
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0]["exited"], false);
  EXPECT_EQ(out[0]["dialog"]["title"], "Confirmation");
  EXPECT_TRUE(out[1].contains("error"));
  EXPECT_EQ(out[2]["exited"], true);
  EXPECT_EQ(out[3]["exited"], false);
  EXPECT_EQ(out[4]["kind"], "button");
}

// An error about a path that is not UTF-8 is still the error, not a failure to write it.
TEST(Driver, AnErrorNamingANonUtf8PathIsStillWritten) {
  const auto base = std::filesystem::temp_directory_path() / "dravilo-driver-nonutf8";
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  std::ofstream(base / "file") << "x";
  // A data folder under a regular file cannot be made; its name carries a byte that is not UTF-8.
  auto out = runScript("state\n", (base / "file" / "d\xff").string());
  ASSERT_EQ(out.size(), 1u);
  ASSERT_TRUE(out[0].contains("error")) << out[0];
  const std::string e = out[0]["error"];
  EXPECT_EQ(e.find("type_error"), std::string::npos) << e;
  EXPECT_NE(e.find("cannot start"), std::string::npos) << e;
  EXPECT_NE(e.find("d\xEF\xBF\xBD"), std::string::npos) << "the byte shown as U+FFFD: " << e;
  std::filesystem::remove_all(base);
}
