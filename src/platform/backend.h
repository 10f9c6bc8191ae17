#pragma once
// What a backend (the desktop window, the headless driver, the browser) offers a run of the
// app, and the run as the backend hosts it. Each backend fills in a Backend with its own parts
// once; app::Run composes every run from it the same way.
#include <functional>

#include "platform/services.h"
#include "runtime/player.h"

namespace platform {

struct Backend {
  // What the runtime itself calls: audio, log, text metrics, renderer.
  rt::Platform runtime;
  // The app's own services: store, dialog, notifications, share, mail, rate, browser,
  // keep-awake, microphone, asset reader.
  Services services;
  // Before a run starts again on the same backend: what the platform keeps of the old run only
  // (an open dialog, the stores as opened) is put away; every other record carries on.
  std::function<void()> restarting;
};

// One run of the app as a backend hosts it: the backend runs its player (input, time, drawing)
// and lets the run go before its own parts.
class Run {
 public:
  virtual ~Run() = default;
  virtual rt::Player& player() = 0;
};

}  // namespace platform
