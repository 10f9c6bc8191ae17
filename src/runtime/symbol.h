#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/geometry.h"
#include "runtime/text_field.h"

namespace rt {

// A change of a placed child's properties when the parent's playhead enters frame `frame`.
struct PlacementKey {
  int frame = 1;
  std::optional<double> x, y, sx, sy, alpha;
  std::optional<bool> visible;
};

struct ShapeSpec {
  std::string type = "rect";
  double w = 0, h = 0, r = 0, strokeWidth = 0;
  Color fill{0, 0, 0, 0}, stroke{0, 0, 0, 0};
};

struct TextSpec {
  std::string text;
  FontRole font = FontRole::Latin;
  double size = 32, w = 100, h = 40;
  Color color{0, 0, 0, 255};
  Align align = Align::Left;
  bool editable = false, bold = false;
  std::string restrict;
  int maxChars = 0;
};

struct BitmapSpec {
  std::string file;
  double w = 0, h = 0;
};

// One child on a span of the parent's frames.
struct Placement {
  enum class Type { Symbol, Shape, Text, Bitmap };
  Type type = Type::Symbol;
  std::string name;
  std::string symbol;
  ShapeSpec shape;
  TextSpec text;
  BitmapSpec bitmap;
  int from = 1, to = 1;
  double x = 0, y = 0, sx = 1, sy = 1, alpha = 1;
  bool visible = true, mouse = true;
  std::string mask;
  std::vector<PlacementKey> keys;
  bool spans(int frame) const { return frame >= from && frame <= to; }
};

class Library;

struct Symbol {
  std::string name;
  // The library that holds the symbol (set when it is added; null for a symbol of its own).
  const Library* library = nullptr;
  bool button = false;
  int frames = 1;
  std::vector<std::pair<int, std::string>> labels;  // sorted by frame
  std::map<std::string, int> labelFrames;
  std::string stream;                      // sound laid along the timeline, "" for none
  std::map<int, std::string> actions;      // frame -> named step
  std::vector<Placement> placements;       // in display order

  int frameOf(const std::string& label) const {
    auto it = labelFrames.find(label);
    return it == labelFrames.end() ? 0 : it->second;
  }
  // The last label at or before `frame` ("" when none).
  std::string labelAtOrBefore(int frame) const;
  std::string labelOn(int frame) const;
  void addLabel(const std::string& label, int frame);
};

}  // namespace rt
