/*
 * Builds mailto links: mailtoUrl percent-encodes recipient, subject and body one by one, so that
 * no "&" or "?" inside them is taken for a separator.
 */
#include "platform/address.h"

namespace platform {

std::string percentEncode(const std::string& s, const std::string& keep) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved || (c < 0x80 && c != 0 && keep.find(static_cast<char>(c)) != std::string::npos)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first, then the low four: a space (0x20) gives %20.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string mailtoUrl(const std::string& to, const std::string& subject, const std::string& body) {
  std::string url = "mailto:" + percentEncode(to, "@");
  // Whichever field comes first takes the "?", so a body without a subject still follows it.
  std::string sep = "?";
  if (!subject.empty()) {
    url += sep + "subject=" + percentEncode(subject);
    sep = "&";
  }
  if (!body.empty()) url += sep + "body=" + percentEncode(body);
  return url;
}

}  // namespace platform
