#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/audio_backend.h"
#include "runtime/container.h"
#include "runtime/symbol.h"
#include "runtime/time.h"

namespace rt {

// A clip with a timeline: numbered frames, labels, children placed per frame, frame scripts
// and an optional sound stream.
//
// Moving to another frame first settles the children (a placement spanning both frames keeps
// its instance, one that ends is removed, one that begins is created), then, before the goto
// returns, runs the clip's own script for the frame and then frame 1's scripts of the children
// it created, in placement order. A goto to the frame shown runs nothing; a goto to a missing
// label or a frame out of range changes nothing.
class Clip : public Container {
 public:
  using Script = std::function<void()>;

  explicit Clip(std::shared_ptr<const Symbol> symbol = nullptr);
  ~Clip() override;
  const char* kindName() const override { return "clip"; }
  // Its stage's player, else (off the stage, being made) the player that runs its library.
  Player* player() const override;

  const Symbol* symbol() const { return symbol_.get(); }
  int currentFrame() const { return frame_; }
  int totalFrames() const { return symbol_ ? symbol_->frames : 1; }
  std::string currentLabel() const;  // last label at or before the current frame
  int frameOfLabel(const std::string& label) const { return symbol_ ? symbol_->frameOf(label) : 0; }
  bool isPlaying() const { return playing_; }

  void play();
  void stop();
  void gotoAndStop(int frame);
  void gotoAndStop(const std::string& label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(const std::string& label);

  // Code attached to a frame; it replaces the content's step for that frame.
  void addFrameScript(int frame, Script s) { scripts_[frame] = std::move(s); }
  void clearFrameScript(int frame) { scripts_.erase(frame); }

  // Stream state.
  bool hasStream() const { return symbol_ && !symbol_->stream.empty(); }
  // The stream's sound is audible now.
  // Tells the audio backend that this clip's stream may start soon (it decodes ahead).
  void prepareStream() const;
  bool streamSounding() const;
  // The playhead follows the stream's clock (started by play or gotoAndPlay, not silenced).
  bool followingStream() const { return clockFollowing_; }
  // The platform's global stop reached this clip: silent until next started.
  void silence();
  // The speech speed changed: a sounding stream starts again at the frame shown.
  void speedChanged();
  // A clip without a stream of its own that runs beside speech (a heading beside its
  // narration): it steps at the speech speed's share of the frame rate, the speed it was
  // started at, as the single sound beside it keeps the speed it began with.
  bool pacedBySpeech = false;

  void stageChanged(bool onStage) override;

  // Runtime internals, used by the player's tick.
  struct Entered {
    std::weak_ptr<Clip> clip;
    uint64_t serial;
    std::vector<std::weak_ptr<DisplayObject>> created;
  };
  // Moves one frame on (wrapping) as a tick does; scripts are run later by runEntered.
  std::optional<Entered> advanceForTick();
  // How many frames a sounding stream is behind the clock.
  int streamFramesDue(Instant now) const;
  static void runEntered(const Entered& e);
  // Frame 1's scripts of a freshly made clip and, in placement order, of its own fresh children.
  void runInitialScripts();

 protected:
  // A named step from the content ("stop", "play", or one a subclass knows).
  virtual void frameAction(const std::string& name);

 private:
  void gotoFrame(int frame, bool play);
  void settle(int frame, std::vector<std::weak_ptr<DisplayObject>>* created);
  void runScript();
  std::shared_ptr<DisplayObject> makeChild(int placementIndex);
  void applyKeys(int from, int to, const std::vector<const DisplayObject*>& fresh);
  void startStream();
  void stopStream();

  std::shared_ptr<const Symbol> symbol_;
  int frame_ = 1;
  bool playing_ = true;
  uint64_t serial_ = 0;  // grows at every frame change
  std::map<int, Script> scripts_;
  std::vector<std::weak_ptr<DisplayObject>> initialChildren_;
  bool initialRun_ = false;
  // sounding stream, on the audio and player it was started with
  std::optional<ChannelId> streamChannel_;
  AudioBackend* streamAudio_ = nullptr;
  Player* streamPlayer_ = nullptr;
  Instant streamAnchor_{};
  // When the stream's present channel started (a wrap starts a new one).
  Instant streamChannelStart_{};
  int64_t streamFramesShown_ = 0;
  bool clockFollowing_ = false;
  bool silenced_ = false;
  void notePace();
  double pace_ = 0;  // a clip paced by speech: the share of a frame step gathered so far
  double paceSpeed_ = 1;
};

// A button: the target of pointer events on any of its children. Its timeline holds at frame 1.
class Button : public Clip {
 public:
  explicit Button(std::shared_ptr<const Symbol> symbol = nullptr);
  const char* kindName() const override { return "button"; }
  bool pressed = false;
};

}  // namespace rt
