/*
 * Holds text as UTF-8 but edits it by code point, and hands the renderer a draw command for it.
 * Typed text and the restriction both pass through decode, so accepts compares code points
 * whatever their byte length. insertText filters and counts one character at a time, while
 * backspace works on the bytes directly.
 */
#include "runtime/text_field.h"

#include <vector>

#include "runtime/draw.h"
#include "runtime/utf8.h"

namespace rt {

FontRole fontRoleFromName(const std::string& s) {
  if (s == "arabic") return FontRole::Arabic;
  if (s == "hindi") return FontRole::Hindi;
  return FontRole::Latin;
}

const char* fontRoleName(FontRole f) {
  switch (f) {
    case FontRole::Arabic: return "arabic";
    case FontRole::Hindi: return "hindi";
    default: return "latin";
  }
}

namespace {
// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<char32_t> decode(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload and each further byte adds six bits: E0 A4 85 gives
    // 0, 0x24, then 0x905.
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // An overlong form (C0 B7 for "7"), a surrogate or a value past U+10FFFF is malformed too:
    // read as the character it spells, it would slip past a restriction such as "0-9".
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
    out.push_back(ok ? cp : 0xFFFD);
    // After a malformed sequence only one byte is skipped, so C3 41 yields U+FFFD and then "A".
    i += ok ? n : 1;
  }
  return out;
}

}  // namespace

bool TextField::accepts(char32_t c) const {
  if (restrict_.empty()) return true;
  auto r = decode(restrict_);
  for (size_t i = 0; i < r.size(); ++i) {
    // A hyphen between two characters makes a range; at the end of the restriction it stands for
    // itself.
    if (i + 2 < r.size() && r[i + 1] == U'-') {
      if (c >= r[i] && c <= r[i + 2]) return true;
      i += 2;
    } else if (r[i] == c) {
      return true;
    }
  }
  return false;
}

void TextField::insertText(const std::string& utf8) {
  auto have = decode(text).size();
  for (char32_t c : decode(utf8)) {
    // The limit counts code points, not bytes, and characters the restriction drops do not use it
    // up.
    if (maxChars > 0 && have >= static_cast<size_t>(maxChars)) break;
    if (!accepts(c)) continue;
    appendUtf8(c, text);
    ++have;
  }
}

void TextField::backspace() {
  if (text.empty()) return;
  // Steps back over continuation bytes to the lead byte, so one code point goes; a combining mark
  // goes without its base letter.
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) >> 6) == 2) --i;
  text.erase(i);
}

void TextField::drawSelf(DrawContext& ctx, const Transform& t, double a) const {
  DrawCmd c;
  c.op = DrawCmd::Op::Text;
  c.r = t.apply(contentBounds());
  c.text = text;
  c.font = font;
  // Only the vertical scale affects the letter size; abs keeps it from going negative when the
  // field is flipped.
  c.size = size * std::abs(t.sy);
  c.fill = color;
  c.align = align;
  c.bold = bold;
  c.alpha = a;
  c.caret = ctx.focus == static_cast<const void*>(this);
  ctx.out.push_back(c);
}

Hit TextField::hitSelf(Point stagePt) {
  if (!mouseEnabled || !hitContent(globalToLocal(stagePt))) return {};
  return {true, this};
}

}  // namespace rt
