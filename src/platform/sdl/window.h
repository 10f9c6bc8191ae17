#pragma once
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/sdl/fonts.h"
#include "platform/sdl/painter.h"
#include "runtime/draw.h"

namespace sdl {

// The app's window: portrait, resizable, high-DPI aware, vsync where the driver offers it. The
// stage is shown whole (show-all) with bands; a frame is drawn only when the draw list differs
// from the one on screen or the window needs it (resize, expose).
class Window {
 public:
  Window(Fonts& fonts, double stageW, double stageH, const std::string& title, int width = 0, int height = 0);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  SDL_Window* sdl() const { return window_; }
  Uint32 id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

  // Draws and presents when `list` differs from what is shown (or after invalidate()).
  // True when a frame was presented.
  bool present(const rt::DrawList& list, const rt::Color& stageColor);
  void invalidate() { dirty_ = true; }
  // The next present also keeps a copy of the stage as drawn (see lastStagePicture).
  void captureNext() { capture_ = true; }
  std::shared_ptr<platform::Image> lastStagePicture() const { return picture_; }

  // The show-all view in output pixels, as of now.
  ShowAll view() const;
  // A window position (SDL's window coordinates) in stage units; false in a band.
  bool toStage(double wx, double wy, rt::Point& out) const;
  rt::Point toStageUnclamped(double wx, double wy) const;
  // A position given as a fraction of the window (touch).
  bool fractionToStage(double fx, double fy, rt::Point& out) const;

  Painter& painter() { return *painter_; }
  void setStage(double w, double h) {
    stageW_ = w;
    stageH_ = h;
    dirty_ = true;
  }
  uint64_t framesPresented() const { return presented_; }

 private:
  void pixelsPerPoint(double& kx, double& ky) const;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  double stageW_, stageH_;
  rt::DrawList last_;
  bool dirty_ = true, capture_ = false;
  std::shared_ptr<platform::Image> picture_;
  uint64_t presented_ = 0;
};

}  // namespace sdl
