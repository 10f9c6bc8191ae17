#pragma once
#include <optional>
#include <vector>

#include "runtime/geometry.h"

namespace rt {

class Container;
class DisplayObject;

// Masks. An object's mask is another object whose area on the stage clips it; an object that
// masks a sibling is itself neither drawn nor hit, visible or not.

// The children of `parent` that mask a sibling.
std::vector<const DisplayObject*> siblingMasks(const Container& parent);
bool isIn(const std::vector<const DisplayObject*>& masks, const DisplayObject* o);
// The stage area that clips `o`, or none when it has no mask.
std::optional<Rect> maskArea(const DisplayObject& o);

}  // namespace rt
