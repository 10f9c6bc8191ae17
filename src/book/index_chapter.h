#pragma once
#include <memory>

#include "runtime/clip.h"

// The chapter index content (`clip` on page 1): every time it is made it stops all sound and
// speaks the index narration `fehrist` once, on a channel of its own.
class IndexChapter : public rt::Clip {
 public:
  explicit IndexChapter(std::shared_ptr<const rt::Symbol> symbol);
  static inline const char* NARRATION = "fehrist";
};
