/*
 * Starts a named sound and wraps the resulting channel so callers can stop it.
 */
#include "runtime/sound.h"

namespace rt {

std::optional<SoundChannel> Sound::play(AudioBackend* audio, double startMs) const {
  if (!audio) return std::nullopt;
  auto id = audio->play(name_, startMs, false);
  if (!id) return std::nullopt;
  return SoundChannel(*audio, *id, name_);
}

}  // namespace rt
