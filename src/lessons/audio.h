#pragma once
// What page code does with a track: play one of its segments, send it to rest. The shared audio
// state itself (the channel, the pause button, the global stop) is the run's AppState.
#include <string>

#include "runtime/clip.h"
#include "runtime/sound.h"

namespace lessons {

// The label a segment button plays: "_" and the button's name with its first "btn" removed
// ("btn7" → "_7", "btn1_2" → "_1_2"). A name without "btn" gives "_" and the name unchanged.
std::string segmentLabel(const std::string& buttonName);

// Sends `track` to `label` and plays it when the track has that label. A track that lacks the
// label is left where it stands. Returns whether it plays.
bool playSegment(rt::Clip* track, const std::string& label);

// Moves a clip to frame 1 and holds it there (null is skipped).
void rest(rt::Clip* c);

// A child clip of `parent` by instance name, or null.
rt::Clip* childClip(const rt::DisplayObject* parent, const std::string& name);

}  // namespace lessons
