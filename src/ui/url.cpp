/*
 * Builds the addresses the app opens and checks those read from outside. Field lists are encoded
 * by withQuery and joined to the base by withRawQuery, which is also called directly for queries
 * already encoded. externalAddress works alone: it trims, checks scheme and host, then rebuilds
 * the address byte by byte.
 */
#include "ui/url.h"

#include <cctype>

namespace ui {

namespace {

const char* kHex = "0123456789ABCDEF";

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Writes the high four bits, then the low four: a space, 0x20, becomes "%20".
void encodeByte(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// The cast matters because isxdigit is undefined for negative values, which a plain char may hold.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string withRawQuery(const std::string& base, const std::string& query) {
  if (query.empty()) return base;
  std::string b = base;
  std::string fragment;
  // A query must stand before the fragment, so the fragment is cut off and put back last:
  // "page?x=1#top" with "a=2" gives "page?x=1&a=2#top".
  if (auto hash = b.find('#'); hash != std::string::npos) {
    fragment = b.substr(hash);
    b.erase(hash);
  }
  char sep = b.find('?') == std::string::npos ? '?' : '&';
  // A base that already ends in a separator gets no second one.
  if (!b.empty() && (b.back() == '?' || b.back() == '&')) sep = 0;
  if (sep) b += sep;
  return b + query + fragment;
}

std::string withQuery(const std::string& base, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string q;
  for (const auto& [name, value] : fields) {
    if (!q.empty()) q += '&';
    q += percentEncode(name) + "=" + percentEncode(value);
  }
  return withRawQuery(base, q);
}

std::string mailtoUrl(const std::string& address) { return platform::mailtoUrl(address, "", ""); }

std::string donationRequest(const std::string& endpoint, const std::string& hostedButtonId,
                            const std::string& amount) {
  return withQuery(endpoint, {{"cmd", "_s-xclick"},
                              {"hosted_button_id", hostedButtonId},
                              {"on0", "Donate amount"},
                              {"os0", amount},
                              {"currency_code", "USD"}});
}

std::optional<std::string> externalAddress(const std::string& raw) {
  size_t a = 0, b = raw.size();
  auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (a < b && blank(static_cast<unsigned char>(raw[a]))) ++a;
  while (b > a && blank(static_cast<unsigned char>(raw[b - 1]))) --b;
  std::string s = raw.substr(a, b - a);
  auto colon = s.find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string scheme = s.substr(0, colon);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string rest = s.substr(colon + 1);
  // Requires exactly two slashes and at least one character after them, so an empty host is
  // refused here.
  if (rest.size() < 3 || rest[0] != '/' || rest[1] != '/' || rest[2] == '/') return std::nullopt;
  // The host runs to the first "/", "?" or "#"; it must be there and hold no user part.
  size_t hostEnd = rest.find_first_of("/?#", 2);
  std::string host = rest.substr(2, hostEnd == std::string::npos ? std::string::npos : hostEnd - 2);
  if (host.empty() || host.find('@') != std::string::npos) return std::nullopt;
  // The host is refused, not encoded, when it holds anything else; a percent sign or a non-ASCII
  // letter is accepted only after it.
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) return std::nullopt;

  std::string out = scheme + ":";
  // Characters that may stand in an address as they are (reserved and unreserved ones); a "%"
  // stays only when it starts an escape.
  static const std::string allowed = ":/?#[]@!$&'()*+,;=";
  // The two digits after a kept "%" pass through as unreserved on the next rounds. So "%41" stays
  // as it is, while the "%" of "100%" becomes "%25". The apostrophe is in the allowed list but is
  // excluded by the test, so it comes out as "%27".
  for (size_t i = 0; i < rest.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(rest[i]);
    if (unreserved(c) || (c != '\'' && allowed.find(static_cast<char>(c)) != std::string::npos))
      out += static_cast<char>(c);
    else if (c == '%' && i + 2 < rest.size() && isHex(rest[i + 1]) && isHex(rest[i + 2]))
      out += '%';
    else
      encodeByte(out, c);
  }
  return out;
}

}  // namespace ui
