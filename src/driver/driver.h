#pragma once
#include <iosfwd>
#include <string>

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
};

// Boots the app on the headless backend and runs the script; one JSON object a line for
// each command that answers. Returns the process exit code.
int run(const Options& o, std::istream& in, std::ostream& out);

}  // namespace driver
