#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/services.h"
#include "runtime/clip.h"
#include "runtime/scroll_binding.h"
#include "runtime/tween.h"
#include "ui/app_list.h"

namespace ui {

// The logo holder of an icon: its child `pic` is the image loader, which holds the picture once
// it has loaded, at 120 × 120. A logo that cannot be read leaves `pic` empty.
class mcIcon : public rt::Clip {
 public:
  static constexpr double LOGO_SIZE = 120;
  // A logo larger than this on either side is not loaded (it is drawn 120 wide).
  static constexpr int MAX_LOGO_PIXELS = 1024;
  explicit mcIcon(std::shared_ptr<const rt::Symbol> symbol);
  // Loads the picture at `file` (a path, or none when the list's path was not usable).
  void load(const std::optional<std::string>& file);
  // The picture has loaded.
  bool loaded() const;

 private:
  std::shared_ptr<rt::Container> pic_;
};

class mcApps;

// One icon of the strip: the logo holder `mcIcons`, the title `txtLabel` and the background
// `mcBg`, whose width is the icon's width.
class AppIcon : public rt::Clip {
 public:
  static constexpr double MIN_WIDTH = 120;
  explicit AppIcon(std::shared_ptr<const rt::Symbol> symbol);

  // Fills the icon from a list entry and sizes it; returns the icon's width.
  double setup(const AppEntry& entry, const std::string& baseDir);
  double iconWidth() const;

  std::string app_type;
  std::string app_url;

 private:
  void pressHandler(rt::Event& e);
  void releaseHandler(rt::Event& e);
  mcApps* strip() const;
};

// The strip: reads the packaged list on its first frame and lays out one icon per entry in
// `app_container`, left to right with gaps of 10; its `mcBg` is widened to the icons' extent.
class mcApps : public rt::Clip {
 public:
  static constexpr double GAP = 10;
  // A press and release further apart than this, horizontally, is a drag, not a tap.
  static constexpr double TAP_TOLERANCE = 100;
  static inline const std::string LIST_PATH = "self_advert/app_list.xml";
  static constexpr size_t MAX_LIST_BYTES = 1024 * 1024;

  mcApps(std::shared_ptr<const rt::Symbol> symbol, const platform::Services& services);

  // The list has been read (or failed to be) and the icons are built.
  bool built() const { return built_; }
  double stripWidth() const;

  void iconPressed(double stageX) { lastPressX_ = stageX; }
  void iconReleased(const AppIcon& icon, double stageX);

 private:
  void loadList();
  void build(const AppList& list);

  const platform::Services& services_;
  std::optional<double> lastPressX_;
  bool built_ = false;
};

// The masked window that makes the strip draggable sideways. Shown only in the store edition.
class mcAppWithMask : public rt::Clip {
 public:
  static constexpr double MASK_WIDTH = 750;
  static constexpr double MASK_HEIGHT = 158;
  // Shown only in the store edition, which `storeEdition` says this run is.
  mcAppWithMask(std::shared_ptr<const rt::Symbol> symbol, bool storeEdition);

  const rt::KineticScroller& scroller() const { return scroll_.scroller(); }
  bool isDragging() const { return scroll_.dragging(); }

 private:
  void firstFrame();

  bool storeEdition_;
  rt::ScrollBinding scroll_;
};

}  // namespace ui
