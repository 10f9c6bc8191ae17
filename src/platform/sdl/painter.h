#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/image.h"
#include "platform/sdl/fonts.h"
#include "runtime/draw.h"

namespace sdl {

// Show-all: the stage scaled by one factor to fit the output, centred, with bands where the
// proportions differ.
struct ShowAll {
  double scale = 1, ox = 0, oy = 0;
  double stageW = 750, stageH = 1334;
  int outW = 0, outH = 0;

  static ShowAll fit(double stageW, double stageH, int outW, int outH);
  // The stage's rectangle on the output, in pixels.
  SDL_Rect stageRect() const;
  // An output pixel position in stage units; false when it falls in a band.
  bool toStage(double px, double py, rt::Point& out) const;
  rt::Point toStageUnclamped(double px, double py) const { return {(px - ox) / scale, (py - oy) / scale}; }
};

// Draws draw lists on one SDL renderer, through the show-all transform. Rendered text is kept
// as textures keyed by what shapes it (text, font, pixel size, colour, box width, alignment), so a
// page that has settled draws every line from the cache; alpha changes never re-render text.
// Text and picture textures share one budget of bytes (w × h × 4): past it, the least recently
// drawn go first, but never one drawn in the frame being painted, so a frame that alone needs
// more than the budget still draws whole and the cache then holds just that frame's set.
class Painter {
 public:
  Painter(SDL_Renderer* renderer, Fonts& fonts);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void paint(const rt::DrawList& list, const ShowAll& view, const rt::Color& stageColor,
             const rt::Color& band = rt::Color{0, 0, 0, 255});

  // Texts shaped and rasterised so far, and during the last paint.
  uint64_t textRenders() const { return textRenders_; }
  uint64_t lastPaintTextRenders() const { return lastPaintRenders_; }
  size_t cachedTexts() const { return texts_.size(); }
  size_t cachedImages() const { return images_.size(); }

  // Room for the textures of several pages: the most any page of the book draws, bars
  // included, is 5.8 MB at the stage's own 750 × 1334 pixels (2.8 MB in a 517 × 921 window,
  // some 12 MB on a phone 1080 pixels wide).
  static constexpr size_t kTextureBudgetBytes = size_t{16} << 20;
  // The largest picture file decoded: a side, and the pixels in all (32 MB decoded).
  static constexpr int kMaxPicturePixels = 4096;
  static constexpr int64_t kMaxPictureArea = 8000000;
  // Bytes of all cached textures; above the budget only by what the current frame draws.
  size_t cachedBytes() const { return bytes_; }
  size_t budgetBytes() const { return budget_; }
  void setBudgetBytes(size_t bytes);

 private:
  struct Tex;
  using TexMap = std::unordered_map<std::string, Tex>;
  // A cached texture's place in the order of use (most recently drawn at the front): its map
  // and key. Map nodes never move, so the key's address stays good while the entry lives.
  struct Use {
    TexMap* map;
    const std::string* key;
  };
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
    std::shared_ptr<const platform::Image> keep;  // in-memory pictures stay alive while cached
    std::list<Use>::iterator use;
    size_t bytes() const { return tex ? static_cast<size_t>(w) * static_cast<size_t>(h) * 4 : 0; }
  };
  void setColor(const rt::Color& c, double alpha);
  void fillPolygon(const std::vector<SDL_FPoint>& pts, const rt::Color& c, double alpha);
  void strokeRing(const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner, const rt::Color& c,
                  double alpha);
  void drawShape(const rt::DrawCmd& c, const ShowAll& v);
  void drawText(const rt::DrawCmd& c, const ShowAll& v);
  void drawImage(const rt::DrawCmd& c, const ShowAll& v);
  Tex* textTexture(const rt::DrawCmd& c, int px, int wrapPx);
  Tex* imageTexture(const rt::DrawCmd& c);
  Tex* lookup(TexMap& map, const std::string& key);
  Tex* insert(TexMap& map, std::string key, const Tex& t);
  void applyClip();
  void evict();

  SDL_Renderer* r_;
  Fonts& fonts_;
  TexMap texts_;
  TexMap images_;
  std::list<Use> uses_;
  size_t bytes_ = 0, budget_ = kTextureBudgetBytes;
  // Freed texture bytes after which the heap's free pages go back to the system.
  static constexpr size_t kTrimAfterBytes = size_t{1} << 20;
  size_t freedSinceTrim_ = 0;
  std::unordered_map<std::string, bool> missingImages_;
  std::vector<SDL_Rect> clips_;
  uint64_t frame_ = 0;
  uint64_t textRenders_ = 0, lastPaintRenders_ = 0;
};

// Converts between platform images and SDL surfaces.
SDL_Surface* surfaceFromImage(const platform::Image& img);  // shares the pixels; free with SDL_FreeSurface
std::shared_ptr<platform::Image> imageFromPixels(const void* rgba, int w, int h, int pitch);

}  // namespace sdl
