// The other-apps list reader: any bytes as the content of self_advert/app_list.xml give a list
// in which every entry can be shown and opened safely, and every entry left out is told in one
// log line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/app_list.h"
#include "ui/url.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "app list: %s: [%s]\n", what, detail.c_str());
  std::abort();
}

bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// What the browser is given: http or https, a host, and nothing that may not stand in an
// address as it is.
void checkUrl(const std::string& url) {
  std::string rest;
  if (url.rfind("http://", 0) == 0)
    rest = url.substr(7);
  else if (url.rfind("https://", 0) == 0)
    rest = url.substr(8);
  else
    fail("address is not http or https", url);
  const std::string host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty()) fail("address without a host", url);
  if (host.find('@') != std::string::npos) fail("address with a user part", url);
  static const char* plain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&()*+,;=";
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '%') {
      if (i + 2 >= url.size() || !hex(url[i + 1]) || !hex(url[i + 2])) fail("a lone % in the address", url);
    } else if (c == '\0' || !std::strchr(plain, c)) {
      fail("a byte left unencoded in the address", url);
    }
  }
  // Already in the browser's form: reading it again changes nothing.
  auto again = ui::externalAddress(url);
  if (!again || *again != url) fail("address not stable when read again", url);
}

void checkLogo(const std::string& logo) {
  if (logo.empty()) fail("empty logo path", logo);
  if (logo.find('\0') != std::string::npos || logo.find('\\') != std::string::npos) fail("odd logo path", logo);
  if (logo[0] == '/') fail("absolute logo path", logo);
  // No ".." part, wherever it stands.
  for (size_t a = 0; a <= logo.size();) {
    size_t b = logo.find('/', a);
    if (b == std::string::npos) b = logo.size();
    if (logo.compare(a, b - a, "..") == 0) fail("logo path climbs out of the pack", logo);
    a = b + 1;
  }
  auto path = ui::packPath("/pack", logo);
  if (!path || path->rfind("/pack/", 0) != 0) fail("logo resolved outside the pack", path.value_or("(none)"));
}

bool sameEntries(const ui::AppList& a, const ui::AppList& b) {
  if (a.entries.size() != b.entries.size()) return false;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const auto &x = a.entries[i], &y = b.entries[i];
    if (x.title != y.title || x.type != y.type || x.logo != y.logo || x.url != y.url) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ui::AppList list = ui::readAppList(text);
  for (const auto& e : list.entries) {
    checkUrl(e.url);
    checkLogo(e.logo);
  }
  for (const auto& line : list.skipped) {
    if (line.empty()) fail("empty log line", line);
    for (unsigned char c : line)
      if (c < 0x20 || c == 0x7F) fail("a control character in a log line (it breaks or garbles the line)", line);
  }
  // The byte-order mark is optional: a list without one reads as the same list with one.
  static const std::string bom = "\xEF\xBB\xBF";
  if (text.rfind(bom, 0) != 0) {
    if (!sameEntries(list, ui::readAppList(bom + text))) fail("a byte-order mark changes the entries", text);
  }
  return 0;
}
