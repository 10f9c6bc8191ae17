#pragma once
// A small player for unit tests: a library parsed from an inline scene, a manual clock, recording
// audio, and a booted root. Linked "probe" classes write what happens into one trace.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/pack.h"
#include "platform/headless/headless.h"
#include "runtime/player.h"

namespace fx {

// What the probes, listeners and timers of the running test saw, in order.
inline std::vector<std::string>& trace() {
  static std::vector<std::string> t;
  return t;
}
inline void note(std::string s) { trace().push_back(std::move(s)); }

class Probe;
// Called after a probe notes a frame it entered; tests set it to act from inside a frame script.
inline std::function<void(Probe&, int)>& onFrame() {
  static std::function<void(Probe&, int)> f;
  return f;
}

// A clip that notes its construction ("new SYMBOL") and every frame script it runs ("NAME@F",
// the symbol name when it has no instance name), then does the content's step for that frame.
class Probe : public rt::Clip {
 public:
  explicit Probe(std::shared_ptr<const rt::Symbol> s) : Clip(std::move(s)) {
    note("new " + symbol()->name);
    for (int f = 1; f <= totalFrames(); ++f) {
      addFrameScript(f, [this, f] {
        note(who() + "@" + std::to_string(f));
        if (auto it = symbol()->actions.find(f); it != symbol()->actions.end()) frameAction(it->second);
        if (onFrame()) onFrame()(*this, f);
      });
    }
  }
  std::string who() const { return name.empty() ? symbol()->name : name; }
};

inline std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (auto& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

inline std::vector<std::string> childNames(const rt::Container& c) {
  std::vector<std::string> out;
  for (auto& ch : c.children()) out.push_back(ch->name);
  return out;
}

constexpr int64_t kMs = 1000;
// Start time of frame tick n at 24 fps, as the player counts them.
constexpr int64_t tickUs(int64_t n) { return n * 1000000 / 24; }

struct Rig {
  // `probes` are symbol names linked to Probe; `link` may link other classes before boot.
  explicit Rig(const std::string& scene, const std::vector<std::string>& probes = {},
               const std::function<void(rt::Library&)>& link = {}) {
    trace().clear();
    onFrame() = nullptr;
    lib = content::parseScene(scene, ".");
    for (auto& p : probes) lib->link<Probe>(p);
    if (link) link(*lib);
    std::map<std::string, int> lengths;
    for (auto& [n, s] : lib->sounds) lengths[n] = s.ms;
    audio.setLengths(lengths);
    // Sounds keep the player's time, which runs ahead of the clock's during an advance.
    audio.setTimeSource([this] { return player ? player->now() : clock.now(); });
    rt::Platform pf;
    pf.audio = &audio;
    player = std::make_unique<rt::Player>(clock, pf, lib);
    player->boot();
  }
  ~Rig() {
    player.reset();
    onFrame() = nullptr;
  }

  rt::Clip& root() const { return *dynamic_cast<rt::Clip*>(player->root()); }
  rt::Stage& stage() const { return player->stage(); }

  // The object at a path of instance names below the root ("a/b"), or null.
  template <class T = rt::DisplayObject>
  T* at(const std::string& path) const {
    rt::DisplayObject* o = player->root();
    std::stringstream ss(path);
    std::string part;
    while (o && std::getline(ss, part, '/')) {
      auto* c = dynamic_cast<rt::Container*>(o);
      o = c ? c->childByName(part) : nullptr;
    }
    return dynamic_cast<T*>(o);
  }
  rt::Clip& clip(const std::string& path) const {
    auto* c = at<rt::Clip>(path);
    if (!c) throw std::runtime_error("no clip at " + path);
    return *c;
  }

  // Moves the clock and the player together.
  // Times here are microseconds from the clock's start.
  void advanceTo(int64_t us) {
    clock.set(rt::atMicros(us));
    player->advanceTo(rt::atMicros(us));
  }
  void advanceBy(int64_t us) { advanceTo(nowUs() + us); }
  int64_t nowUs() const { return rt::sinceStartUs(player->now()); }
  void ticks(int n) { advanceTo(tickUs(static_cast<int64_t>(player->ticks()) + n)); }

  // Members are destroyed in reverse: the player goes before the audio and clock it uses.
  rt::ManualClock clock;
  headless::RecordingAudio audio{clock};
  std::shared_ptr<rt::Library> lib;
  std::unique_ptr<rt::Player> player;
};

}  // namespace fx
