#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ui {

// One entry of the other-apps list.
struct AppEntry {
  std::string title;
  std::string type;  // kept with the icon; nothing acts on it
  std::string logo;  // relative to the pack folder
  std::string url;   // in the form the browser is given
};

struct AppList {
  std::vector<AppEntry> entries;  // in document order
  // One line for every entry left out (and one when the text is not well-formed).
  std::vector<std::string> skipped;
};

// Reads the list: a `root` element holding `app` elements with the attributes `title`, `type`
// and `logo` and an `app_url` child. A byte-order mark is allowed and no declaration is needed.
// An entry that lacks an attribute, its address, or whose address or logo path is not usable is
// left out; a text that is not well-formed keeps the entries read before the fault.
// At most MAX_ENTRIES entries are kept; the rest are left out with one line.
AppList readAppList(const std::string& text);
inline constexpr size_t MAX_APP_ENTRIES = 100;

// A path of the list resolved against the pack folder; empty when it is absolute or climbs out
// of the folder.
std::optional<std::string> packPath(const std::string& baseDir, const std::string& relative);

}  // namespace ui
