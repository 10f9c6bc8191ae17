#include "lessons/sound_track.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "lessons/audio.h"
#include "runtime/player.h"
#include "shell/belmaro.h"

namespace lessons {

SoundTrack::SoundTrack(std::shared_ptr<const rt::Symbol> s, AppState& app, Repeat variant) : rt::Clip(std::move(s)), app_(app), variant_(variant) {}

void SoundTrack::frameAction(const std::string& name) {
  if (name == "rest") {
    stop();
    // The alphabet track also silences whatever plays when it comes to rest. Its first rest is
    // where it is made, with the book state: nothing of its own sounds then, and the index
    // narration started in the same step must be heard.
    const bool placed = std::exchange(restedOnce_, true);
    if (variant_ == Repeat::GameGuarded && placed && rt::Player::exists()) rt::Player::get().stopAllSounds();
  } else if (name == "speechEnd") {
    speechEnd();
  } else if (name == "segmentEnd") {
    segmentEnd();
  } else if (name == "finalHold") {
    stop();
  } else {
    rt::Clip::frameAction(name);
  }
}

void SoundTrack::speechEnd() {
  // What is left of the segment is silence: the track goes on at once to the segment's end
  // frame, whose step runs there, so that a repeat follows the speech, not the silence.
  const int heard = currentFrame();
  for (const auto& [frame, step] : symbol()->actions)
    if (frame > heard && (step == "segmentEnd" || step == "finalHold")) {
      heardTo_ = heard;
      gotoAndStop(frame);
      heardTo_ = 0;
      return;
    }
}

void SoundTrack::segmentEnd() {
  stop();
  if (!app_.LOOPING) return;
  // The label to repeat is read now, not when the track was started. A label this track lacks
  // plays nothing: the track stays held here and nothing else changes.
  const std::string label = app_.FRAME_STR;
  if (frameOfLabel(label) == 0) return;
  // The learner's gap after a repeat: the track holds on this frame, silent, and then repeats.
  // The item lasts from its label to here (or to the end of its speech), at the speech speed.
  const double speed = rt::Player::exists() ? rt::Player::get().speechSpeed() : 1.0;
  const int frames = std::max(0, (heardTo_ > 0 ? heardTo_ : currentFrame()) - frameOfLabel(label));
  const int fps = rt::Player::exists() ? rt::Player::get().fps() : 24;
  const int gapMs = app_.settings.gapAfter(static_cast<int>(std::lround(frames * 1000.0 / fps / speed)));
  cancelGap();
  if (gapMs > 0 && rt::Player::exists()) {
    const int heldOn = currentFrame();
    const uint64_t turn = ++gapTurn_;
    gapTask_ = rt::Player::get().scheduler().after(self(), std::chrono::milliseconds(gapMs), [this, heldOn, turn] {
      gapTask_.reset();
      // Anything that moved the track meanwhile (a tap, the pause button, a page turn, loop
      // off) has the last word.
      if (turn != gapTurn_ || currentFrame() != heldOn || isPlaying() || !app_.LOOPING) return;
      repeat(app_.FRAME_STR);
    });
    return;
  }
  repeat(label);
}

void SoundTrack::cancelGap() {
  if (gapTask_ && rt::Player::exists()) rt::Player::get().scheduler().cancel(*gapTask_);
  gapTask_.reset();
}

void SoundTrack::repeat(const std::string& label) {
  if (frameOfLabel(label) == 0) return;
  // Keep this object alive: the global stop below may send it to rest from inside its own step.
  auto keep = self();
  if (variant_ != Repeat::Plain) app_.stopAllSound();
  if (variant_ == Repeat::GameGuarded) {
    rt::Clip* book = app_.mainBook();
    if (book && book->symbol() && book->symbol()->labelOn(book->currentFrame()) == AppState::GAME_LABEL) return;
  }
  // The repeat starts within this frame step: no silence between two passes.
  gotoAndPlay(label);
}

HeadingClip::HeadingClip(std::shared_ptr<const rt::Symbol> s, std::string subHeading)
    : rt::Clip(std::move(s)), sub_(std::move(subHeading)) {
  pacedBySpeech = true;  // it runs beside the heading's narration
}

void HeadingClip::frameAction(const std::string& name) {
  if (name == "rest" || name == "hold") {
    stop();
  } else if (name == "haltSub") {
    rest(childClip(parent(), sub_));
  } else {
    rt::Clip::frameAction(name);
  }
}

}  // namespace lessons
