#include "ui/app_list.h"

#include <filesystem>

#include <pugixml.hpp>

#include "ui/url.h"

namespace ui {

namespace {

bool safeRelative(const std::string& rel) {
  if (rel.empty() || rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos) return false;
  std::filesystem::path p(rel);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// A title as it is quoted in a log line: control characters (a line break among them, which
// would split the line) and the quote written as escapes, and a long title cut short at a
// character boundary.
std::string quoted(const std::string& title) {
  static constexpr size_t kMax = 80;
  static const char* hex = "0123456789ABCDEF";
  size_t cut = title.size();
  if (cut > kMax) {
    cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string out = "\"";
  for (size_t i = 0; i < cut; ++i) {
    const unsigned char c = static_cast<unsigned char>(title[i]);
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (cut < title.size()) out += "…";
  return out + "\"";
}

}  // namespace

std::optional<std::string> packPath(const std::string& baseDir, const std::string& relative) {
  if (!safeRelative(relative)) return std::nullopt;
  return (std::filesystem::path(baseDir) / relative).lexically_normal().string();
}

AppList readAppList(const std::string& text) {
  AppList out;
  pugi::xml_document doc;
  // pugixml drops a leading byte-order mark itself when told the text is UTF-8.
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r)
    out.skipped.push_back(std::string("app list: not well-formed at offset ") + std::to_string(r.offset) + ": " +
                          r.description() + "; the entries after it are left out");
  pugi::xml_node root = doc.child("root");
  if (r && !root) out.skipped.push_back("app list: no root element; nothing to show");
  int n = 0;
  for (pugi::xml_node app : root.children("app")) {
    if (out.entries.size() == MAX_APP_ENTRIES) {
      out.skipped.push_back("app list: more than " + std::to_string(MAX_APP_ENTRIES) +
                            " entries; the ones after entry " + std::to_string(n) + " are left out");
      break;
    }
    ++n;
    const std::string where = "app list: entry " + std::to_string(n);
    pugi::xml_attribute title = app.attribute("title"), type = app.attribute("type"), logo = app.attribute("logo");
    pugi::xml_node urlNode = app.child("app_url");
    if (!title || !type || !logo) {
      std::string missing = !title ? "title" : !type ? "type" : "logo";
      out.skipped.push_back(where + " lacks its " + missing + " attribute and is left out");
      continue;
    }
    const std::string named = where + " (" + quoted(title.value()) + ")";
    if (!urlNode) {
      out.skipped.push_back(named + " lacks its app_url and is left out");
      continue;
    }
    auto url = externalAddress(urlNode.text().as_string());
    if (!url) {
      out.skipped.push_back(named + " has no usable http or https address and is left out");
      continue;
    }
    if (!safeRelative(logo.value())) {
      out.skipped.push_back(named + " has a logo path outside the pack and is left out");
      continue;
    }
    out.entries.push_back({title.value(), type.value(), logo.value(), *url});
  }
  return out;
}

}  // namespace ui
