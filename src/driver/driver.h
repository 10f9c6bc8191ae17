#pragma once
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "shell/app_state.h"

namespace rt {
class StageRenderer;
class TextMetrics;
}

namespace driver {

struct Options {
  std::string pack;      // pack folder
  std::string dataDir;   // the app's data folder, kept between runs
  std::string script;    // command file, "-" for standard input
  rt::StageRenderer* renderer = nullptr;  // for `shot`; may be null
  rt::TextMetrics* text = nullptr;        // may be null
  // Platform services to leave out, as a platform without them runs: any of "dialog",
  // "notifications", "share", "mail", "rate".
  std::vector<std::string> without;
  // A WAV file that feeds the microphone (recorded for as long as it is held); empty: no
  // microphone.
  std::string captureFile;
  // The learner's settings for the run (`--setting`), over the stored ones, at every boot.
  std::vector<std::pair<std::string, std::string>> settings;
  // How each run is set up (the edition, the pointer tracker).
  RunConfig config;
};

// Boots the app on the headless backend and runs the script; one JSON object a line for
// each command that answers. Returns the process exit code.
int run(const Options& o, std::istream& in, std::ostream& out);

}  // namespace driver
