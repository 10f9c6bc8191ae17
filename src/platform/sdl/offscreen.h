#pragma once
#include <memory>

#include <SDL.h>

#include "platform/sdl/fonts.h"
#include "platform/sdl/painter.h"
#include "runtime/draw.h"

namespace sdl {

// Draws the stage into a picture of any size with SDL's software renderer on a surface: no
// window and no display needed (the driver's `shot`, the tour, the share picture).
class OffscreenRenderer : public rt::StageRenderer {
 public:
  explicit OffscreenRenderer(Fonts& fonts) : fonts_(fonts) {}
  ~OffscreenRenderer() override;
  std::shared_ptr<platform::Image> render(const rt::DrawList& list, double stageW, double stageH,
                                          const rt::Color& background, int w, int h) override;
  bool writePng(const platform::Image& img, const std::string& path) override;
  Painter* painter() { return painter_.get(); }

 private:
  void release();
  Fonts& fonts_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
};

}  // namespace sdl
