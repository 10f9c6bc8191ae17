#pragma once
// Slower speech with its pitch kept: a time stretcher by waveform-similarity overlap-add.
// Every backend makes its slowed sounds with it, so that the desktop and the browser sound the
// same and the headless lengths are the real ones.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// The number of frames a sound of `frames` frames has once played at `speed` (1 leaves it as
// it is): frames / speed, rounded. Every backend's slowed sound has exactly this length.
size_t stretchedFrames(size_t frames, double speed);

// `frames` frames of interleaved 16-bit samples played at `speed` (0.25..4) with the pitch kept:
// stretchedFrames(frames, speed) frames back. Short windows (25 ms, half overlapping) are laid
// at 1 / speed the input's pace, each moved by up to ±10 ms to where it best continues the
// last one, so that the voice's periods join without a click. Speed 1 copies.
std::vector<int16_t> stretch(const int16_t* samples, size_t frames, int channels, int rate, double speed);

}  // namespace rt
