#include "ui/app_list.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <rapidxml/rapidxml.hpp>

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

namespace {

constexpr int kParseFlags = rapidxml::parse_validate_closing_tags;
// Deeper nesting than this is not a list of apps; the parser recurses once a level.
constexpr size_t kMaxDepth = 64;

// Scanned by hand, in one pass: a regular expression over a long tag recurses once a character
// and runs out of stack.
bool xmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool xmlNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool xmlNameChar(char c) { return xmlNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The end of the name that starts at `at` (`at` itself when none does), before `stop`.
size_t xmlNameEnd(const std::string& t, size_t at, size_t stop) {
  if (at >= stop || !xmlNameStart(t[at])) return at;
  size_t i = at + 1;
  while (i < stop && xmlNameChar(t[i])) ++i;
  return i;
}

// The end of one whole attribute at `at` (spaces, a name, '=', a quoted value without '<'),
// or npos when none ends before `stop`.
size_t attributeEnd(const std::string& t, size_t at, size_t stop) {
  size_t i = at;
  while (i < stop && xmlSpace(t[i])) ++i;
  if (i == at) return std::string::npos;
  size_t n = xmlNameEnd(t, i, stop);
  if (n == i) return std::string::npos;
  i = n;
  while (i < stop && xmlSpace(t[i])) ++i;
  if (i >= stop || t[i] != '=') return std::string::npos;
  ++i;
  while (i < stop && xmlSpace(t[i])) ++i;
  if (i >= stop || (t[i] != '"' && t[i] != '\'')) return std::string::npos;
  const char quote = t[i];
  for (++i; i < stop; ++i) {
    if (t[i] == quote) return i + 1;
    if (t[i] == '<') return std::string::npos;
  }
  return std::string::npos;
}

// The text up to its last tag that ends before `fault`, with the elements still open there
// closed, so that what was read before a fault can be parsed on its own. Also cuts at the
// first tag nested deeper than kMaxDepth.
std::string closedBefore(const std::string& text, size_t fault) {
  std::vector<std::string> open;
  size_t cut = 0, i = 0;
  auto skipTo = [&](const char* end, size_t from) {
    size_t e = text.find(end, from);
    return e == std::string::npos ? std::string::npos : e + std::strlen(end);
  };
  while (i < fault) {
    size_t lt = text.find('<', i);
    if (lt == std::string::npos || lt >= fault) break;
    size_t end;
    if (text.compare(lt, 4, "<!--") == 0) {
      end = skipTo("-->", lt + 4);
    } else if (text.compare(lt, 9, "<![CDATA[") == 0) {
      end = skipTo("]]>", lt + 9);
    } else if (text.compare(lt, 2, "<?") == 0) {
      end = skipTo("?>", lt + 2);
    } else {
      // A tag: its end is the first '>' outside a quoted attribute value.
      char quote = 0;
      end = std::string::npos;
      for (size_t k = lt + 1; k < text.size(); ++k) {
        char c = text[k];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          end = k + 1;
          break;
        }
      }
      if (end != std::string::npos && end <= fault && text[lt + 1] != '!') {
        bool closing = text[lt + 1] == '/', empty = text[end - 2] == '/';
        size_t n0 = lt + (closing ? 2 : 1), n1 = n0;
        while (n1 < end && !std::strchr(" \t\r\n/>", text[n1])) ++n1;
        std::string name = text.substr(n0, n1 - n0);
        if (closing) {
          if (open.empty() || open.back() != name) break;
          open.pop_back();
        } else if (!empty) {
          if (open.size() >= kMaxDepth) break;
          open.push_back(name);
        }
      }
    }
    if (end == std::string::npos || end > fault) {
      // A start tag cut off by the fault keeps its name and the attributes it has whole.
      if (text.compare(lt, 2, "<!") != 0 && text.compare(lt, 2, "</") != 0 && text.compare(lt, 2, "<?") != 0 &&
          open.size() < kMaxDepth) {
        const size_t stop = std::min(fault, text.size());
        size_t nameEnd = xmlNameEnd(text, lt + 1, stop);
        if (nameEnd > lt + 1) {
          size_t kept = nameEnd;
          for (size_t a = attributeEnd(text, kept, stop); a != std::string::npos; a = attributeEnd(text, kept, stop))
            kept = a;
          std::string out = text.substr(0, cut) + text.substr(lt, kept - lt) + ">";
          open.push_back(text.substr(lt + 1, nameEnd - lt - 1));
          for (auto it = open.rbegin(); it != open.rend(); ++it) out += "</" + *it + ">";
          return out;
        }
      }
      break;
    }
    cut = i = end;
  }
  std::string out = text.substr(0, cut);
  for (auto it = open.rbegin(); it != open.rend(); ++it) out += "</" + *it + ">";
  return out;
}

// The depth of the deepest element, counted roughly (comments and values not skipped): enough
// to keep a hostile text from running the parser's recursion deep.
size_t nesting(const std::string& text, size_t& where) {
  size_t depth = 0, most = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '<') continue;
    char n = text[i + 1];
    if (n == '/') {
      if (depth > 0) --depth;
    } else if (n != '!' && n != '?') {
      size_t gt = text.find('>', i);
      if (gt != std::string::npos && text[gt - 1] == '/') continue;
      if (++depth > most) {
        most = depth;
        if (most > kMaxDepth) {
          where = i;
          return most;
        }
      }
    }
  }
  return most;
}

// The element's first text (character data or a CDATA section).
std::string textOf(const rapidxml::xml_node<>* n) {
  for (auto* c = n->first_node(); c; c = c->next_sibling())
    if (c->type() == rapidxml::node_data || c->type() == rapidxml::node_cdata) return std::string(c->value(), c->value_size());
  return "";
}

std::string valueOf(const rapidxml::xml_attribute<>* a) { return std::string(a->value(), a->value_size()); }

}  // namespace

AppList readAppList(const std::string& text) {
  AppList out;
  // The parser works in place, on a terminated copy; names and values point into it.
  std::vector<char> buf;
  rapidxml::xml_document<> doc;
  auto parse = [&](const std::string& t) {
    buf.assign(t.begin(), t.end());
    buf.push_back('\0');
    doc.clear();
    doc.parse<kParseFlags>(buf.data());
  };
  bool wellFormed = true;
  auto fault = [&](size_t at, const std::string& why) {
    wellFormed = false;
    out.skipped.push_back("app list: not well-formed at offset " + std::to_string(at) + ": " + why +
                          "; the entries after it are left out");
    try {
      parse(closedBefore(text, at));
    } catch (const rapidxml::parse_error&) {
      doc.clear();
    }
  };
  size_t deep = 0;
  if (nesting(text, deep) > kMaxDepth) {
    fault(deep, "elements nested too deeply");
  } else {
    try {
      parse(text);
    } catch (const rapidxml::parse_error& e) {
      const char* w = e.where<char>();
      size_t at = w && w >= buf.data() && w < buf.data() + buf.size() ? static_cast<size_t>(w - buf.data()) : text.size();
      fault(std::min(at, text.size()), e.what());
    }
  }
  rapidxml::xml_node<>* root = doc.first_node("root");
  if (wellFormed && !root) out.skipped.push_back("app list: no root element; nothing to show");
  int n = 0;
  for (auto* app = root ? root->first_node("app") : nullptr; app; app = app->next_sibling("app")) {
    if (out.entries.size() == MAX_APP_ENTRIES) {
      out.skipped.push_back("app list: more than " + std::to_string(MAX_APP_ENTRIES) +
                            " entries; the ones after entry " + std::to_string(n) + " are left out");
      break;
    }
    ++n;
    const std::string where = "app list: entry " + std::to_string(n);
    auto *title = app->first_attribute("title"), *type = app->first_attribute("type"), *logo = app->first_attribute("logo");
    auto* urlNode = app->first_node("app_url");
    if (!title || !type || !logo) {
      std::string missing = !title ? "title" : !type ? "type" : "logo";
      out.skipped.push_back(where + " lacks its " + missing + " attribute and is left out");
      continue;
    }
    const std::string named = where + " (" + quoted(valueOf(title)) + ")";
    if (!urlNode) {
      out.skipped.push_back(named + " lacks its app_url and is left out");
      continue;
    }
    auto url = externalAddress(textOf(urlNode));
    if (!url) {
      out.skipped.push_back(named + " has no usable http or https address and is left out");
      continue;
    }
    if (!safeRelative(valueOf(logo))) {
      out.skipped.push_back(named + " has a logo path outside the pack and is left out");
      continue;
    }
    out.entries.push_back({valueOf(title), valueOf(type), valueOf(logo), *url});
  }
  return out;
}

}  // namespace ui
