#pragma once
#include <string>

namespace rt {

// Appends code point `c` to `out` as UTF-8 (one to four bytes).
void appendUtf8(char32_t c, std::string& out);

}  // namespace rt
