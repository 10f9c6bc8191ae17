#include "ui/apps_strip.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/services.h"
#include "runtime/bitmap.h"
#include "runtime/player.h"
#include "runtime/shape.h"
#include "runtime/stage.h"
#include "runtime/text_field.h"
#include "shell/const.h"
#include "ui/text_width.h"

namespace ui {

namespace {

void debugLog(const rt::Player* player, const std::string& line) {
  if (auto* log = player ? player->platform().log : nullptr) log->debug(line);
}

// Any code point of the Devanagari block (U+0900 to U+097F: E0 A4 80 to E0 A5 BF in UTF-8).
bool hasDevanagari(const std::string& text) {
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
    if (a == 0xE0 && (b == 0xA4 || b == 0xA5)) return true;
  }
  return false;
}

// The pixel size of a logo, or nothing (with a log line naming the file) when it cannot be
// read, is no picture, or is larger than a logo is ever drawn from.
std::optional<platform::PictureSize> logoSize(const rt::Player* player, const std::string& file) {
  std::string why;
  auto size = platform::pictureSize(file, &why);
  if (!size) {
    // A missing logo is an ordinary case of the list: the icon shows none.
    if (std::filesystem::exists(file)) debugLog(player, "app list: the logo " + file + " is not shown: " + why);
    return std::nullopt;
  }
  if (size->w > mcIcon::MAX_LOGO_PIXELS || size->h > mcIcon::MAX_LOGO_PIXELS) {
    debugLog(player, "app list: the logo " + file + " is " + std::to_string(size->w) + "x" + std::to_string(size->h) +
             " pixels, more than " + std::to_string(mcIcon::MAX_LOGO_PIXELS) + "x" +
             std::to_string(mcIcon::MAX_LOGO_PIXELS) + "; it is not shown");
    return std::nullopt;
  }
  return size;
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
  auto size = logoSize(player(), *file);
  if (!size) return;  // missing, refused, too large or no picture: the icon shows no logo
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
    // Each title in a font that has its letters: the Devanagari font has no Latin ones, so a
    // title without Devanagari is drawn in the Latin font.
    if (label->font == rt::FontRole::Hindi || label->font == rt::FontRole::Latin)
      label->font = hasDevanagari(entry.title) ? rt::FontRole::Hindi : rt::FontRole::Latin;
    labelW = std::max(MIN_WIDTH, textWidth(*label, player() ? player()->platform().text : nullptr) + 5);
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

mcApps::mcApps(std::shared_ptr<const rt::Symbol> symbol, const platform::Services& services)
    : rt::Clip(std::move(symbol)), services_(services) {
  addFrameScript(1, [this] {
    stop();
    // The read completes later, as a file read does.
    player()->scheduler().after(self(), rt::Micros(0), [this] { loadList(); });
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
  const std::string file = (std::filesystem::path(player()->library().baseDir) / LIST_PATH).string();
  platform::FileText got = services_.reader().read(file, MAX_LIST_BYTES);
  if (!got.ok()) {
    if (got.status == platform::FileText::Status::NotRegular || got.status == platform::FileText::Status::TooLarge)
      debugLog(player(), "app list: " + file + " is not read: " + got.why);
    debugLog(player(), got.err == EACCES || got.err == EPERM ? "Security Error: Unable to load xml file."
                                                   : "IO Error: Unable to load xml file.");
    built_ = true;
    return;
  }
  build(readAppList(got.text));
}

void mcApps::build(const AppList& list) {
  auto& player = *this->player();
  for (const auto& line : list.skipped) debugLog(&player, line);
  auto* container = child<rt::Container>("app_container");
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
  if (auto* b = services_.browser) b->open(icon.app_url, "_blank");
}

// ---------------------------------------------------------------- mcAppWithMask

mcAppWithMask::mcAppWithMask(std::shared_ptr<const rt::Symbol> symbol, bool storeEdition)
    : rt::Clip(std::move(symbol)), storeEdition_(storeEdition) {
  addFrameScript(1, [this] {
    stop();
    firstFrame();
  });
}

void mcAppWithMask::firstFrame() {
  visible = storeEdition_;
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
  scroll_.setSettings(s);
  // The strip's width is read again at every press: its icons may have come since.
  rt::ScrollBinding::Hooks hooks;
  hooks.length = [this] {
    auto* st = child<mcApps>("mcApps");
    return st ? st->stripWidth() : 0.0;
  };
  // in the window's own units, so that a window placed at a scale still follows the finger
  hooks.point = [this](rt::Point stagePt) { return globalToLocal(stagePt); };
  scroll_.attach(strip->self(), self(), strip->stripWidth(), std::move(hooks));
  // A drag that begins on the strip moves the strip and nothing else: the page's swipe, which
  // listens on the stage, never hears its press, so a sideways drag does not also turn the page.
  on(rt::ev::POINTER_DOWN, "mcAppWithMask.keep", [](rt::Event& e) { e.stopPropagation(); });
}

}  // namespace ui
