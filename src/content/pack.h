#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/services.h"
#include "runtime/library.h"

namespace content {

struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a pack may ask for: the scene file's size and nesting, how deeply symbols place symbols,
// and how many objects one symbol makes in all.
inline constexpr size_t MAX_SCENE_BYTES = size_t{64} << 20;
inline constexpr size_t MAX_JSON_DEPTH = 64;
inline constexpr int MAX_NESTING = 32;
inline constexpr int64_t MAX_OBJECTS = 200000;

// Loads scene.json of a pack folder into a symbol library. Throws PackError with a clear
// message when the file is missing or malformed.
std::shared_ptr<rt::Library> loadPack(const std::string& dir,
                                      const platform::AssetReader& assets = platform::fileAssets());
// The same from text (tests, fuzzing); `baseDir` is where file paths are relative to.
std::shared_ptr<rt::Library> parseScene(const std::string& json, const std::string& baseDir);

}  // namespace content
