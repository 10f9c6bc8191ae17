#pragma once
// The audio interface belongs to the runtime, which calls it; backends implement it by these names.
#include "runtime/audio_backend.h"

namespace platform {
using ChannelId = rt::ChannelId;
using AudioBackend = rt::AudioBackend;
}  // namespace platform
