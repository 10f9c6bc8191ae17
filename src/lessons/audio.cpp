/*
 * Helpers that accept a null clip or parent, so a page can pass the result of one lookup straight
 * into the next call.
 */
#include "lessons/audio.h"

namespace lessons {

std::string segmentLabel(const std::string& buttonName) {
  std::string rest = buttonName;
  if (auto at = rest.find("btn"); at != std::string::npos) rest.erase(at, 3);
  return "_" + rest;
}

bool playSegment(rt::Clip* track, const std::string& label) {
  // Frame 0 means the track lacks the label, so it is tested before anything moves.
  if (!track || track->frameOfLabel(label) == 0) return false;
  track->gotoAndPlay(label);
  return true;
}

void rest(rt::Clip* c) {
  if (c) c->gotoAndStop(1);
}

rt::Clip* childClip(const rt::DisplayObject* parent, const std::string& name) {
  auto* c = dynamic_cast<const rt::Container*>(parent);
  return c ? c->child<rt::Clip>(name) : nullptr;
}

}  // namespace lessons
