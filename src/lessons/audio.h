#pragma once
// What page code does with the shared audio state: start a single sound, play a segment of a
// track, show the pause button, reach the book and the alphabet track.
#include <string>

#include "runtime/clip.h"
#include "runtime/sound.h"

namespace lessons {

// The label a segment button plays: "_" and the button's name with its first "btn" removed
// ("btn7" → "_7", "btn1_2" → "_1_2"). A name without "btn" gives "_" and the name unchanged.
std::string segmentLabel(const std::string& buttonName);

// The main timeline's book `mcCon` and the pause button; null when absent.
rt::Clip* mainBook();
void showPause();

// The alphabet track on the main timeline, or null.
rt::Clip* alphabetTrack();

// Starts a packaged sound and keeps its channel in `SndChannel` (empty when no channel comes).
void playIntoChannel(const rt::Sound& s);

// Sends `track` to `label` and plays it when the track has that label. A track that lacks the
// label is left where it stands. Returns whether it plays.
bool playSegment(rt::Clip* track, const std::string& label);

// Moves a clip to frame 1 and holds it there (null is skipped).
void rest(rt::Clip* c);

// A child clip of `parent` by instance name, or null.
rt::Clip* childClip(const rt::DisplayObject* parent, const std::string& name);

}  // namespace lessons
