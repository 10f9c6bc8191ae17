#include "book/index_chapter.h"

#include "runtime/sound.h"
#include "shell/belmaro.h"

IndexChapter::IndexChapter(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {
  addFrameScript(1, [] {
    Belmaro::stopAllSound();
    // Not kept in SndChannel: the global stop inside the next stopAllSound ends it.
    rt::Sound(NARRATION).play();
  });
}
