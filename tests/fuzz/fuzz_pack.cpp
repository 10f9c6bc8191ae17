// The pack loader: any scene text either loads or fails with a PackError, and a loaded pack
// boots without crashing. Its JSON reader takes exactly the texts a strict parser takes.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "content/json_tape.h"
#include "content/pack.h"
#include "platform/headless/headless.h"
#include "runtime/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // (The reference stops at a NUL byte as if the text ended there; a NUL is never valid JSON.)
  const bool valid = text.find('\0') == std::string::npos && nlohmann::json::accept(text);
  if (content::JsonTape().parse(text) != valid) __builtin_trap();
  std::shared_ptr<rt::Library> lib;
  try {
    lib = content::parseScene(text, ".");
  } catch (const content::PackError&) {
    return 0;
  }
  // Boot it and run a second of frames: self-nesting symbols and odd ranges must not crash.
  rt::ManualClock clock;
  headless::RecordingAudio audio(clock);
  rt::Platform p;
  p.audio = &audio;
  try {
    rt::Player player(clock, p, lib);
    player.boot();
    player.advanceTo(rt::atMicros(1000000));
    (void)player.drawList();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
