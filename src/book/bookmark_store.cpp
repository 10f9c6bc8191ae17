#include "book/bookmark_store.h"

namespace book {

LoadedFlags readFlags(const std::optional<nlohmann::json>& stored, size_t length) {
  LoadedFlags out;
  if (!stored || !stored->is_array()) {
    out.flags.assign(length, false);
    out.save = true;
    return out;
  }
  for (const auto& v : *stored) {
    if (!v.is_boolean()) out.save = true;
    out.flags.push_back(v.is_boolean() && v.get<bool>());
  }
  if (out.flags.size() != length) {
    out.flags.resize(length, false);
    out.save = true;
  }
  if (!out.flags.empty() && out.flags[0]) {
    out.flags[0] = false;  // belongs to no page
    out.save = true;
  }
  return out;
}

nlohmann::json flagsJson(const std::vector<bool>& flags) {
  nlohmann::json a = nlohmann::json::array();
  for (bool f : flags) a.push_back(f);
  return a;
}

}  // namespace book
