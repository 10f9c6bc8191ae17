#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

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

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
    std::shared_ptr<const platform::Image> keep;  // in-memory pictures stay alive while cached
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
  void applyClip();
  void evict();

  SDL_Renderer* r_;
  Fonts& fonts_;
  std::unordered_map<std::string, Tex> texts_;
  std::unordered_map<std::string, Tex> images_;
  std::unordered_map<std::string, bool> missingImages_;
  std::vector<SDL_Rect> clips_;
  uint64_t frame_ = 0;
  uint64_t textRenders_ = 0, lastPaintRenders_ = 0;
};

// Converts between platform images and SDL surfaces.
SDL_Surface* surfaceFromImage(const platform::Image& img);  // shares the pixels; free with SDL_FreeSurface
std::shared_ptr<platform::Image> imageFromPixels(const void* rgba, int w, int h, int pitch);

}  // namespace sdl
