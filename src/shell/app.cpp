#include "shell/app.h"

namespace app {

void registerClasses(rt::Library&) {}

nlohmann::json stateJson() { return nlohmann::json::object(); }

bool gotoPage(int) { return false; }

void resetStatics() {}

}  // namespace app
