#pragma once
#include <memory>

#include "runtime/clip.h"
#include "shell/app_state.h"

// The chapter index content (`clip` on page 1): every time it is made it stops all sound and
// speaks the index narration `fehrist` once, on a channel of its own.
class IndexChapter : public rt::Clip {
  AppState& app_;

 public:
  IndexChapter(std::shared_ptr<const rt::Symbol> symbol, AppState& app);
  static inline const char* NARRATION = "fehrist";
};
