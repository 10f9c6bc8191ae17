#include "runtime/sound.h"

#include "runtime/player.h"

namespace rt {

void SoundChannel::stop() const {
  if (Player::exists())
    if (auto* a = Player::get().platform().audio) a->stop(id_);
}

bool SoundChannel::playing() const {
  if (!Player::exists()) return false;
  auto* a = Player::get().platform().audio;
  return a && a->isPlaying(id_);
}

std::optional<SoundChannel> Sound::play(double startMs) const {
  if (!Player::exists()) return std::nullopt;
  auto* a = Player::get().platform().audio;
  if (!a) return std::nullopt;
  auto id = a->play(name_, startMs, false);
  if (!id) return std::nullopt;
  return SoundChannel(*id, name_);
}

int Sound::lengthMs() const {
  if (!Player::exists()) return -1;
  auto* a = Player::get().platform().audio;
  return a ? a->lengthMs(name_) : -1;
}

}  // namespace rt
