#pragma once
// Helpers for the lesson, drill and game tests: the app on the real pack, with readers for the
// tracks and for what sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "lessons/audio.h"
#include "runtime/clip.h"
#include "shell/belmaro.h"

namespace lt {

// The frame that closes the segment starting at `label` (the first segment-end or final-hold
// frame at or after it), 0 when the track lacks the label.
inline int segmentEndOf(const rt::Clip& track, const std::string& label) {
  int from = track.frameOfLabel(label);
  if (!from || !track.symbol()) return 0;
  for (auto& [f, a] : track.symbol()->actions)
    if (f >= from && (a == "segmentEnd" || a == "finalHold")) return f;
  return 0;
}

// The frame on which the track leaves the segment that `label` starts: where its speech ends
// ("speechEnd", well before a long window's end frame), else its end frame. A repeat starts
// there.
inline int leaveOf(const rt::Clip& track, const std::string& label) {
  int from = track.frameOfLabel(label);
  if (!from || !track.symbol()) return 0;
  for (auto& [f, a] : track.symbol()->actions)
    if (f >= from && (a == "speechEnd" || a == "segmentEnd" || a == "finalHold")) return f;
  return 0;
}

inline double frameMs(int frames) { return frames * 1000.0 / 24; }

struct App : harness::App {
  App() { enterBook(); }

  rt::Clip* book() { return root().book(); }
  rt::Clip* track(const std::string& inst = "mcSound1") {
    return inst == "mcAlifBaTaSnd" ? root().child<rt::Clip>(inst) : lessons::childClip(book(), inst);
  }
  // Names of what is audible now.
  std::vector<std::string> audible() {
    std::vector<std::string> out;
    for (auto& p : session().audio().audible()) out.push_back(p.name);
    return out;
  }
  bool sounding(const std::string& name) {
    auto a = audible();
    return std::find(a.begin(), a.end(), name) != a.end();
  }
  // Starts of one sound so far.
  std::vector<headless::RecordingAudio::Start> startsOf(const std::string& name) {
    std::vector<headless::RecordingAudio::Start> out;
    for (auto& s : session().audio().starts())
      if (s.name == name) out.push_back(s);
    return out;
  }
  // A tap at the centre of an object found by other means than a path.
  void tapObject(rt::DisplayObject* o) {
    ASSERT_NE(o, nullptr);
    rt::Rect b = o->boundsOnStage();
    tapAt(b.x + b.w / 2, b.y + b.h / 2);
  }
  bool pauseShown() { return state()["pause"] == true; }
  void loopingOff() {
    tap("mcLoop");
    wait(50);  // the toggle plays on to its next frame
    ASSERT_FALSE(appState().LOOPING);
  }
  // Advances the clock past the end of the segment that `label` starts on `t`, measured from now
  // when the segment has just started.
  void waitSegment(rt::Clip& t, const std::string& label, int extraFrames = 2) {
    int from = t.frameOfLabel(label), to = leaveOf(t, label);
    wait(frameMs(to - from + extraFrames));
  }
};

}  // namespace lt
