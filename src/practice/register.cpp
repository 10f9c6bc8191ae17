#include "practice/register.h"

namespace practice {
void registerClasses(rt::Library&) {}
}  // namespace practice
