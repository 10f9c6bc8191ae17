#include "ui/register.h"

namespace ui {
void registerClasses(rt::Library&) {}
}  // namespace ui
