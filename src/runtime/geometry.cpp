/*
 * Converts colours between text and four bytes.
 */
#include "runtime/geometry.h"

#include <cstdio>

namespace rt {

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Color Color::parse(const std::string& s) {
  // Length is checked first, so the loop below can read its digit pairs without running past the
  // end.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return {0, 0, 0, 255};
  uint8_t v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return {0, 0, 0, 255};
    // "#ff0080" fills v with 255, 0, 128 and leaves the preset alpha of 255.
    v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return {v[0], v[1], v[2], v[3]};
}

std::string Color::hex() const {
  char buf[16];
  if (a == 255)
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
  else
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", r, g, b, a);
  return buf;
}

}  // namespace rt
