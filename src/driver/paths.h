#pragma once
#include <string>

#include "runtime/player.h"

namespace driver {

// Finds an object by instance names from the main timeline down, separated by '/'. A "**"
// segment matches any depth; the first match in display order wins. Null when nothing matches.
rt::DisplayObject* findPath(rt::Player& player, const std::string& path);

// The path of an object from the main timeline down ("" for the main timeline itself).
std::string pathOf(const rt::Player& player, const rt::DisplayObject* o);

}  // namespace driver
