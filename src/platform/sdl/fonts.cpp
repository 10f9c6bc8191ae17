/*
 * Finds, checks and keeps open a font for each role, pixel size and weight, and measures text with
 * it. Fonts::get answers from its cache, else passes the file that fileFor picks to open, which
 * reads the bytes once, opens them at the size and, the first time, tests them by drawing. A
 * refused pack font leads to the system's. Verdicts are kept by file, so a refused file is not
 * read again at another size. SdlTextMetrics::width goes through the same get, so measuring adds
 * to the same cache.
 */
#include "platform/sdl/fonts.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <SDL_image.h>

#include "platform/files.h"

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
  // The static's initialiser runs on the first call only, so a failure is remembered and printed
  // once, and later calls just return the stored answer.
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
  // After TTF_Quit the library behind the fonts is gone, and closing them would reach into it.
  // Otherwise they are closed here in the body, while bytes_, which they read from, still exists.
  if (TTF_WasInit() == 0) return;
  for (auto& [k, f] : open_)
    if (f) TTF_CloseFont(f);
}

std::string Fonts::fileFor(rt::FontRole role) const {
  auto it = assets_.fonts.find(rt::fontRoleName(role));
  if (it != assets_.fonts.end()) {
    std::filesystem::path p(it->second);
    // A relative name is taken from the pack folder: with baseDir "/packs/a", "fonts/x.ttf"
    // becomes "/packs/a/fonts/x.ttf". An absolute one stays as it is.
    if (p.is_relative()) p = std::filesystem::path(assets_.baseDir) / p;
    if (std::filesystem::exists(p)) return p.string();
  }
  return systemFont(role);
}

namespace {

void configure(TTF_Font* f, rt::FontRole role, bool bold) {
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

// A font file can open and still draw nothing (a truncated file keeps its tables' directory but
// loses the glyphs): a few letters of its role must leave ink.
bool drawsLetters(TTF_Font* f, rt::FontRole role) {
  const char* sample = role == rt::FontRole::Arabic ? "\xD8\xA8\xD8\xB3\xD9\x85"  // بسم
                       : role == rt::FontRole::Hindi ? "\xE0\xA4\x95\xE0\xA4\xAE"  // कम
                                                     : "Aa";
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, sample, SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  bool ink = false;
  if (SDL_LockSurface(s) == 0) {
    // Ink is any pixel with a non-zero alpha, and the scan stops at the first one. The pitch
    // counts bytes, so the row's address is worked out on Uint8 before it is read as 32-bit
    // pixels.
    if (s->format->BytesPerPixel == 4 && s->format->Amask)
      for (int y = 0; y < s->h && !ink; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w && !ink; ++x) ink = (row[x] & s->format->Amask) != 0;
      }
    SDL_UnlockSurface(s);
  }
  SDL_FreeSurface(s);
  return ink;
}

}  // namespace

TTF_Font* Fonts::open(const std::string& file, rt::FontRole role, int px, bool bold, std::string& why) {
  // No entry means the file was never judged, an empty one that it passed, and any other text is
  // the reason it was refused, which is given back at once for every size.
  auto known = usable_.find(file);
  if (known != usable_.end() && !known->second.empty()) {
    why = known->second;
    return nullptr;
  }
  auto kept = bytes_.find(file);
  if (kept == bytes_.end()) {
    // Read as every file the app is given: a FIFO or a device is refused at once.
    platform::FileText got = platform::readSmallFile(file, platform::MAX_FONT_BYTES);
    if (!got.ok()) {
      why = got.why.empty() ? "it cannot be read" : got.why;
      usable_[file] = why;
      return nullptr;
    }
    // The font will point into this string, so it must not move: map nodes keep their place when
    // others are added.
    kept = bytes_.emplace(file, std::move(got.text)).first;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(kept->second.data(), static_cast<int>(kept->second.size()));
  // The 1 hands the stream to SDL_ttf, which closes it with the font, or at once if opening fails.
  // The bytes themselves stay with bytes_.
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!f) {
    why = TTF_GetError();
    usable_[file] = why;
    return nullptr;
  }
  configure(f, role, bold);
  // `known` was looked up before anything was stored, so it is still end() on the file's first
  // opening. Later sizes find the empty verdict and skip the trial drawing.
  if (known == usable_.end()) {
    usable_[file] = drawsLetters(f, role) ? "" : "it opens but draws no letters";
    if (!usable_[file].empty()) {
      why = usable_[file];
      TTF_CloseFont(f);
      return nullptr;
    }
  }
  return f;
}

TTF_Font* Fonts::get(rt::FontRole role, int px, bool bold) {
  px = std::max(1, px);
  auto key = std::make_tuple(static_cast<int>(role), px, bold);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  const std::string file = fileFor(role);
  std::string why;
  TTF_Font* f = open(file, role, px, bold, why);
  // Warnings are counted by role, not by size, so text at many sizes prints a single line.
  const bool warn = !warned_[static_cast<int>(role)];
  if (!f && file != systemFont(role)) {
    // A pack font that cannot be used falls back to the system's, as a missing one does.
    std::string also;
    f = open(systemFont(role), role, px, bold, also);
    if (warn)
      std::fprintf(stderr, "dravilo: cannot use the %s font %s (%s); %s\n", rt::fontRoleName(role), file.c_str(),
                   why.c_str(),
                   f ? ("drawing with " + std::string(systemFont(role)) + " instead").c_str()
                     : ("nor " + std::string(systemFont(role)) + " (" + also + "): its text is not drawn").c_str());
    warned_[static_cast<int>(role)] = true;
  } else if (!f) {
    if (warn)
      std::fprintf(stderr, "dravilo: cannot use the %s font %s (%s): its text is not drawn\n",
                   rt::fontRoleName(role), file.c_str(), why.c_str());
    warned_[static_cast<int>(role)] = true;
  }
  // A null is stored as well, so a font that failed is not tried again on every request for the
  // same role, size and weight.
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
