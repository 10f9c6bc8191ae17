/*
 * Formats the event as one line holding position, press number, type and the two flags; the type
 * is not escaped.
 */
#include "commons/events/touch_tool_event.h"

#include <sstream>

std::string TouchToolEvent::toString() const {
  std::ostringstream s;
  s << "[TouchToolEvent params={x:" << params.x << ", y:" << params.y << ", z:" << params.z << "} type=\""
    << type() << "\" bubbles=" << (bubbles() ? "true" : "false") << " cancelable=" << (cancelable() ? "true" : "false")
    << "]";
  return s.str();
}
