#pragma once
// Sound tracks: one chart's speech laid along a timeline, cut into segments that each start at
// a label "_k" and end at a segment-end frame; and the heading clips run beside a heading
// narration.
#include <memory>
#include <optional>
#include <string>

#include "runtime/clip.h"
#include "runtime/scheduler.h"
#include "shell/app_state.h"

namespace lessons {

enum class Repeat { Plain, StopAll, GameGuarded };

struct TrackRow {
  std::string symbol;
  Repeat variant = Repeat::Plain;
  int segments = 0;        // segments that repeat
  bool finalHold = false;  // one more segment, heard once, ends at the final hold frame
};


// A sound track. Its content names the steps: "rest" on frame 1, "segmentEnd" on each
// segment-end frame, "finalHold" on the final hold frame, and "speechEnd" where a segment's
// speech ends well before its end frame (the track skips the silence to that end frame).
class SoundTrack : public rt::Clip {
  AppState& app_;

 public:
  SoundTrack(std::shared_ptr<const rt::Symbol> s, AppState& app, Repeat variant);
  Repeat variant() const { return variant_; }

  // Runs the segment-end step as its frame would: with looping on, the segment again, at once
  // or after the learner's gap.
  void segmentEnd();
  // Goes on from the end of a segment's speech to the segment's end frame at once.
  void speechEnd();

 protected:
  void frameAction(const std::string& name) override;

 private:
  void repeat(const std::string& label);
  void cancelGap();

  Repeat variant_;
  std::optional<rt::Scheduler::TaskId> gapTask_;
  uint64_t gapTurn_ = 0;
  int heardTo_ = 0;  // while skipping to a segment's end: the frame its speech ended on
  bool restedOnce_ = false;  // the first rest, where the track is made, has passed
};

struct HeadingRow {
  std::string symbol;
  std::string subHeading;  // the page's clip halted at frame 2
};

// A heading clip: rests on frame 1, halts the page's sub-heading clip at frame 2, holds at its
// end frame ("hold") or plays past its last frame back to the rest frame.
class HeadingClip : public rt::Clip {
 public:
  HeadingClip(std::shared_ptr<const rt::Symbol> s, std::string subHeading);

 protected:
  void frameAction(const std::string& name) override;

 private:
  std::string sub_;
};

}  // namespace lessons
