// The Vorbis decoder, compiled once for the browser build (Debian's libstb-dev header).
#include <stb/stb_vorbis.h>
