#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "commons/models/config.h"
#include "commons/models/touch_blob.h"
#include "runtime/container.h"

// The pointer tracker: an invisible object on the main timeline that hears the platform's pointer
// down, move and up on the whole stage and re-announces each as a TouchToolEvent (TOUCH_DOWN,
// TOUCH_MOVE, TOUCH_UP) on itself, with the position in its own coordinates and the press number.
class TouchTool : public rt::Container {
 public:
  TouchTool(const std::shared_ptr<rt::DisplayObject>& owner, Config config);
  ~TouchTool() override;
  const char* kindName() const override { return "touchTool"; }

  // Starts listening on the stage; the tracker must be on the stage.
  void InitTouchMode();

  int touchCTR = 0;  // presses so far; never reset
  std::vector<TouchBlob> aBlobs;
  static inline const std::array<rt::Color, 7> aColours = {
      rt::Color{255, 0, 0, 255},   rt::Color{0, 255, 0, 255},   rt::Color{0, 0, 255, 255},
      rt::Color{255, 255, 0, 255}, rt::Color{255, 0, 255, 255}, rt::Color{0, 255, 255, 255},
      rt::Color{255, 255, 255, 255}};

  // The tracker's own handling of the three platform events (stage units in).
  void pressed(double stageX, double stageY);
  void moved(double stageX, double stageY);
  void released(double stageX, double stageY);

 private:
  void announce(const std::string& type, double stageX, double stageY);
  std::weak_ptr<rt::DisplayObject> owner_;
  Config config_;
  std::string key_;
};
