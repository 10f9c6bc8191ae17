#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/image.h"
#include "runtime/geometry.h"
#include "runtime/text_field.h"

namespace rt {

class Stage;

// What the stage looks like, as a flat list of draw calls in stage units, bottom first.
// Renderers draw it; tests compare it.
struct DrawCmd {
  enum class Op { Rect, RoundRect, Circle, Text, Image, PushClip, PopClip };
  Op op = Op::Rect;
  Rect r;               // stage rectangle (circle: its bounding box)
  double radius = 0;    // corner radius / circle radius, in stage units
  Color fill{0, 0, 0, 0}, stroke{0, 0, 0, 0};
  double strokeWidth = 0;
  double alpha = 1;     // product of the alphas down the tree
  // text
  std::string text;
  FontRole font = FontRole::Latin;
  double size = 0;      // in stage units
  Align align = Align::Left;
  bool bold = false;
  bool caret = false;   // an editable field with focus
  // image
  std::string file;
  std::shared_ptr<const Image> image;
  bool operator==(const DrawCmd& o) const;
};
using DrawList = std::vector<DrawCmd>;

// Where the display objects add their draw calls.
struct DrawContext {
  DrawList& out;
  const void* focus = nullptr;  // the text field with focus, if any
};

// `focus` is the text field with focus, if any.
DrawList buildDrawList(const Stage& stage, const void* focus = nullptr);

// The draw list as text, one call a line ("rect 0 0 100 50 fill=#ff0000ff alpha=0.5", "clip 0 0
// 50 100", "unclip"): what tests compare and what a reader can diff.
std::string drawListText(const DrawList& list);

// Draws a draw list into a picture; the real backend has one, tests may have none.
class StageRenderer {
 public:
  virtual ~StageRenderer() = default;
  virtual std::shared_ptr<Image> render(const DrawList& list, double stageW, double stageH,
                                                  const Color& background, int w, int h) = 0;
  virtual bool writePng(const Image& img, const std::string& path) = 0;
};

// Measures text as the renderer would draw it.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual double width(const std::string& text, FontRole font, double size, bool bold) = 0;
};

}  // namespace rt
