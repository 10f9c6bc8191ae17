#include "platform/sdl/offscreen.h"

#include <cstdio>

#include <SDL_image.h>

namespace sdl {

OffscreenRenderer::~OffscreenRenderer() { release(); }

void OffscreenRenderer::release() {
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

std::shared_ptr<platform::Image> OffscreenRenderer::render(const rt::DrawList& list, double stageW, double stageH,
                                                           const rt::Color& background, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  if (!surface_ || surface_->w != w || surface_->h != h) {
    // Textures belong to one renderer: a new size starts a new renderer and a new cache.
    release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) return nullptr;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
      std::fprintf(stderr, "dravilo: no software renderer: %s\n", SDL_GetError());
      release();
      return nullptr;
    }
    painter_ = std::make_unique<Painter>(renderer_, fonts_);
  }
  ShowAll v = ShowAll::fit(stageW, stageH, w, h);
  painter_->paint(list, v, background, background);
  SDL_RenderFlush(renderer_);
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  auto img = imageFromPixels(surface_->pixels, w, h, surface_->pitch);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return img;
}

bool OffscreenRenderer::writePng(const platform::Image& img, const std::string& path) {
  SDL_Surface* s = surfaceFromImage(img);
  if (!s) return false;
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) std::fprintf(stderr, "dravilo: cannot write %s: %s\n", path.c_str(), IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace sdl
