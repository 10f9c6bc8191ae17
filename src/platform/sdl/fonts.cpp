#include "platform/sdl/fonts.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <SDL_image.h>

namespace sdl {

namespace {

// Fonts of the system used when a pack names none for a role (the hand-written test packs).
const char* systemFont(rt::FontRole role) {
  switch (role) {
    case rt::FontRole::Arabic: return "/usr/share/fonts/opentype/fonts-hosny-amiri/AmiriQuran.ttf";
    case rt::FontRole::Hindi: return "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
    default: return "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
  }
}

}  // namespace

bool initTextAndImages() {
  static bool ok = [] {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
      std::fprintf(stderr, "dravilo: text unavailable: %s\n", TTF_GetError());
      return false;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
  }();
  return ok;
}

Fonts::Fonts(Assets assets) : assets_(std::move(assets)) { initTextAndImages(); }

Fonts::~Fonts() {
  if (TTF_WasInit() == 0) return;
  for (auto& [k, f] : open_)
    if (f) TTF_CloseFont(f);
}

std::string Fonts::fileFor(rt::FontRole role) const {
  auto it = assets_.fonts.find(rt::fontRoleName(role));
  if (it != assets_.fonts.end()) {
    std::filesystem::path p(it->second);
    if (p.is_relative()) p = std::filesystem::path(assets_.baseDir) / p;
    if (std::filesystem::exists(p)) return p.string();
  }
  return systemFont(role);
}

TTF_Font* Fonts::get(rt::FontRole role, int px, bool bold) {
  px = std::max(1, px);
  auto key = std::make_tuple(static_cast<int>(role), px, bold);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  std::string file = fileFor(role);
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f) {
    if (!warned_[static_cast<int>(role)])
      std::fprintf(stderr, "dravilo: cannot open the %s font %s: %s\n", rt::fontRoleName(role), file.c_str(),
                   TTF_GetError());
    warned_[static_cast<int>(role)] = true;
  } else {
    if (role == rt::FontRole::Arabic) {
      TTF_SetFontScriptName(f, "Arab");
      TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
    } else if (role == rt::FontRole::Hindi) {
      TTF_SetFontScriptName(f, "Deva");
      TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
    } else {
      TTF_SetFontScriptName(f, "Latn");
      TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
    }
    if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  open_[key] = f;
  return f;
}

double SdlTextMetrics::width(const std::string& text, rt::FontRole font, double size, bool bold) {
  if (text.empty() || size <= 0) return 0;
  // Measured at four times the size and scaled back, so hinting at small sizes does not skew it.
  int px = static_cast<int>(std::lround(size * 4));
  TTF_Font* f = fonts_.get(font, px, bold);
  if (!f) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return w / 4.0;
}

}  // namespace sdl
