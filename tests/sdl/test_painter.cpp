// The SDL painter drawn into an offscreen picture: no window needed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sdl/offscreen.h"

namespace {

struct Px {
  int r, g, b;
};

Px at(const platform::Image& img, int x, int y) {
  const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

bool near(Px a, rt::Color c) { return std::abs(a.r - c.r) < 8 && std::abs(a.g - c.g) < 8 && std::abs(a.b - c.b) < 8; }

// A bordered shape keeps its fill inside the border, whatever its radius and border width
// (the two edges of a border once had different point counts and the whole shape took the
// border's colour).
TEST(Painter, BorderedShapesKeepTheirFill) {
  sdl::Fonts fonts(sdl::Assets{});
  sdl::OffscreenRenderer out(fonts);
  const rt::Color fill{255, 255, 255, 255}, gold{200, 150, 40, 255}, back{20, 80, 70, 255};
  struct Case {
    rt::DrawCmd::Op op;
    double radius, border;
  } cases[] = {
      {rt::DrawCmd::Op::RoundRect, 20, 4}, {rt::DrawCmd::Op::RoundRect, 13, 3}, {rt::DrawCmd::Op::RoundRect, 47, 6},
      {rt::DrawCmd::Op::RoundRect, 3, 8},  {rt::DrawCmd::Op::Rect, 0, 4},       {rt::DrawCmd::Op::Circle, 0, 5},
      {rt::DrawCmd::Op::Circle, 0, 30},
  };
  for (const Case& k : cases) {
    rt::DrawCmd c;
    c.op = k.op;
    c.r = {100, 100, 300, 200};
    c.radius = k.radius;
    c.fill = fill;
    c.stroke = gold;
    c.strokeWidth = k.border;
    auto img = out.render({c}, 750, 1334, back, 750, 1334);
    ASSERT_TRUE(img);
    SCOPED_TRACE("op " + std::to_string(static_cast<int>(k.op)) + " radius " + std::to_string(k.radius) +
                 " border " + std::to_string(k.border));
    EXPECT_TRUE(near(at(*img, 250, 200), fill)) << "the middle shows the fill";
    EXPECT_TRUE(near(at(*img, 250, 100), gold)) << "the top edge shows the border";
    EXPECT_TRUE(near(at(*img, 50, 50), back)) << "outside is the background";
  }
}

// One line of white text in a 300 × 40 box at row `row` (stage and pixels are one to one).
rt::DrawCmd line(const std::string& text, int row = 0) {
  rt::DrawCmd c;
  c.op = rt::DrawCmd::Op::Text;
  c.r = {20, 20.0 + 60 * row, 300, 40};
  c.text = text;
  c.size = 24;
  c.fill = {255, 255, 255, 255};
  return c;
}

// Whether anything of the text colour shows in a row's box.
bool inked(const platform::Image& img, int row) {
  for (int y = 20 + 60 * row; y < 60 + 60 * row; ++y)
    for (int x = 20; x < 320; ++x)
      if (at(img, x, y).r > 128) return true;
  return false;
}

struct CacheFixture {
  sdl::Fonts fonts{sdl::Assets{}};
  sdl::OffscreenRenderer out{fonts};
  const rt::Color back{20, 80, 70, 255};

  std::shared_ptr<platform::Image> draw(const rt::DrawList& list) {
    return out.render(list, 750, 1334, back, 750, 1334);
  }
  // Draws one frame and gives the texts it had to render.
  uint64_t renders(const rt::DrawList& list) {
    draw(list);
    return out.painter()->lastPaintTextRenders();
  }
  sdl::Painter& painter() { return *out.painter(); }
  // The bytes of one line's texture (the digits are all one width, so every "line NN" is alike).
  size_t lineBytes() {
    draw({line("line 00")});
    size_t one = painter().cachedBytes();
    draw({line("line 00"), line("line 99", 1)});
    EXPECT_EQ(painter().cachedBytes(), 2 * one) << "lines of the same length make textures of the same size";
    return one;
  }
};

std::string nth(int i) { return "line " + std::string(i < 10 ? "0" : "") + std::to_string(i); }

// Past its budget the cache lets the least recently drawn textures go, texts and pictures
// alike, and stays within the budget however many distinct texts are drawn.
TEST(Painter, TextureCacheStaysWithinItsBudgetDroppingTheLeastRecentlyDrawn) {
  CacheFixture f;
  const size_t one = f.lineBytes();
  ASSERT_GT(one, 0u);
  f.painter().setBudgetBytes(3 * one);
  EXPECT_EQ(f.painter().cachedBytes(), 2 * one) << "a budget above what is held drops nothing";

  // A trace of frames, one text each: the texts it had to render.
  struct Step {
    const char* text;
    uint64_t renders;
  } script[] = {
      {"line 01", 1}, {"line 02", 1}, {"line 03", 1},  // the older lines 00 and 99 make room
      {"line 01", 0},                                  // still held, and now the most recent
      {"line 04", 1},                                  // line 02, the least recently drawn, goes
      {"line 01", 0}, {"line 03", 0}, {"line 04", 0}, {"line 02", 1},
  };
  for (const Step& s : script) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(f.renders({line(s.text)}), s.renders);
    EXPECT_LE(f.painter().cachedBytes(), 3 * one);
  }

  // A hundred distinct texts, two a frame, with a picture now and then.
  auto picture = std::make_shared<platform::Image>();
  picture->width = picture->height = 40;
  picture->rgba.assign(40 * 40 * 4, 255);
  size_t most = 0;
  for (int i = 0; i < 100; i += 2) {
    rt::DrawList list{line(nth(i)), line(nth(i + 1), 1)};
    if (i % 20 == 0) {
      rt::DrawCmd pic;
      pic.op = rt::DrawCmd::Op::Image;
      pic.r = {400, 20, 40, 40};
      pic.image = picture;
      list.push_back(pic);
    }
    f.draw(list);
    most = std::max(most, f.painter().cachedBytes());
  }
  EXPECT_LE(most, 3 * one);
  EXPECT_GE(f.painter().cachedBytes(), 2 * one) << "the last frame's texts stay";
  EXPECT_EQ(f.painter().cachedImages(), 0u) << "the picture was last drawn long ago";
  EXPECT_EQ(picture.use_count(), 1) << "a dropped picture lets go of its pixels";
}

// A frame that alone needs more than the budget still draws every text, and the cache then
// holds that frame's set: drawing it again renders nothing.
TEST(Painter, FrameOverTheBudgetDrawsAllItsTexts) {
  CacheFixture f;
  const size_t one = f.lineBytes();
  f.painter().setBudgetBytes(one / 2);
  rt::DrawList page;
  for (int i = 0; i < 12; ++i) page.push_back(line(nth(10 + i), i));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    auto img = f.draw(page);
    ASSERT_TRUE(img);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(inked(*img, i)) << "text " << i;
    EXPECT_EQ(f.painter().lastPaintTextRenders(), pass == 0 ? 12u : 0u);
    EXPECT_EQ(f.painter().cachedBytes(), 12 * one);
  }
  // The next page's set replaces it.
  EXPECT_EQ(f.renders({line("line 50"), line("line 51", 1)}), 2u);
  EXPECT_EQ(f.painter().cachedBytes(), 2 * one);
}

}  // namespace
