#pragma once
// Pictures in memory are the runtime's type (it renders the stage into one).
#include "runtime/image.h"

namespace platform {
using Image = rt::Image;
}  // namespace platform
