#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reading a small file that someone else may have replaced with anything: only a regular file
// is read (a folder, a FIFO or a device is refused without blocking), and never more than
// `maxBytes`.
struct FileText {
  enum class Status { Ok, Missing, NotRegular, TooLarge, Error };
  Status status = Status::Missing;
  int err = 0;  // errno of a failed open or read
  std::string text;
  std::string why;  // for a log line: what was found instead of a readable file
  bool ok() const { return status == Status::Ok; }
};
FileText readSmallFile(const std::filesystem::path& file, size_t maxBytes);
// The first `bytes` of a regular file of any size (fewer when it is shorter).
FileText readFileStart(const std::filesystem::path& file, size_t bytes);

// The pixel size of a PNG or JPEG picture read from its header, without decoding it; nothing
// (and `why`) when the file cannot be read or is neither.
struct PictureSize {
  int w = 0, h = 0;
};
std::optional<PictureSize> pictureSize(const std::filesystem::path& file, std::string* why = nullptr);

// Writes `text` to `file` atomically: a temporary file beside it, written, synced and renamed
// over it. On failure nothing is left behind but the previous file, and `why` says what failed.
bool writeFileAtomic(const std::filesystem::path& file, const std::string& text, std::string* why = nullptr);

// Appends `text` to a regular file (created when missing); anything else there is left alone.
bool appendToRegularFile(const std::filesystem::path& file, const std::string& text);

// How deeply the arrays and objects of a JSON text nest (brackets inside strings not counted),
// counting no further than `stopAt`; cheap enough to run before parsing.
size_t jsonNesting(std::string_view text, size_t stopAt);

// Moves a file that cannot be used aside as FILE.corrupt-N (the first free N), never over
// another; false when it could not be moved.
bool moveAside(const std::filesystem::path& file, std::filesystem::path* to = nullptr);

// The app's data folder when the system names no home for it (HOME and XDG_DATA_HOME unset):
// $XDG_RUNTIME_DIR/NAME when that folder is ours, else TMPDIR/NAME-UID. The folder is made
// private (0700) and must be a real folder owned by this user, never a link; nothing (and
// `why`) when no such folder can be had.
std::optional<std::filesystem::path> privateDataFolder(const std::string& name, std::string* why = nullptr);

}  // namespace platform
