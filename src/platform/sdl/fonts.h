#pragma once
#include <map>
#include <string>
#include <tuple>

#include <SDL_ttf.h>

#include "runtime/draw.h"
#include "runtime/text_field.h"

namespace sdl {

// Where the pictures and fonts of a pack are: the pack folder and its font files by role.
struct Assets {
  std::string baseDir;
  std::map<std::string, std::string> fonts;  // role name ("arabic", "hindi", "latin") -> file
};

// Opens the pack's fonts at the pixel sizes asked for, each with the script and direction of
// its role, so that HarfBuzz shapes Arabic right to left and Devanagari with its conjuncts.
class Fonts {
 public:
  explicit Fonts(Assets assets);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The font of `role` at `px` pixels: the pack's, else (missing, failing to open, or drawing
  // nothing) the system's, said once; null when neither can be used.
  TTF_Font* get(rt::FontRole role, int px, bool bold);
  const Assets& assets() const { return assets_; }
  // The pack's fonts, once it is loaded (fonts opened before keep their files).
  void setAssets(Assets a) { assets_ = std::move(a); }

 private:
  std::string fileFor(rt::FontRole role) const;
  // Opens a file at a size; null (and why) when it fails to open or, the first time it is
  // opened, draws no letters of the role.
  TTF_Font* open(const std::string& file, rt::FontRole role, int px, bool bold, std::string& why);
  Assets assets_;
  std::map<std::tuple<int, int, bool>, TTF_Font*> open_;
  std::map<int, bool> warned_;
  std::map<std::string, std::string> usable_;  // file -> "" (usable) or why not
  // Each file's bytes, read once (a regular file of at most MAX_FONT_BYTES) and kept while its
  // fonts are open: SDL_ttf reads its glyphs from them.
  std::map<std::string, std::string> bytes_;
};

// Text widths as the renderer draws them, in stage units.
class SdlTextMetrics : public rt::TextMetrics {
 public:
  explicit SdlTextMetrics(Fonts& fonts) : fonts_(fonts) {}
  double width(const std::string& text, rt::FontRole font, double size, bool bold) override;

 private:
  Fonts& fonts_;
};

// Makes sure SDL_ttf and SDL_image are initialised (once per process).
bool initTextAndImages();

}  // namespace sdl
