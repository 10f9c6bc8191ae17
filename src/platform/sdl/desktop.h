#pragma once
// The desktop backend as the command line chooses it: a run in a window, pictures without one,
// the exit confirmation's own process. Nothing here names a type of SDL's, so that the command
// line includes this and no SDL header.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "runtime/draw.h"
#include "runtime/library.h"

namespace sdl {

// The exit confirmation and the rate prompt are boxes of their own process, started by the app
// as `PROGRAM --message-box ...`: this says whether the command line is one, and runs it.
bool isMessageBoxCall(int argc, char** argv);
int messageBoxMain(int argc, char** argv);

// SDL's per-user folder for the app's data, else (no HOME) a private folder of this user's;
// "" (with a message) when there is neither.
std::string defaultDataDir();

// Pictures without a window: the pack's fonts (`baseDir`, role -> file), a renderer that draws
// the stage and writes PNG files, and text metrics as the window measures text.
class Pictures {
 public:
  Pictures(const std::string& baseDir, const std::map<std::string, std::string>& fonts);
  explicit Pictures(const rt::Library& lib) : Pictures(lib.baseDir, lib.fonts) {}
  ~Pictures();
  rt::StageRenderer& renderer();
  rt::TextMetrics& text();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A run in a window, with the desktop's services on `dataDir`.
struct WindowRun {
  std::string dataDir;      // "" for the default (defaultDataDir)
  bool mute = false;        // no audio device at all
  std::string captureFile;  // a WAV file that feeds the microphone instead of the device
  // Loads the pack; it runs on a worker while the window opens, and throws with the reason.
  std::function<std::shared_ptr<rt::Library>()> load;
  // Before the run starts on the pack: an exit code when it must not.
  std::function<std::optional<int>(const rt::Library&)> check;
  // Composes the run on the window's parts.
  std::function<std::unique_ptr<platform::Run>(rt::Clock&, const platform::Backend&, std::shared_ptr<rt::Library>)> start;
  // The stage as shown in the window, saved as a PNG this long after the start, and the run
  // ends ("": the run goes on until the app exits).
  std::string screenshot;
  int screenshotAfterMs = 1500;
};

// Opens the window (a window nobody could see is refused, unless only a screenshot is asked
// for), runs until the app exits or the screenshot is saved. The process's exit code.
int runWindow(const WindowRun& w);

}  // namespace sdl
