#pragma once
#include <nlohmann/json.hpp>

#include "runtime/library.h"

namespace app {

// Links the app's classes to their symbol names.
void registerClasses(rt::Library& lib);

// The app's shared state as the driver's `state` command prints it (fields of the parts
// that exist); the driver adds the platform's own fields.
nlohmann::json stateJson();

// Moves the book to page N the way a bookmark row does (page change, then the page controls
// refresh). False when the app has no book to move.
bool gotoPage(int page);

// Forgets every static member, as a fresh process would have it (the driver's restart).
void resetStatics();

}  // namespace app
