#include "ui/text_width.h"

#include <cstdint>

#include "runtime/player.h"

namespace ui {

namespace {

// Characters drawn on or around their neighbour: combining marks of Latin, Arabic and
// Devanagari, the joiners and the variation selectors.
bool nonSpacing(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F) ||
         (c >= 0x0951 && c <= 0x0957) || (c >= 0x0962 && c <= 0x0963) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0xFE00 && c <= 0xFE0F);
}

int spacingChars(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    char32_t c = len == 1 ? b : b & (0x3F >> (len - 1));
    for (int k = 1; k < len && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += static_cast<size_t>(len);
    if (!nonSpacing(c)) ++n;
  }
  return n;
}

}  // namespace

double textWidth(const rt::TextField& field, rt::TextMetrics* metrics) {
  if (metrics) return metrics->width(field.text, field.font, field.size, field.bold);
  // An average glyph is a little over half the font size wide in these faces.
  return spacingChars(field.text) * field.size * 0.55;
}

}  // namespace ui
