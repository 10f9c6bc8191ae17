#include "shell/app.h"

namespace app {

void registerClasses(rt::Library&) {}

nlohmann::json stateJson() { return nlohmann::json::object(); }

void resetStatics() {}

}  // namespace app
