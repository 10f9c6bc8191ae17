#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/audio_backend.h"
#include "runtime/clip.h"
#include "runtime/clock.h"
#include "runtime/draw.h"
#include "runtime/event.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "runtime/scheduler.h"
#include "runtime/stage.h"
#include "runtime/text_field.h"
#include "runtime/tween.h"

namespace rt {

// What the runtime itself calls on the platform. Any of them may be missing (null). The app's
// own services (stores, dialogs, sharing, ...) are platform::Services, kept by the app.
struct Platform {
  AudioBackend* audio = nullptr;
  Log* log = nullptr;
  TextMetrics* text = nullptr;
  StageRenderer* renderer = nullptr;
};

// Runs one app: the stage, the clock, the scheduler, input and the tick. One thread, one clock.
// What is on its stage reaches it through the stage (DisplayObject::player()); a clip being made
// reaches it through the library it runs, which one player at a time runs.
class Player {
 public:
  Player(Clock& clock, Platform platform, std::shared_ptr<Library> library);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  Library& library() { return *library_; }
  const Platform& platform() const { return platform_; }
  Stage& stage() { return *stage_; }
  Scheduler& scheduler() { return scheduler_; }
  Tweens& tweens() { return tweens_; }
  EventTarget& keys() { return keys_; }
  int fps() const { return library_->fps; }
  // The time the player is at (frames, timers and tweens have run up to it).
  Instant now() const { return now_; }
  // The clock's own time now, which runs on while a tick is worked (the player's stays at the
  // tick's time).
  Instant clockNow() const { return clock_.now(); }
  // The same in milliseconds from the clock's start, with the fraction (for reports).
  double nowMs() const { return toMillis(now_); }
  // Wall-clock time (ms since 1970) at the moment the player is at.
  int64_t wallMs() const {
    return clock_.wallMs() + std::chrono::duration_cast<std::chrono::milliseconds>(now_ - clock_.now()).count();
  }
  uint64_t ticks() const { return ticks_; }

  // Makes the main timeline from the library's root symbol, puts it on the stage and runs its
  // first frame's scripts. `root` may be given instead (tests).
  void boot(std::shared_ptr<DisplayObject> root = nullptr);
  DisplayObject* root() const { return root_.get(); }

  // Runs frame ticks and timers in due order up to `t`.
  void advanceTo(Instant t);
  void advanceBy(Micros d) { advanceTo(now_ + d); }
  // When something is next due (a frame tick while anything plays or animates, else a timer).
  Instant nextDue() const;
  // Far behind the clock (a device that slept), skip missed frames instead of replaying them;
  // zero replays every frame (tests, the driver).
  void setMaxCatchUp(Micros d) { maxCatchUp_ = d; }
  // One tick now, in the documented phase order.
  void tick();

  // Pointer input, in stage units.
  void pointerDown(double x, double y, int id = 0, bool touch = true);
  void pointerMove(double x, double y, int id = 0, bool touch = true);
  void pointerUp(double x, double y, int id = 0, bool touch = true);
  // An application-wide key; returns true when its default action was not cancelled.
  bool keyDown(Key key, int code = 0);
  void textInput(const std::string& utf8);
  void textBackspace();
  // Enter on the focused entry: SUBMIT to it.
  void textSubmit();
  std::shared_ptr<TextField> focus() const { return focus_.lock(); }
  void setFocus(const std::shared_ptr<TextField>& f) { focus_ = f; }

  // The object a pointer at this stage point hits (null: the stage itself).
  DisplayObject* hitTest(Point stagePt) const;

  // The platform's global stop: every channel and stream falls silent. Clips that go on
  // playing stay silent until next started.
  void stopAllSounds();
  // How fast speech plays, the pitch kept (1, 0.75, 0.5). The audio plays every sound slowed
  // alike; a stream clip's playhead follows its slowed sound, and a clip paced by speech steps
  // at this share of the frame rate. A stream sounding when the speed changes starts again at
  // its frame at the new speed, so that the playhead and the sound stay together; a single
  // sound already sounding finishes at the speed it began with.
  double speechSpeed() const { return speechSpeed_; }
  void setSpeechSpeed(double speed);
  void requestExit() { exitRequested_ = true; }
  bool exitRequested() const { return exitRequested_; }

  DrawList drawList() const;
  // The stage as a picture of w × h (null when the platform cannot render).
  std::shared_ptr<Image> renderStage(int w, int h) const;

  // Bookkeeping for objects leaving the stage: their timers, tweens and listeners go with them.
  void subtreeLeftStage(DisplayObject* top);
  // Clips whose streams sound.
  void noteStream(Clip* c, bool sounding);
  const std::vector<Clip*>& soundingStreams() const { return streams_; }
  // Frame duration.
  Micros frameDuration() const { return Micros(1000000 / fps()); }
  // The start time of frame tick n.
  Instant tickTime(uint64_t n) const { return tickBase_ + Micros(static_cast<int64_t>(n * 1000000ull / fps())); }

 private:
  void collectClips(DisplayObject* o, std::vector<std::weak_ptr<Clip>>& out) const;
  void broadcastEnterFrame();

  Clock& clock_;
  Platform platform_;
  std::shared_ptr<Library> library_;
  std::shared_ptr<Stage> stage_;
  std::shared_ptr<DisplayObject> root_;
  Scheduler scheduler_;
  Tweens tweens_;
  EventTarget keys_;
  Instant now_{};
  Instant tickBase_{};
  Micros maxCatchUp_{0};
  uint64_t ticks_ = 0;
  bool exitRequested_ = false;
  double speechSpeed_ = 1.0;
  std::weak_ptr<TextField> focus_;
  std::vector<Clip*> streams_;
  // pointer state per pointer id: the object pressed
  struct Press {
    int id;
    std::weak_ptr<DisplayObject> target;
  };
  std::vector<Press> presses_;
};

}  // namespace rt
