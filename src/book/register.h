#pragma once
#include <string>

#include "runtime/library.h"

namespace book {
// Links this folder's classes to their symbol names.
void registerClasses(rt::Library& lib);

// The symbol placed under an instance name on a symbol's timeline (on `frame`, or on any frame
// when 0); "" when none.
std::string symbolOfInstance(const rt::Library& lib, const std::string& in, const std::string& instance,
                             int frame = 0);
}  // namespace book
