#include "ui/register.h"

#include "ui/credits_screen.h"

namespace ui {
void registerClasses(rt::Library& lib) { lib.link<CreditsScreen>("CreditsScreen"); }
}  // namespace ui
