#include "platform/sdl/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <SDL_image.h>

#include "platform/files.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace sdl {

ShowAll ShowAll::fit(double stageW, double stageH, int outW, int outH) {
  ShowAll v;
  v.stageW = stageW;
  v.stageH = stageH;
  v.outW = outW;
  v.outH = outH;
  if (stageW <= 0 || stageH <= 0 || outW <= 0 || outH <= 0) return v;
  v.scale = std::min(outW / stageW, outH / stageH);
  v.ox = (outW - stageW * v.scale) / 2;
  v.oy = (outH - stageH * v.scale) / 2;
  return v;
}

SDL_Rect ShowAll::stageRect() const {
  int x0 = static_cast<int>(std::lround(ox)), y0 = static_cast<int>(std::lround(oy));
  int x1 = static_cast<int>(std::lround(ox + stageW * scale)), y1 = static_cast<int>(std::lround(oy + stageH * scale));
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

bool ShowAll::toStage(double px, double py, rt::Point& out) const {
  out = toStageUnclamped(px, py);
  return out.x >= 0 && out.y >= 0 && out.x < stageW && out.y < stageH;
}

namespace {

SDL_Rect toPixels(const rt::Rect& r, const ShowAll& v) {
  double x0 = v.ox + r.x * v.scale, y0 = v.oy + r.y * v.scale;
  double x1 = v.ox + (r.x + r.w) * v.scale, y1 = v.oy + (r.y + r.h) * v.scale;
  int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
  int ix1 = static_cast<int>(std::ceil(x1)), iy1 = static_cast<int>(std::ceil(y1));
  return SDL_Rect{ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

SDL_FRect toPixelsF(const rt::Rect& r, const ShowAll& v) {
  return SDL_FRect{static_cast<float>(v.ox + r.x * v.scale), static_cast<float>(v.oy + r.y * v.scale),
                   static_cast<float>(r.w * v.scale), static_cast<float>(r.h * v.scale)};
}

uint8_t mulAlpha(uint8_t a, double alpha) {
  return static_cast<uint8_t>(std::clamp(std::lround(a * std::clamp(alpha, 0.0, 1.0)), 0L, 255L));
}

// The outline of a rounded rectangle (radius 0: a rectangle), clockwise, grown by `grow` pixels.
std::vector<SDL_FPoint> roundRectOutline(const SDL_FRect& r, double radius, double grow) {
  double x = r.x - grow, y = r.y - grow, w = r.w + 2 * grow, h = r.h + 2 * grow;
  double rad = std::clamp(radius + grow, 0.0, std::max(0.0, std::min(w, h) / 2));
  std::vector<SDL_FPoint> pts;
  if (w <= 0 || h <= 0) return pts;
  // The corner's steps come from the unscaled radius, so the outlines of a border's two edges
  // (grown out and in) have the same points, pair by pair.
  int seg = radius <= 0 ? 0 : std::clamp(static_cast<int>(radius / 2), 3, 24);
  struct Corner {
    double cx, cy, a0;
  } corners[4] = {{x + w - rad, y + rad, -M_PI / 2}, {x + w - rad, y + h - rad, 0},
                  {x + rad, y + h - rad, M_PI / 2}, {x + rad, y + rad, M_PI}};
  for (auto& c : corners) {
    if (seg == 0) {
      pts.push_back({static_cast<float>(c.cx), static_cast<float>(c.cy)});
      continue;
    }
    for (int i = 0; i <= seg; ++i) {
      double a = c.a0 + (M_PI / 2) * i / seg;
      pts.push_back({static_cast<float>(c.cx + rad * std::cos(a)), static_cast<float>(c.cy + rad * std::sin(a))});
    }
  }
  return pts;
}

int circleSteps(double rad) { return std::clamp(static_cast<int>(rad), 16, 160); }

std::vector<SDL_FPoint> circleOutline(double cx, double cy, double rad, int seg) {
  std::vector<SDL_FPoint> pts;
  if (rad < 0) return pts;
  for (int i = 0; i < seg; ++i) {
    double a = 2 * M_PI * i / seg;
    pts.push_back({static_cast<float>(cx + rad * std::cos(a)), static_cast<float>(cy + rad * std::sin(a))});
  }
  return pts;
}

// A picture file is decoded only when it is a regular file of a size worth drawing: a huge
// one would cost its whole decoded size in memory before the first frame.
bool pictureFits(const std::filesystem::path& file, std::string& why) {
  auto size = platform::pictureSize(file, &why);
  if (!size) {
    // Neither PNG nor JPEG: SDL_image may still know it, so long as it is a file at all.
    return platform::readFileStart(file, 1).ok();
  }
  if (size->w > Painter::kMaxPicturePixels || size->h > Painter::kMaxPicturePixels ||
      static_cast<int64_t>(size->w) * size->h > Painter::kMaxPictureArea) {
    why = std::to_string(size->w) + "x" + std::to_string(size->h) + " pixels is larger than " +
          std::to_string(Painter::kMaxPicturePixels) + " on a side or " +
          std::to_string(Painter::kMaxPictureArea / 1000000) + " million pixels";
    return false;
  }
  return true;
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, Fonts& fonts) : r_(renderer), fonts_(fonts) {
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
  for (auto& [k, t] : images_) SDL_DestroyTexture(t.tex);
}

void Painter::setColor(const rt::Color& c, double alpha) {
  SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, mulAlpha(c.a, alpha));
}

void Painter::fillPolygon(const std::vector<SDL_FPoint>& pts, const rt::Color& c, double alpha) {
  if (pts.size() < 3) return;
  SDL_Color col{c.r, c.g, c.b, mulAlpha(c.a, alpha)};
  if (col.a == 0) return;
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  float cx = 0, cy = 0;
  for (auto& p : pts) cx += p.x, cy += p.y;
  cx /= pts.size();
  cy /= pts.size();
  v.push_back({{cx, cy}, col, {0, 0}});
  for (auto& p : pts) v.push_back({p, col, {0, 0}});
  int n = static_cast<int>(pts.size());
  for (int i = 0; i < n; ++i) {
    idx.push_back(0);
    idx.push_back(1 + i);
    idx.push_back(1 + (i + 1) % n);
  }
  SDL_RenderGeometry(r_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void Painter::strokeRing(const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner,
                         const rt::Color& c, double alpha) {
  if (outer.size() < 3 || outer.size() != inner.size()) {
    fillPolygon(outer, c, alpha);
    return;
  }
  SDL_Color col{c.r, c.g, c.b, mulAlpha(c.a, alpha)};
  if (col.a == 0) return;
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  int n = static_cast<int>(outer.size());
  for (int i = 0; i < n; ++i) {
    v.push_back({outer[i], col, {0, 0}});
    v.push_back({inner[i], col, {0, 0}});
  }
  for (int i = 0; i < n; ++i) {
    int a = 2 * i, b = 2 * i + 1, c2 = 2 * ((i + 1) % n), d = 2 * ((i + 1) % n) + 1;
    idx.insert(idx.end(), {a, b, c2, b, d, c2});
  }
  SDL_RenderGeometry(r_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void Painter::drawShape(const rt::DrawCmd& c, const ShowAll& v) {
  SDL_FRect fr = toPixelsF(c.r, v);
  double sw = c.strokeWidth * v.scale;
  bool stroke = sw > 0 && c.stroke.a > 0;
  if (c.op == rt::DrawCmd::Op::Rect) {
    if (c.fill.a > 0) {
      setColor(c.fill, c.alpha);
      SDL_RenderFillRectF(r_, &fr);
    }
    if (stroke)
      strokeRing(roundRectOutline(fr, 0, sw / 2), roundRectOutline(fr, 0, -sw / 2), c.stroke, c.alpha);
    return;
  }
  if (c.op == rt::DrawCmd::Op::RoundRect) {
    double rad = c.radius * v.scale;
    if (c.fill.a > 0) fillPolygon(roundRectOutline(fr, rad, 0), c.fill, c.alpha);
    if (stroke)
      strokeRing(roundRectOutline(fr, rad, sw / 2), roundRectOutline(fr, rad, -sw / 2), c.stroke, c.alpha);
    return;
  }
  // A circle: centred in its bounding box.
  double cx = fr.x + fr.w / 2.0, cy = fr.y + fr.h / 2.0;
  double rad = std::min(fr.w, fr.h) / 2.0;
  const int seg = circleSteps(rad + sw / 2);
  if (c.fill.a > 0 && rad > 0) fillPolygon(circleOutline(cx, cy, rad, circleSteps(rad)), c.fill, c.alpha);
  if (stroke)
    strokeRing(circleOutline(cx, cy, rad + sw / 2, seg), circleOutline(cx, cy, std::max(0.0, rad - sw / 2), seg),
               c.stroke, c.alpha);
}

Painter::Tex* Painter::textTexture(const rt::DrawCmd& c, int px, int wrapPx) {
  std::string key;
  key.reserve(c.text.size() + 48);
  key += c.text;
  char tail[96];
  std::snprintf(tail, sizeof tail, "\x1f%d|%d|%d|%d|%02x%02x%02x|%d", static_cast<int>(c.font), px, c.bold ? 1 : 0,
                static_cast<int>(c.align), c.fill.r, c.fill.g, c.fill.b, wrapPx);
  key += tail;
  if (Tex* t = lookup(texts_, key)) return t;
  TTF_Font* f = fonts_.get(c.font, px, c.bold);
  if (!f) return nullptr;
  TTF_SetFontWrappedAlign(f, c.align == rt::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                             : c.align == rt::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Color col{c.fill.r, c.fill.g, c.fill.b, 255};
  ++textRenders_;
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, c.text.c_str(), col, static_cast<Uint32>(std::max(0, wrapPx)));
  Tex t;
  if (s) {
    t.tex = SDL_CreateTextureFromSurface(r_, s);
    t.w = s->w;
    t.h = s->h;
    SDL_FreeSurface(s);
    if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  }
  // A text that gave no picture is kept too (as nothing), so it is not tried again every frame.
  return insert(texts_, std::move(key), t);
}

void Painter::drawText(const rt::DrawCmd& c, const ShowAll& v) {
  SDL_FRect box = toPixelsF(c.r, v);
  int px = static_cast<int>(std::lround(c.size * v.scale));
  double textW = 0;
  double textH = px * 1.2;
  Tex* t = nullptr;
  if (!c.text.empty() && px > 0) {
    t = textTexture(c, px, static_cast<int>(std::floor(box.w)));
    if (t && t->tex) {
      textW = t->w;
      textH = t->h;
      double x = c.align == rt::Align::Center  ? box.x + (box.w - t->w) / 2.0
                 : c.align == rt::Align::Right ? box.x + box.w - t->w
                                               : box.x;
      double y = box.y + (box.h - t->h) / 2.0;
      SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(t->w), static_cast<float>(t->h)};
      SDL_SetTextureAlphaMod(t->tex, mulAlpha(c.fill.a, c.alpha));
      SDL_RenderCopyF(r_, t->tex, nullptr, &dst);
    }
  }
  if (c.caret) {
    // A wrapped render is as wide as its wrap width, so the caret goes by the line's own width.
    textW = 0;
    if (TTF_Font* f = c.text.empty() || px <= 0 ? nullptr : fonts_.get(c.font, px, c.bold)) {
      int w = 0, h = 0;
      if (TTF_SizeUTF8(f, c.text.c_str(), &w, &h) == 0) textW = std::min<double>(w, box.w);
    }
    double right = c.align == rt::Align::Center  ? box.x + (box.w + textW) / 2.0
                   : c.align == rt::Align::Right ? box.x + box.w
                                                 : box.x + textW;
    double h = std::min<double>(textH, box.h);
    SDL_FRect caret{static_cast<float>(right + 1), static_cast<float>(box.y + (box.h - h) / 2.0),
                    static_cast<float>(std::max(1.0, 2 * v.scale)), static_cast<float>(h)};
    setColor(c.fill, c.alpha);
    SDL_RenderFillRectF(r_, &caret);
  }
}

Painter::Tex* Painter::imageTexture(const rt::DrawCmd& c) {
  std::string key;
  if (c.image) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "m:%p", static_cast<const void*>(c.image.get()));
    key = buf;
  } else if (!c.file.empty()) {
    key = "f:" + c.file;
  } else {
    return nullptr;
  }
  if (Tex* t = lookup(images_, key)) return t;
  if (missingImages_.count(key)) return nullptr;
  SDL_Surface* s = nullptr;
  bool own = true;
  if (c.image) {
    s = surfaceFromImage(*c.image);
    own = true;
  } else {
    // A path as given (the app may name any file), else a file of the pack.
    std::filesystem::path p(c.file);
    std::error_code ec;
    if (p.is_relative() && !std::filesystem::exists(p, ec)) p = std::filesystem::path(fonts_.assets().baseDir) / p;
    std::string why;
    if (pictureFits(p, why)) {
      // Read as every file the app is given (a regular file, bounded), decoded from memory.
      platform::FileText got = platform::readSmallFile(p, platform::MAX_PICTURE_BYTES);
      if (got.ok()) {
        s = IMG_Load_RW(SDL_RWFromConstMem(got.text.data(), static_cast<int>(got.text.size())), 1);
        if (!s) why = IMG_GetError();
      } else {
        why = got.why;
      }
    }
    if (!s) std::fprintf(stderr, "dravilo: cannot load the picture %s: %s\n", p.string().c_str(), why.c_str());
  }
  if (!s) {
    missingImages_[key] = true;
    return nullptr;
  }
  Tex t;
  t.tex = SDL_CreateTextureFromSurface(r_, s);
  t.w = s->w;
  t.h = s->h;
  t.keep = c.image;
  if (own) SDL_FreeSurface(s);
  if (!t.tex) return nullptr;
  SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
  return insert(images_, std::move(key), t);
}

void Painter::drawImage(const rt::DrawCmd& c, const ShowAll& v) {
  Tex* t = imageTexture(c);
  if (!t || !t->tex) return;
  SDL_FRect dst = toPixelsF(c.r, v);
  if (c.r.w <= 0 || c.r.h <= 0) {
    // A bitmap of no given size shows at its own size.
    dst.w = static_cast<float>(t->w * v.scale);
    dst.h = static_cast<float>(t->h * v.scale);
  }
  SDL_SetTextureAlphaMod(t->tex, mulAlpha(255, c.alpha));
  SDL_RenderCopyF(r_, t->tex, nullptr, &dst);
}

void Painter::applyClip() {
  const SDL_Rect& top = clips_.back();
  SDL_RenderSetClipRect(r_, &top);
}

void Painter::paint(const rt::DrawList& list, const ShowAll& v, const rt::Color& stageColor, const rt::Color& band) {
  ++frame_;
  uint64_t rendersBefore = textRenders_;
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawColor(r_, band.r, band.g, band.b, 255);
  SDL_RenderClear(r_);
  SDL_Rect stage = v.stageRect();
  SDL_SetRenderDrawColor(r_, stageColor.r, stageColor.g, stageColor.b, 255);
  SDL_RenderFillRect(r_, &stage);
  clips_.assign(1, stage);
  applyClip();
  for (const auto& c : list) {
    switch (c.op) {
      case rt::DrawCmd::Op::PushClip: {
        SDL_Rect r = toPixels(c.r, v), out{0, 0, 0, 0};
        if (!SDL_IntersectRect(&clips_.back(), &r, &out)) out = SDL_Rect{0, 0, 0, 0};
        clips_.push_back(out);
        applyClip();
        continue;
      }
      case rt::DrawCmd::Op::PopClip:
        if (clips_.size() > 1) clips_.pop_back();
        applyClip();
        continue;
      default:
        break;
    }
    // Inside an empty mask nothing shows.
    if (clips_.back().w <= 0 || clips_.back().h <= 0) continue;
    switch (c.op) {
      case rt::DrawCmd::Op::Rect:
      case rt::DrawCmd::Op::RoundRect:
      case rt::DrawCmd::Op::Circle: drawShape(c, v); break;
      case rt::DrawCmd::Op::Text: drawText(c, v); break;
      case rt::DrawCmd::Op::Image: drawImage(c, v); break;
      default: break;
    }
  }
  SDL_RenderSetClipRect(r_, nullptr);
  lastPaintRenders_ = textRenders_ - rendersBefore;
  evict();
}

Painter::Tex* Painter::lookup(TexMap& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return nullptr;
  Tex& t = it->second;
  t.lastUsed = frame_;
  uses_.splice(uses_.begin(), uses_, t.use);
  return &t;
}

Painter::Tex* Painter::insert(TexMap& map, std::string key, const Tex& t) {
  auto [it, added] = map.emplace(std::move(key), t);
  Tex& in = it->second;
  if (!added) {
    // Callers look up first, so this is not expected; the new texture must not leak.
    SDL_DestroyTexture(t.tex);
    return lookup(map, it->first);
  }
  in.lastUsed = frame_;
  in.use = uses_.insert(uses_.begin(), Use{&map, &it->first});
  bytes_ += in.bytes();
  return &in;
}

void Painter::setBudgetBytes(size_t bytes) {
  budget_ = bytes;
  evict();
}

void Painter::evict() {
  // After a frame: the least recently drawn go first, until the cache is within its budget or
  // holds only what this frame drew. Making room only between frames keeps a frame from
  // evicting what it is about to draw again, even when its own set is over the budget.
  while (bytes_ > budget_ && !uses_.empty()) {
    Use u = uses_.back();
    auto it = u.map->find(*u.key);
    if (it->second.lastUsed == frame_) break;
    bytes_ -= it->second.bytes();
    freedSinceTrim_ += it->second.bytes();
    SDL_DestroyTexture(it->second.tex);
    uses_.pop_back();
    u.map->erase(it);
  }
#ifdef __GLIBC__
  // Texture pixels of a software GL driver live on the heap, in blocks too small to be given
  // back one by one; once a page's worth has gone, the free pages go back to the system, or
  // the heap keeps what every page turn leaves behind (about half a millisecond, on a page turn).
  if (freedSinceTrim_ >= kTrimAfterBytes) {
    malloc_trim(0);
    freedSinceTrim_ = 0;
  }
#endif
}

SDL_Surface* surfaceFromImage(const platform::Image& img) {
  if (img.width <= 0 || img.height <= 0 || img.rgba.size() < static_cast<size_t>(img.width) * img.height * 4)
    return nullptr;
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.rgba.data()), img.width, img.height, 32,
                                            img.width * 4, SDL_PIXELFORMAT_RGBA32);
}

std::shared_ptr<platform::Image> imageFromPixels(const void* rgba, int w, int h, int pitch) {
  auto img = std::make_shared<platform::Image>();
  img->width = w;
  img->height = h;
  img->rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(img->rgba.data() + static_cast<size_t>(y) * w * 4, static_cast<const uint8_t*>(rgba) + y * pitch,
                static_cast<size_t>(w) * 4);
  return img;
}

}  // namespace sdl
