/*
 * Turns the stage's pointer events into TouchToolEvents and, when the config asks, keeps a
 * coloured marker under the pointer. InitTouchMode() hooks the stage, and from then on pressed(),
 * moved() and released() each announce first and deal with markers after. They share touchCTR,
 * which only pressed() raises, so a move or release carries the number of the latest press and
 * finds its marker by it.
 */
#include "commons/utils/touch_tool.h"

#include <algorithm>

#include <cstdint>

#include "commons/events/touch_tool_event.h"
#include "runtime/player.h"

// The object's address in the key keeps two live trackers on one stage from using the same
// listener key.
TouchTool::TouchTool(const std::shared_ptr<rt::DisplayObject>& owner, Config config)
    : owner_(owner), config_(std::move(config)), key_("TouchTool@" + std::to_string(reinterpret_cast<uintptr_t>(this))) {
  name = "touchTool";
  mouseChildren = false;
  mouseEnabled = false;
}

TouchTool::~TouchTool() {
  // The markers are children of the owner, not of the tracker, and would otherwise stay behind on
  // it.
  for (auto& b : aBlobs) b.shape->removeFromParent();
}

void TouchTool::InitTouchMode() {
  rt::Stage* st = stage();
  if (!st) return;
  // Every mode (tuio, pqlabs, mouse, msmultitouch, or none given) hears the platform's pointer
  // events the same way; the listeners belong to the tracker and leave with it.
  auto me = self();
  auto pt = [](rt::Event& e) -> const rt::PointerEvent* { return dynamic_cast<const rt::PointerEvent*>(&e); };
  st->on(rt::ev::POINTER_DOWN, key_, [this, pt](rt::Event& e) {
    if (auto* p = pt(e)) pressed(p->stageX, p->stageY);
  }, me);
  st->on(rt::ev::POINTER_MOVE, key_, [this, pt](rt::Event& e) {
    if (auto* p = pt(e)) moved(p->stageX, p->stageY);
  }, me);
  st->on(rt::ev::POINTER_UP, key_, [this, pt](rt::Event& e) {
    if (auto* p = pt(e)) released(p->stageX, p->stageY);
  }, me);
}

void TouchTool::announce(const std::string& type, double stageX, double stageY) {
  rt::Point local = globalToLocal({stageX, stageY});
  TouchToolEvent e(type, {local.x, local.y, touchCTR});
  dispatch(e);
}

void TouchTool::pressed(double stageX, double stageY) {
  ++touchCTR;
  auto keep = self();  // a listener may take the tracker off the stage
  announce(TouchToolEvent::TOUCH_DOWN, stageX, stageY);
  if (!config_.SYSTEM_SHOW_BLOBS) return;
  auto owner = owner_.lock();
  auto* c = dynamic_cast<rt::Container*>(owner.get());
  if (!c) return;
  // The marker lives in the owner, so its place is worked out in the owner's coordinates, not the
  // tracker's.
  rt::Point p = c->globalToLocal({stageX, stageY});
  // The first press has number 1 and takes colour 1; press 7 takes colour 0.
  aBlobs.push_back(TouchBlob::make(touchCTR, aColours[static_cast<size_t>(touchCTR % 7)], p.x, p.y));
  c->addChild(aBlobs.back().shape);
}

void TouchTool::moved(double stageX, double stageY) {
  auto keep = self();
  announce(TouchToolEvent::TOUCH_MOVE, stageX, stageY);
  if (!config_.SYSTEM_SHOW_BLOBS) return;
  auto it = std::find_if(aBlobs.begin(), aBlobs.end(), [&](const TouchBlob& b) { return b.z == touchCTR; });
  if (it == aBlobs.end()) return;
  if (auto* parent = it->shape->parent()) {
    rt::Point p = parent->globalToLocal({stageX, stageY});
    it->shape->x = p.x;
    it->shape->y = p.y;
  }
}

void TouchTool::released(double stageX, double stageY) {
  auto keep = self();
  announce(TouchToolEvent::TOUCH_UP, stageX, stageY);
  auto it = std::find_if(aBlobs.begin(), aBlobs.end(), [&](const TouchBlob& b) { return b.z == touchCTR; });
  if (it == aBlobs.end()) return;
  it->shape->removeFromParent();
  aBlobs.erase(it);
}
