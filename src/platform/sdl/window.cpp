/*
 * Opens an SDL window with a renderer and paints a stage into it, scaled to fit whole.
 * Construction can stop before a renderer exists; the painter is then missing too, so ok() must be
 * checked before painter() is used. Painting and the stage conversions both take their scale from
 * view(), which asks the renderer for its current output size.
 */
#include "platform/sdl/window.h"

#include <algorithm>
#include <cstdio>

namespace sdl {

Window::Window(Fonts& fonts, double stageW, double stageH, const std::string& title, int width, int height)
    : stageW_(stageW), stageH_(stageH) {
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // One size that is not positive replaces both. With a usable height of 1080 and a 600 by 900
  // stage, the height becomes 972 and the width 648.
  if (width <= 0 || height <= 0) {
    // Portrait, as tall as most of the screen allows.
    SDL_Rect usable{0, 0, 800, 900};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 800, 900};
    height = std::max(320, static_cast<int>(usable.h * 0.9));
    width = static_cast<int>(height * stageW / stageH);
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    std::fprintf(stderr, "dravilo: cannot open a window: %s\n", SDL_GetError());
    return;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::fprintf(stderr, "dravilo: cannot draw in the window: %s\n", SDL_GetError());
    return;
  }
  painter_ = std::make_unique<Painter>(renderer_, fonts);
}

Window::~Window() {
  // The painter was built on the renderer, so it goes while that still exists.
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

ShowAll Window::view() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return ShowAll::fit(stageW_, stageH_, w, h);
}

// A window 400 points wide with 800 output pixels gives kx 2, so a click at x 100 lands on pixel
// 200. A window size of zero gives a factor of 1.
void Window::pixelsPerPoint(double& kx, double& ky) const {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  kx = ww > 0 ? static_cast<double>(pw) / ww : 1;
  ky = wh > 0 ? static_cast<double>(ph) / wh : 1;
}

bool Window::toStage(double wx, double wy, rt::Point& out) const {
  double kx, ky;
  pixelsPerPoint(kx, ky);
  return view().toStage(wx * kx, wy * ky, out);
}

rt::Point Window::toStageUnclamped(double wx, double wy) const {
  double kx, ky;
  pixelsPerPoint(kx, ky);
  return view().toStageUnclamped(wx * kx, wy * ky);
}

bool Window::fractionToStage(double fx, double fy, rt::Point& out) const {
  ShowAll v = view();
  return v.toStage(fx * v.outW, fy * v.outH, out);
}

bool Window::present(const rt::DrawList& list, const rt::Color& stageColor) {
  if (!renderer_) return false;
  // The stage colour is not compared: a new colour with the same list shows only once something
  // else forces a paint.
  if (!dirty_ && !capture_ && list == last_) return false;
  ShowAll v = view();
  painter_->paint(list, v, stageColor);
  if (capture_) {
    // Read back before presenting: after a present the back buffer is undefined.
    SDL_Rect r = v.stageRect();
    std::vector<uint8_t> px(static_cast<size_t>(r.w) * r.h * 4);
    if (r.w > 0 && r.h > 0 && SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, px.data(), r.w * 4) == 0)
      picture_ = imageFromPixels(px.data(), r.w, r.h, r.w * 4);
    // Cleared even when the read fails; picture_ then still holds the earlier capture, if there
    // was one.
    capture_ = false;
  }
  SDL_RenderPresent(renderer_);
  last_ = list;
  dirty_ = false;
  ++presented_;
  return true;
}

}  // namespace sdl
