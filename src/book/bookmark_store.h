#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store.h"

namespace book {

// The bookmark flags as the bar reads them from the store: position N is page N's flag, the
// list is `length` long (the page count + 1) and position 0 is always false.
struct LoadedFlags {
  std::vector<bool> flags;
  bool save = false;  // the stored form differs and is to be written again
  // What was not as it should be, for the log ("" when all was).
  std::string complaint;
};

// A stored list of any length is taken position for position, cut or filled with false to
// `length`; anything but a list under the key gives `length` times false. Entries that are not
// booleans read as false.
LoadedFlags readFlags(const std::optional<nlohmann::json>& stored, size_t length);

nlohmann::json flagsJson(const std::vector<bool>& flags);

// The changes the bar makes to the stored list, each applied to the list as it is stored when
// it is written (another copy of the app may have changed other pages meanwhile): the list
// brought to `length`, and page `page`'s flag set to `on`.
platform::Store::Change fitFlags(size_t length);
platform::Store::Change setFlag(size_t page, bool on, size_t length);

}  // namespace book
