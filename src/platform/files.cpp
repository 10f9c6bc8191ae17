/*
 * Reads files within a byte limit, replaces them through a temporary file, locks a folder between
 * processes and finds a private folder for data. Both readers share readRegular, and pictureSize
 * works on the start of a file that it returns. writeNamedFile adds a check of the file's kind
 * before writeFileAtomic, whose temporary name removeLeftoverTemporary also uses to clear up after
 * a write cut short. Failed system calls are reported through a status, a false or empty result,
 * or a reason in words.
 */
#include "platform/files.h"
#include "platform/services.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {
std::string errorText(int err) { return std::strerror(err); }

const char* kindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISFIFO(m)) return "a FIFO";
  if (S_ISCHR(m)) return "a character device";
  if (S_ISBLK(m)) return "a block device";
  if (S_ISSOCK(m)) return "a socket";
  return "not a regular file";
}
}  // namespace

namespace {
// With `startOnly`, a longer file is cut to maxBytes; without it, such a file is refused as
// TooLarge.
FileText readRegular(const fs::path& file, size_t maxBytes, bool startOnly) {
  FileText out;
  // Non-blocking, so that a FIFO without a writer does not hold the open.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    // Missing is kept apart from Error, so that a caller can take an absent file for a new one.
    out.status = err == ENOENT ? FileText::Status::Missing : FileText::Status::Error;
    out.err = err;
    out.why = errorText(err);
    return out;
  }
  struct stat st {};
  // Asked of the open descriptor, not the path, so the answer is about the very file that is read
  // below.
  if (::fstat(fd, &st) != 0) {
    out.status = FileText::Status::Error;
    out.why = errorText(errno);
    ::close(fd);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.status = FileText::Status::NotRegular;
    out.why = std::string("it is ") + kindOf(st.st_mode);
    ::close(fd);
    return out;
  }
  if (!startOnly && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    out.status = FileText::Status::TooLarge;
    out.why = "it holds " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes);
    ::close(fd);
    return out;
  }
  // The size may change while it is read: read at most one byte beyond the limit to tell.
  std::string text;
  // With one byte to spare, a file of unchanged size needs no growing: 100 bytes get a buffer of
  // 101, the first read can fill 100 and the next returns 0, the end.
  text.resize(std::min(static_cast<size_t>(st.st_size), maxBytes) + 1);
  size_t got = 0;
  while (got < maxBytes + 1) {
    // Reached when the file holds more than fstat said. A reported size of 0 grows the buffer from
    // 1 to 66 to 196 bytes, up to maxBytes + 1.
    if (got == text.size()) text.resize(std::min(maxBytes + 1, text.size() * 2 + 64));
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.status = FileText::Status::Error;
      out.err = errno;
      out.why = errorText(errno);
      ::close(fd);
      return out;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // The extra byte has done its work: here it is dropped, while in a full read it proves that the
  // file is too large.
  if (startOnly && got > maxBytes) got = maxBytes;
  if (got > maxBytes) {
    out.status = FileText::Status::TooLarge;
    out.why = "it holds more than " + std::to_string(maxBytes) + " bytes";
    return out;
  }
  text.resize(got);
  out.status = FileText::Status::Ok;
  out.text = std::move(text);
  return out;
}
}  // namespace

FileText readSmallFile(const fs::path& file, size_t maxBytes) { return readRegular(file, maxBytes, false); }
FileText readFileStart(const fs::path& file, size_t bytes) { return readRegular(file, bytes, true); }

std::optional<PictureSize> pictureSize(const fs::path& file, std::string* why) {
  FileText head = readFileStart(file, 64 * 1024);
  if (!head.ok()) {
    if (why) *why = head.why;
    return std::nullopt;
  }
  const auto* d = reinterpret_cast<const unsigned char*>(head.text.data());
  const size_t n = head.text.size();
  // Neither helper checks bounds; the conditions on n before each use do.
  auto be16 = [&](size_t at) { return static_cast<int>((d[at] << 8) | d[at + 1]); };
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(d[at]) << 24) | (static_cast<uint32_t>(d[at + 1]) << 16) |
           (static_cast<uint32_t>(d[at + 2]) << 8) | static_cast<uint32_t>(d[at + 3]);
  };
  static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The signature takes 8 bytes and the chunk length 4, then comes "IHDR" at 12, the width at 16
  // and the height at 20. The last byte read is 23, hence at least 24.
  if (n >= 24 && std::memcmp(d, png, 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
    uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) {
      if (why) *why = "its PNG header gives no usable size";
      return std::nullopt;
    }
    return PictureSize{static_cast<int>(w), static_cast<int>(h)};
  }
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // JPEG: walk the marker segments to the first start of frame.
    size_t i = 2;
    while (i + 4 <= n) {
      if (d[i] != 0xFF) break;
      unsigned char m = d[i + 1];
      // A marker may be preceded by extra 0xFF fill bytes; step over one at a time.
      if (m == 0xFF) {
        ++i;
        continue;
      }
      // These markers stand alone with no length after them, so reading one would take the next
      // marker's bytes for it.
      if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
        i += 2;
        continue;
      }
      size_t len = static_cast<size_t>(be16(i + 2));
      // C4, C8 and CC lie in the range but start no frame: they are Huffman tables, a reserved
      // marker and arithmetic coding conditions.
      bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (sof && i + 9 <= n) {
        // Marker and length take 4 bytes and the sample precision 1, so the height is at i + 5 and
        // the width, after it, at i + 7.
        int h = be16(i + 5), w = be16(i + 7);
        if (w > 0 && h > 0) return PictureSize{w, h};
        break;
      }
      // The length counts its own two bytes, so less than 2 is malformed. A segment of length 16
      // at offset 2 puts the next marker at 2 + 2 + 16 = 20.
      if (len < 2) break;
      i += 2 + len;
    }
    if (why) *why = "its JPEG header gives no size in the first 64 KB";
    return std::nullopt;
  }
  if (why) *why = "it is neither a PNG nor a JPEG picture";
  return std::nullopt;
}

namespace {
fs::path temporaryOf(const fs::path& file) {
  fs::path tmp = file;
  tmp += ".tmp";
  return tmp;
}
}  // namespace

// The old file stays whole until the rename, which puts the finished text in its place in one
// step. The temporary lies in the same folder, as a rename cannot cross file systems.
bool writeFileAtomic(const fs::path& file, const std::string& text, std::string* why, unsigned mode) {
  auto failed = [&](const std::string& what, int err) {
    if (why) *why = what + ": " + errorText(err);
    return false;
  };
  const fs::path tmp = temporaryOf(file);
  // Whatever stands there goes first: opening it could block (a FIFO) or write through it.
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) moveAside(tmp);
  // A new file, nothing else: with O_EXCL the open neither follows a link nor opens what
  // another process put there meanwhile.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  static_cast<mode_t>(mode));
  if (fd < 0) return failed("cannot create " + tmp.string(), errno);
  // The error number is passed in as a value, because close and unlink may change errno before the
  // message is made.
  auto drop = [&](const std::string& what, int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return failed(what, err);
  };
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so a full disk is reported in its place.
    if (n <= 0) return drop("cannot write " + tmp.string(), n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  // Synced before the rename, so that after a crash the name does not lead to data that never
  // reached the disk.
  if (::fsync(fd) != 0) return drop("cannot sync " + tmp.string(), errno);
  // Not through drop, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failed("cannot close " + tmp.string(), err);
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failed("cannot replace " + file.string(), err);
  }
  return true;
}

bool writeNamedFile(const fs::path& file, const std::string& bytes, std::string* why) {
  struct stat st {};
  // stat follows links, so a link to a device is refused like the device itself. A file that does
  // not exist yet passes.
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (why) *why = file.string() + " is " + kindOf(st.st_mode) + "; nothing is written there";
    return false;
  }
  return writeFileAtomic(file, bytes, why, 0644);
}

void removeLeftoverTemporary(const fs::path& file) {
  const fs::path tmp = temporaryOf(file);
  struct stat st {};
  // lstat looks at the entry itself, so a link, a folder or a FIFO of that name is left alone.
  if (::lstat(tmp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(tmp.c_str());
}

// Tries at least once, even with waitMs 0. With 10 it tries at 0, 2, 4, 6, 8 and 10 ms, then gives
// up with the reason in why_; the descriptor stays open until the destructor.
FolderLock::FolderLock(const fs::path& dir, int waitMs) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    why_ = "cannot open " + dir.string() + ": " + errorText(errno);
    return;
  }
  // Another copy holds it for the few milliseconds of a write: try again now and then, and
  // give up before the caller's frame is lost.
  for (int waited = 0;; waited += 2) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      held_ = true;  // no locks here (ENOLCK, EINVAL): one copy at a time is all there is
      return;
    }
    if (waited >= waitMs) break;
    ::usleep(2000);
  }
  why_ = dir.string() + " is held by another copy of the app";
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // lets go of the lock
}

bool appendToRegularFile(const fs::path& file, const std::string& text) {
  // O_APPEND places each write at the current end, also when another process appends. A FIFO
  // without a reader fails to open instead of waiting, and the mode counts only for a file made
  // here.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // The kind is checked before the first byte goes out. A false result can still leave part of the
  // text written.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ::close(fd);
  return ok;
}

// Counts brackets outside strings in one pass without recursion, so deep text costs no stack:
// {"a":[1,"[["]} gives 2. It returns as soon as `stopAt` is reached, and does not check that the
// brackets match.
size_t jsonNesting(std::string_view text, size_t stopAt) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest >= stopAt) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket is ignored at depth 0, where the unsigned count would wrap round.
      --depth;
    }
  }
  return deepest;
}

bool moveAside(const fs::path& file, fs::path* to) {
  std::error_code ec;
  for (int n = 1; n < 10000; ++n) {
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(n);
    // The first free number is taken, so files set aside earlier are kept. symlink_status does not
    // follow links, so a dangling link counts as taken too.
    if (fs::symlink_status(aside, ec).type() != fs::file_type::not_found) continue;
    fs::rename(file, aside, ec);
    if (ec) return false;
    if (to) *to = aside;
    return true;
  }
  return false;
}

namespace {
// `dir` made (0700) if missing, then checked: a folder (not a link), ours, private.
bool privateFolder(const fs::path& dir, std::string& why) {
  // An entry that already exists is no failure yet; the checks below decide whether it will do.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "cannot make " + dir.string() + ": " + errorText(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    why = "cannot look at " + dir.string() + ": " + errorText(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = dir.string() + " is not a folder of its own (" + (S_ISLNK(st.st_mode) ? "a link" : kindOf(st.st_mode)) + ")";
    return false;
  }
  if (st.st_uid != ::getuid()) {
    why = dir.string() + " belongs to another user";
    return false;
  }
  // 077 masks the rights of group and others: 0755 leaves 055, so the folder is narrowed to 0700.
  // The owner was checked first.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    why = "cannot make " + dir.string() + " private: " + errorText(errno);
    return false;
  }
  return true;
}
}  // namespace

std::optional<fs::path> privateDataFolder(const std::string& name, std::string* why) {
  std::string w;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run && fs::path(run).is_absolute()) {
    struct stat st {};
    // The runtime folder itself must be ours and closed to others. If it is not, or the folder
    // inside it fails, the temporary folder is tried, and `why` then tells of that last attempt.
    if (::stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0) {
      fs::path dir = fs::path(run) / name;
      if (privateFolder(dir, w)) return dir;
    }
  }
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  // The temporary folder is shared between users, so the user id keeps their folders apart: "app"
  // for user 1000 becomes "app-1000".
  fs::path dir = tmp / (name + "-" + std::to_string(::getuid()));
  if (privateFolder(dir, w)) return dir;
  if (why) *why = w;
  return std::nullopt;
}

const AssetReader& fileAssets() {
  // Made on the first call and kept until the program ends; callers borrow the reference.
  static const FileAssets files;
  return files;
}

}  // namespace platform
