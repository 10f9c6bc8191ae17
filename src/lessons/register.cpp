#include "lessons/register.h"

namespace lessons {
void registerClasses(rt::Library&) {}
}  // namespace lessons
