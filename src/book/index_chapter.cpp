#include "book/index_chapter.h"

#include "runtime/sound.h"
#include "shell/app_state.h"

IndexChapter::IndexChapter(std::shared_ptr<const rt::Symbol> symbol, AppState& app) : rt::Clip(std::move(symbol)), app_(app) {
  addFrameScript(1, [this] {
    app_.stopAllSound();
    // Not kept in SndChannel: the global stop inside the next stopAllSound ends it.
    rt::Sound(NARRATION).play();
  });
}
