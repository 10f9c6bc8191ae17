/*
 * Renders a draw list into memory and saves pictures as PNG. OffscreenRenderer::render keeps its
 * surface, renderer and painter between calls of the same size and returns a copy of the pixels,
 * so a picture outlives the next render. writePng needs none of these and works on any image
 * handed to it.
 */
#include "platform/sdl/offscreen.h"

#include "platform/files.h"

#include <cstdio>

#include <SDL_image.h>

namespace sdl {

OffscreenRenderer::~OffscreenRenderer() { release(); }

void OffscreenRenderer::release() {
  // The order matters: the painter destroys textures that belong to the renderer, and the renderer
  // draws on the surface.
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
      // Drops the surface too; otherwise the next call of this size would find it and go on
      // without a renderer or painter.
      release();
      return nullptr;
    }
    painter_ = std::make_unique<Painter>(renderer_, fonts_);
  }
  // A stage of 800x600 in a 400x400 picture is scaled by 0.5, leaving bands 50 pixels high above
  // and below in the background colour.
  ShowAll v = ShowAll::fit(stageW, stageH, w, h);
  painter_->paint(list, v, background, background);
  // SDL batches its drawing, so the commands must be carried out before the pixels are read.
  SDL_RenderFlush(renderer_);
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  auto img = imageFromPixels(surface_->pixels, w, h, surface_->pitch);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return img;
}

namespace {
// An SDL stream that appends what is written to a string.
SDL_RWops* intoString(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
  // Append only: the requested position is ignored and the end is reported.
  rw->seek = [](SDL_RWops* c, Sint64, int) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
    static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
    return n;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}
}  // namespace

bool OffscreenRenderer::writePng(const platform::Image& img, const std::string& path) {
  SDL_Surface* s = surfaceFromImage(img);
  if (!s) return false;
  // Made in memory, then written as a file of its own: a FIFO at the name is never written into.
  std::string png, why;
  SDL_RWops* rw = intoString(png);
  // The 1 makes SDL_image close the stream, which frees it but leaves the string.
  bool ok = rw && IMG_SavePNG_RW(s, rw, 1) == 0;
  SDL_FreeSurface(s);
  if (!ok) why = IMG_GetError();
  if (ok) ok = platform::writeNamedFile(path, png, &why);
  if (!ok) std::fprintf(stderr, "dravilo: cannot write %s: %s\n", path.c_str(), why.c_str());
  return ok;
}

}  // namespace sdl
