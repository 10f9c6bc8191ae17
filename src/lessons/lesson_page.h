#pragma once
// Page controllers of the lesson pages: one class, one row each from the pack's wiring table
// (lessons/wiring.h). A row names the controller (its symbol), the narration played at entry,
// the button containers and the single buttons with the kind of action each gets; the kinds of
// action are this class's code.
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/sound.h"
#include "shell/app_state.h"

namespace lessons {

enum class Act {
  Segment,      // a container's buttons play their segment on a track
  Single,       // plays one packaged sound (pause shown)
  Board,        // the lesson-board button: a single sound, +head
  BoardHolds,   // the lesson-board button: a single sound, tracks held at frame 1 first
  SubHeading,   // a sub-heading clip of the book plays from a label, or from frame 2 ("")
  HeadReplay,   // replays the narration, heading clip sent to rest
  Icon,         // the controller's own icon replays its animation
};

enum class Drift { None, EveryAction, SegmentAfterStop };

struct Wire {
  std::string instance;  // the container or the single button
  Act act;
  std::string arg;       // the track instance, the sound, or the sub-heading label
  std::string clip = {}; // SubHeading: the clip ("no1", "mcSubTitle"); Segment: the indicator
  bool onRelease = false;  // acts on any touch that ends on it, not only taps
  bool indicatorNeedsTrack = false;  // the indicator moves only where the page has the track
};

struct ControllerRow {
  std::string name;
  std::string narration;  // "" for none
  std::vector<Wire> wires;
  Drift drift = Drift::None;
};

class LessonPage : public rt::Clip {
  AppState& app_;

 public:
  LessonPage(std::shared_ptr<const rt::Symbol> s, AppState& app, const ControllerRow& row);
  const ControllerRow& row() const { return row_; }

  // The book's drift measure, or this content's own from its last press.
  int getDiff() const;

 private:
  void entry();
  void wireOne(rt::DisplayObject* target, const Wire& w, const std::string& key);
  void act(const Wire& w, const std::string& buttonName);
  void segment(const Wire& w, const std::string& buttonName);
  rt::Clip* page() const;

  const ControllerRow& row_;
  rt::Sound narration_;
  int pressY_ = 0;
};

}  // namespace lessons
