#pragma once
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace book {

// The bookmark flags as the bar reads them from the store: position N is page N's flag, the
// list is `length` long (the page count + 1) and position 0 is always false.
struct LoadedFlags {
  std::vector<bool> flags;
  bool save = false;  // the stored form differs and is to be written again
};

// A stored list of any length is taken position for position, cut or filled with false to
// `length`; anything but a list under the key gives `length` times false. Entries that are not
// booleans read as false.
LoadedFlags readFlags(const std::optional<nlohmann::json>& stored, size_t length);

nlohmann::json flagsJson(const std::vector<bool>& flags);

}  // namespace book
