#include "driver/driver.h"

#include <iostream>

namespace driver {
int run(const Options&, std::istream&, std::ostream&) { return 0; }
}  // namespace driver
