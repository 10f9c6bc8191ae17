#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/library.h"

namespace content {

struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Loads scene.json of a pack folder into a symbol library. Throws PackError with a clear
// message when the file is missing or malformed.
std::shared_ptr<rt::Library> loadPack(const std::string& dir);
// The same from text (tests, fuzzing); `baseDir` is where file paths are relative to.
std::shared_ptr<rt::Library> parseScene(const std::string& json, const std::string& baseDir);

}  // namespace content
