#pragma once
#include "runtime/library.h"
#include "shell/app_state.h"

namespace practice {
// Links this folder's classes to their symbol names; their instances share `state`.
void registerClasses(rt::Library& lib, AppState& state);
}  // namespace practice
