#pragma once
#include <string>

namespace platform {

// Percent-encoding as URIs have it: unreserved characters stay, every other byte becomes %XX
// (upper-case hex); characters in `keep` (ASCII only) stay too.
std::string percentEncode(const std::string& s, const std::string& keep = "");

// "mailto:TO?subject=…&body=…", every part percent-encoded (the address keeps its "@"); an
// empty subject or body is left out.
std::string mailtoUrl(const std::string& to, const std::string& subject, const std::string& body);

}  // namespace platform
