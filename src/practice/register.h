#pragma once
#include "runtime/library.h"

namespace practice {
// Links this folder's classes to their symbol names.
void registerClasses(rt::Library& lib);
}  // namespace practice
