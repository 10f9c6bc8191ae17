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

// The most the app reads of each kind of file it is given: a larger one is refused, its size
// named. Each is well above what the pack holds (a sound of a few hundred KB, fonts under 1 MB).
inline constexpr size_t MAX_SOUND_BYTES = size_t{32} << 20;
inline constexpr size_t MAX_FONT_BYTES = size_t{32} << 20;
inline constexpr size_t MAX_PICTURE_BYTES = size_t{32} << 20;
// The microphone's WAV file: about six minutes of 44.1 kHz 16-bit stereo.
inline constexpr size_t MAX_CAPTURE_BYTES = size_t{64} << 20;
// A sound's file, read as every sound is: a regular file of at most MAX_SOUND_BYTES.
inline FileText readSoundFile(const std::filesystem::path& file) { return readSmallFile(file, MAX_SOUND_BYTES); }

// The pixel size of a PNG or JPEG picture read from its header, without decoding it; nothing
// (and `why`) when the file cannot be read or is neither.
struct PictureSize {
  int w = 0, h = 0;
};
std::optional<PictureSize> pictureSize(const std::filesystem::path& file, std::string* why = nullptr);

// Writes `text` to `file` atomically: a temporary file beside it (FILE.tmp), written, synced
// and renamed over it. Whatever stands at FILE.tmp (a leftover of a write that was cut short, a
// FIFO, a folder) is removed or moved aside first, never written through. On failure nothing is
// left behind but the previous file, and `why` says what failed.
// The file is made private (0600) unless `mode` says otherwise (the umask applies).
bool writeFileAtomic(const std::filesystem::path& file, const std::string& text, std::string* why = nullptr,
                     unsigned mode = 0600);
// Writes `bytes` to a file named by whoever runs the app (a screenshot, a tour's pages): as
// writeFileAtomic, but something there that is no regular file (a FIFO, a device, a folder) is
// refused at once and left alone. Made 0644 (the umask applies), as a program's output is.
bool writeNamedFile(const std::filesystem::path& file, const std::string& bytes, std::string* why = nullptr);
// Removes FILE.tmp when it is a regular file (what a write cut short leaves).
void removeLeftoverTemporary(const std::filesystem::path& file);

// A lock on a folder that one copy of the app holds at a time (on the folder itself, so that
// no lock file is left in it), held while a store there is read and written again. It is tried
// for up to `waitMs`, never longer: `held()` false and `why()` when another copy kept it that
// long or the folder cannot be opened. Where the file system keeps no locks it counts as held.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& dir, int waitMs = 250);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return held_; }
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  std::string why_;
};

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
