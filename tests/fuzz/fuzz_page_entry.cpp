// The go-to-page entry: the input is what the learner types into txtPage ("\n" ends one burst
// of typing, "\b" is a backspace). The field keeps digits only and never more than its cap, and
// the page read from any entry is the one a plain decimal reading gives, or none.
//
// The input is also read as an entry as it stands (any bytes), and, split at its first NUL,
// as a character restriction of the field's own form followed by typed text.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "book/page_dialog.h"
#include "runtime/text_field.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "page entry: %s: [%s]\n", what, detail.substr(0, 200).c_str());
  std::abort();
}

// The page an entry names, read the long way: digits only, leading zeros dropped, compared with
// the page count digit by digit so that no length overflows.
std::optional<int> reference(const std::string& entry, int pageCount) {
  for (char c : entry)
    if (c < '0' || c > '9') return std::nullopt;
  const std::string digits = entry.substr(std::min(entry.find_first_not_of('0'), entry.size()));
  if (digits.empty() || pageCount < 1) return std::nullopt;
  const std::string max = std::to_string(pageCount);
  if (digits.size() > max.size() || (digits.size() == max.size() && digits > max)) return std::nullopt;
  return std::stoi(digits);
}

const int kPageCounts[] = {INT_MIN, 0, 1, 9, 10, 68, 99, 100, INT_MAX};

void checkParse(const std::string& entry) {
  for (int count : kPageCounts) {
    const auto got = PageDialog::pageOfEntry(entry, count);
    if (got != reference(entry, count)) fail(("reads another page with page count " + std::to_string(count)).c_str(), entry);
    if (got && (*got < 1 || *got > count)) fail("page out of range", entry);
  }
}

size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Typing into the dialog's field: restricted to 0-9 with a cap of `cap` characters.
void checkTyping(const std::string& typed, int cap) {
  rt::TextField f;
  f.editable = true;
  f.setRestrict("0-9");
  f.maxChars = cap;
  std::string want;  // the field as a plain digit string would have it
  std::string burst;
  auto flush = [&] {
    f.insertText(burst);
    for (char c : burst)
      if (c >= '0' && c <= '9' && (cap <= 0 || want.size() < static_cast<size_t>(cap))) want += c;
    burst.clear();
  };
  for (char c : typed) {
    if (c == '\n') {
      flush();
    } else if (c == '\b') {
      flush();
      f.backspace();
      if (!want.empty()) want.pop_back();
    } else {
      burst += c;
    }
  }
  flush();
  if (f.text != want) fail(("typed text kept otherwise, cap " + std::to_string(cap)).c_str(), typed);
  checkParse(f.text);
}

// Any restriction: what the field keeps is all accepted (typing it again keeps all of it), and
// within the cap.
void checkRestriction(const std::string& restriction, const std::string& typed) {
  for (int cap : {0, 1, 3}) {
    rt::TextField f;
    f.setRestrict(restriction);
    f.maxChars = cap;
    f.insertText(typed);
    if (cap > 0 && characters(f.text) > static_cast<size_t>(cap)) fail("past the cap", f.text);
    rt::TextField again;
    again.setRestrict(restriction);
    again.insertText(f.text);
    if (again.text != f.text) fail("kept a character the restriction refuses", f.text);
    while (!f.text.empty()) {
      const size_t before = f.text.size();
      f.backspace();
      if (f.text.size() >= before) fail("backspace removed nothing", f.text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  checkParse(input);
  for (int cap : {0, 2, 3, 10}) checkTyping(input, cap);  // the dialog's field holds 2
  if (auto nul = input.find('\0'); nul != std::string::npos)
    checkRestriction(input.substr(0, nul), input.substr(nul + 1));
  return 0;
}
