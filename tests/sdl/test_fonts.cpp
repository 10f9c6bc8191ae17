// Fonts of a pack that cannot be used fall back to the system's, and say so once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/files.h"
#include "platform/sdl/fonts.h"

namespace {

namespace fs = std::filesystem;

// Used both as the bytes the damaged fonts are cut from and as the path the fallback message must
// name, so the test is skipped where this file is absent.
const char* kSystemHindi = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";

// True if at least one pixel is not fully transparent; a null font or a failed render counts as no
// ink.
bool inks(TTF_Font* f, const char* text) {
  SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, text, SDL_Color{255, 255, 255, 255}) : nullptr;
  if (!s) return false;
  bool ink = false;
  SDL_LockSurface(s);
  // The pitch is in bytes and may exceed the row's width, so each row is reached through a byte
  // pointer before it is read as 32-bit pixels.
  for (int y = 0; y < s->h && !ink; ++y)
    for (int x = 0; x < s->w && !ink; ++x)
      ink = (reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] &
             s->format->Amask) != 0;
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return ink;
}

TEST(Fonts, APackFontThatCannotBeUsedFallsBackAndSaysSoOnce) {
  if (!fs::exists(kSystemHindi)) GTEST_SKIP() << "no system Devanagari font";
  const std::string whole = [] {
    std::ifstream in(kSystemHindi, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  struct Case {
    const char* what;
    // Puts the bad font at a path where nothing exists yet. A failed ASSERT inside leaves only
    // this function, not the test.
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"cut to its first 4 KB", [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << whole.substr(0, 4096); }},
      {"cut in half", [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << whole.substr(0, whole.size() / 2); }},
      {"not a font", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(5000, 'x'); }},
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }},
      // Opened as a file, these would hold the app for ever (a FIFO without a writer) or read
      // without end (a device).
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"larger than any font", [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << "x";
         // Grows the one-byte file to one byte past the limit without writing the content out.
         fs::resize_file(f, platform::MAX_FONT_BYTES + 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dir = fs::temp_directory_path() / ("dravilo-fonts-" + std::to_string(::getpid()));
    // Every case reuses this folder; removing the link to /dev/zero does not touch its target.
    fs::remove_all(dir);
    fs::create_directories(dir);
    c.make(dir / "hindi.ttf");
    sdl::Fonts fonts(sdl::Assets{dir.string(), {{"hindi", "hindi.ttf"}}});
    testing::internal::CaptureStderr();
    // Two sizes and both values of the flag, so a message given per request would show up twice.
    TTF_Font* small = fonts.get(rt::FontRole::Hindi, 20, false);
    TTF_Font* large = fonts.get(rt::FontRole::Hindi, 40, true);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(inks(small, "कमल")) << "the text is drawn";
    EXPECT_TRUE(inks(large, "कमल"));
    EXPECT_NE(said.find("hindi.ttf"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string("drawing with ") + kSystemHindi), std::string::npos) << said;
    // The first and last match coincide when there is just one.
    EXPECT_EQ(said.find("dravilo:"), said.rfind("dravilo:")) << "once: " << said;
    fs::remove_all(dir);
  }
}

}  // namespace
