#include "ui/apps_strip.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "runtime/bitmap.h"
#include "runtime/player.h"
#include "runtime/shape.h"
#include "runtime/stage.h"
#include "runtime/text_field.h"
#include "shell/const.h"
#include "ui/text_width.h"

namespace ui {

namespace {

void debugLog(const std::string& line) {
  if (auto* log = rt::Player::get().platform().log) log->debug(line);
}

// The pixel size of a PNG file, or nothing when the file cannot be read or is no PNG.
std::optional<std::pair<int, int>> pngSize(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  unsigned char h[24];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return std::nullopt;
  auto be32 = [&](int at) {
    return (static_cast<uint32_t>(h[at]) << 24) | (static_cast<uint32_t>(h[at + 1]) << 16) |
           (static_cast<uint32_t>(h[at + 2]) << 8) | static_cast<uint32_t>(h[at + 3]);
  };
  uint32_t w = be32(16), hh = be32(20);
  if (w == 0 || hh == 0 || w > 16384 || hh > 16384) return std::nullopt;
  return std::make_pair(static_cast<int>(w), static_cast<int>(hh));
}

}  // namespace

// ---------------------------------------------------------------- mcIcon

mcIcon::mcIcon(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {
  pic_ = std::make_shared<rt::Container>();
  pic_->name = "pic";
  addChild(pic_);
}

void mcIcon::load(const std::optional<std::string>& file) {
  pic_->removeAllChildren();
  if (!file) return;
  auto size = pngSize(*file);
  if (!size) return;  // missing, refused or no picture: the icon shows no logo
  auto bmp = std::make_shared<rt::Bitmap>();
  bmp->name = "content";
  bmp->file = *file;
  // Loaded: the loader shows it at the logo size.
  bmp->w = LOGO_SIZE;
  bmp->h = LOGO_SIZE;
  pic_->addChild(bmp);
}

bool mcIcon::loaded() const { return pic_->numChildren() > 0; }

// ---------------------------------------------------------------- AppIcon

AppIcon::AppIcon(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {}

double AppIcon::iconWidth() const {
  if (auto* bg = child<rt::Shape>("mcBg")) return bg->w * std::abs(bg->scaleX);
  return width();
}

double AppIcon::setup(const AppEntry& entry, const std::string& baseDir) {
  if (auto* holder = child<mcIcon>("mcIcons")) holder->load(packPath(baseDir, entry.logo));
  double labelW = MIN_WIDTH;
  if (auto* label = child<rt::TextField>("txtLabel")) {
    label->text = entry.title;
    label->align = rt::Align::Center;
    labelW = std::max(MIN_WIDTH, textWidth(*label) + 5);
    label->boxW = labelW;
  }
  auto* bg = child<rt::Shape>("mcBg");
  if (bg) bg->w = labelW;
  const double bgW = bg ? bg->w : labelW;
  if (auto* label = child<rt::TextField>("txtLabel")) label->x = (bgW - labelW) / 2;
  if (auto* holder = childByName("mcIcons")) holder->x = (bgW - mcIcon::LOGO_SIZE) / 2;

  app_type = entry.type;
  app_url = entry.url;
  on(rt::ev::POINTER_DOWN, "AppIcon.press", [this](rt::Event& e) { pressHandler(e); });
  on(rt::ev::POINTER_UP, "AppIcon.release", [this](rt::Event& e) { releaseHandler(e); });
  return bgW;
}

mcApps* AppIcon::strip() const {
  for (rt::Container* p = parent(); p; p = p->parent())
    if (auto* s = dynamic_cast<mcApps*>(p)) return s;
  return nullptr;
}

void AppIcon::pressHandler(rt::Event& e) {
  if (auto* pe = dynamic_cast<rt::PointerEvent*>(&e))
    if (auto* s = strip()) s->iconPressed(pe->stageX);
}

void AppIcon::releaseHandler(rt::Event& e) {
  if (auto* pe = dynamic_cast<rt::PointerEvent*>(&e))
    if (auto* s = strip()) s->iconReleased(*this, pe->stageX);
}

// ---------------------------------------------------------------- mcApps

mcApps::mcApps(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {
  addFrameScript(1, [this] {
    stop();
    // The read completes later, as a file read does.
    rt::Player::get().scheduler().after(self(), 0, [this] { loadList(); });
  });
  // A press on the strip that is not on an icon forgets the last press on one, so that a drag
  // begun between icons never counts as a tap where it ends.
  on(rt::ev::POINTER_DOWN, "mcApps.press", [this](rt::Event& e) {
    for (rt::DisplayObject* o = e.target(); o && o != this; o = o->parent())
      if (dynamic_cast<AppIcon*>(o)) return;
    lastPressX_.reset();
  });
}

double mcApps::stripWidth() const {
  if (auto* bg = child<rt::Shape>("mcBg")) return bg->x + bg->w * std::abs(bg->scaleX);
  return width();
}

void mcApps::loadList() {
  const std::string file = (std::filesystem::path(rt::Player::get().library().baseDir) / LIST_PATH).string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int err = errno;
    debugLog(err == EACCES || err == EPERM ? "Security Error: Unable to load xml file."
                                           : "IO Error: Unable to load xml file.");
    built_ = true;
    return;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    debugLog("IO Error: Unable to load xml file.");
    built_ = true;
    return;
  }
  build(readAppList(text));
}

void mcApps::build(const AppList& list) {
  for (const auto& line : list.skipped) debugLog(line);
  auto* container = child<rt::Container>("app_container");
  auto& player = rt::Player::get();
  const std::string& base = player.library().baseDir;
  if (container) {
    double x = 0;
    for (const auto& entry : list.entries) {
      auto icon = std::dynamic_pointer_cast<AppIcon>(player.library().create("AppIcon"));
      if (!icon) break;  // the pack has no icon to show them with
      const double w = icon->setup(entry, base);
      icon->x = x;
      icon->y = 0;
      container->addChild(icon);
      x += w + GAP;
    }
    if (auto* bg = child<rt::Shape>("mcBg")) {
      const double right = container->numChildren() ? container->x + container->width() : bg->w;
      bg->w = right;
    }
  }
  built_ = true;
}

void mcApps::iconReleased(const AppIcon& icon, double stageX) {
  if (!lastPressX_) return;
  if (std::abs(stageX - *lastPressX_) > TAP_TOLERANCE) return;  // a drag
  if (icon.app_url.empty()) return;
  if (auto* b = rt::Player::get().platform().browser) b->open(icon.app_url, "_blank");
}

// ---------------------------------------------------------------- mcAppWithMask

mcAppWithMask::mcAppWithMask(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {
  addFrameScript(1, [this] {
    stop();
    firstFrame();
  });
}

void mcAppWithMask::firstFrame() {
  visible = Const::isGooglePlayStore;
  auto* strip = child<mcApps>("mcApps");
  if (!strip) return;
  rt::ScrollerSettings s;
  s.viewW = MASK_WIDTH;
  s.viewH = MASK_HEIGHT;
  s.orientation = rt::ScrollerSettings::Orientation::Horizontal;
  s.easing = rt::Easing::ExpoOut;
  s.durationMs = 500;
  s.holdArea = 10;
  s.stickAtEnds = false;
  s.startPercent = 25;
  auto& player = rt::Player::get();
  scroller_.setSettings(s);
  scroller_.setContent(strip->self(), strip->stripWidth(), player.nowUs());
  keepAnimating();

  strip->on(rt::ev::POINTER_DOWN, "mcAppWithMask.press", [this](rt::Event& e) {
    auto* pe = dynamic_cast<rt::PointerEvent*>(&e);
    auto* st = child<mcApps>("mcApps");
    if (!pe || dragging_ || !st) return;
    scroller_.setContentLength(st->stripWidth());
    scroller_.begin({pe->stageX, pe->stageY}, rt::Player::get().nowUs());
    dragging_ = true;
  }, self());
  // A drag that begins on the strip moves the strip and nothing else: the page's swipe, which
  // listens on the stage, never hears its press, so a sideways drag does not also turn the page.
  on(rt::ev::POINTER_DOWN, "mcAppWithMask.keep", [](rt::Event& e) { e.stopPropagation(); });
  strip->on(rt::ev::POINTER_MOVE, "mcAppWithMask.move", [this](rt::Event& e) {
    auto* pe = dynamic_cast<rt::PointerEvent*>(&e);
    if (!pe || !dragging_) return;
    scroller_.follow({pe->stageX, pe->stageY}, rt::Player::get().nowUs());
  }, self());
  // A release anywhere ends the drag; the key is this window's own, should a page hold two.
  const std::string key = "mcAppWithMask.release@" + std::to_string(reinterpret_cast<uintptr_t>(this));
  player.stage().on(rt::ev::POINTER_UP, key, [this](rt::Event&) {
    if (!dragging_) return;
    dragging_ = false;
    scroller_.release(rt::Player::get().nowUs());
    keepAnimating();
  }, self());
}

void mcAppWithMask::keepAnimating() {
  if (!scroller_.animating()) return;
  auto& tw = rt::Player::get().tweens();
  if (ticker_) tw.cancel(ticker_);
  ticker_ = tw.ticker(self(), [this](int64_t now) {
    scroller_.update(now);
    if (scroller_.animating()) return true;
    ticker_ = 0;
    return false;
  });
}

}  // namespace ui
