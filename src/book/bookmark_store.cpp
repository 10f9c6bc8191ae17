/*
 * Turns the stored bookmark list into flags of a fixed length and back, mending what does not fit.
 * Both change functions pass the list they are handed through readFlags() first, so a flag is set
 * in a well-formed list whatever was stored.
 */
#include "book/bookmark_store.h"

namespace book {

LoadedFlags readFlags(const std::optional<nlohmann::json>& stored, size_t length) {
  LoadedFlags out;
  if (!stored || !stored->is_array()) {
    out.flags.assign(length, false);
    out.save = true;
    // A missing key or a null also asks for a save, but is no cause for a complaint.
    if (stored && !stored->is_null())
      out.complaint = std::string("the stored bookmarks are ") + stored->type_name() + ", not a list; none are kept";
    return out;
  }
  size_t odd = 0;
  for (const auto& v : *stored) {
    if (!v.is_boolean()) ++odd;
    out.flags.push_back(v.is_boolean() && v.get<bool>());
  }
  if (odd) {
    out.save = true;
    out.complaint = std::to_string(odd) + " stored bookmark flags are not true or false; they read as false";
  }
  // With a length of 5, three stored flags gain two false ones, and eight lose their last three.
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

platform::Store::Change fitFlags(size_t length) {
  return [length](const nlohmann::json& stored) { return flagsJson(readFlags(stored, length).flags); };
}

platform::Store::Change setFlag(size_t page, bool on, size_t length) {
  return [page, on, length](const nlohmann::json& stored) {
    std::vector<bool> f = readFlags(stored, length).flags;
    if (page > 0 && page < f.size()) f[page] = on;
    return flagsJson(f);
  };
}

}  // namespace book
