#pragma once
#include <string>

#include "runtime/display_object.h"

namespace rt {

enum class FontRole { Latin, Arabic, Hindi };
enum class Align { Left, Center, Right };

FontRole fontRoleFromName(const std::string& s);
const char* fontRoleName(FontRole f);

class TextField : public DisplayObject {
 public:
  const char* kindName() const override { return "text"; }

  std::string text;
  FontRole font = FontRole::Latin;
  double size = 32;
  Color color{0, 0, 0, 255};
  Align align = Align::Left;
  bool bold = false;
  double boxW = 100, boxH = 40;
  bool editable = false;
  int maxChars = 0;  // 0: no limit

  // Restriction to a character set, written as ranges and single characters ("0-9", "a-zA-Z").
  // Empty allows every character.
  void setRestrict(const std::string& r) { restrict_ = r; }
  const std::string& restrict() const { return restrict_; }
  bool accepts(char32_t c) const;
  // Typed text: characters outside the restriction are dropped, and nothing goes past maxChars.
  void insertText(const std::string& utf8);
  void backspace();

  Rect contentBounds() const override { return {0, 0, boxW, boxH}; }
  bool hitContent(Point p) const override { return Rect{0, 0, boxW, boxH}.contains(p); }

 protected:
  void drawSelf(DrawContext& ctx, const Transform& t, double a) const override;
  // A text field takes the pointer itself.
  Hit hitSelf(Point stagePt) override;

 private:
  std::string restrict_;
};

}  // namespace rt
