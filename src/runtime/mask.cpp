/*
 * Follows the weak mask links of display objects, to find which objects act as masks and what area
 * they clip.
 */
#include "runtime/mask.h"

#include <algorithm>

#include "runtime/container.h"

namespace rt {

std::vector<const DisplayObject*> siblingMasks(const Container& parent) {
  std::vector<const DisplayObject*> out;
  // A mask used by two children is listed twice, which isIn doesn't mind.
  for (auto& ch : parent.children())
    if (auto m = ch->mask.lock()) out.push_back(m.get());
  return out;
}

bool isIn(const std::vector<const DisplayObject*>& masks, const DisplayObject* o) {
  return std::find(masks.begin(), masks.end(), o) != masks.end();
}

std::optional<Rect> maskArea(const DisplayObject& o) {
  if (auto m = o.mask.lock()) return m->boundsOnStage();
  return std::nullopt;
}

}  // namespace rt
