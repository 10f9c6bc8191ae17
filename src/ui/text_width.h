#pragma once
#include "runtime/draw.h"
#include "runtime/text_field.h"

namespace ui {

// The width the field's text takes when drawn: the platform's text metrics where there are
// some (`metrics`), else an estimate from the number of spacing characters (marks take no room).
double textWidth(const rt::TextField& field, rt::TextMetrics* metrics);

}  // namespace ui
