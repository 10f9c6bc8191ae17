// The Vorbis decoder (Debian's libstb-dev header), compiled once for the headless backend, which
// reads the pack's sounds only to draw their waveforms.
#include <stb/stb_vorbis.h>
