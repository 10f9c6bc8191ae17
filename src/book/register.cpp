#include "book/register.h"

namespace book {
void registerClasses(rt::Library&) {}
}  // namespace book
