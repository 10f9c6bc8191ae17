// The SDL painter drawn into an offscreen picture: no window needed.
#include <gtest/gtest.h>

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

}  // namespace
