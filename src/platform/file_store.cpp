/*
 * Keeps each store as one JSON file in the provider's folder. FileStoreProvider::open turns a name
 * into a file name and gives the same FileStore for the same file; FileStore supplies the reading,
 * locking, writing and moving aside on which MergingStore builds. The provider must outlive its
 * stores, which ask it before each write whether that write is to fail.
 */
#include <cstdio>
#include <system_error>

#include "platform/files.h"
#include "platform/store.h"

namespace platform {

namespace fs = std::filesystem;

// Path separators become "_" like other characters outside the set, so the result stays one name
// within the folder: "a/b" gives "a_b".
std::string safeFileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    out += ok ? c : '_';
  }
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

namespace {

class FileStore : public MergingStore {
 public:
  FileStore(FileStoreProvider& owner, fs::path file) : owner_(owner), file_(std::move(file)) {
    {
      // What a write cut short left (the app killed mid-write) goes, unless another copy is
      // writing it now.
      FolderLock l(file_.parent_path(), 0);
      if (l.held()) removeLeftoverTemporary(file_);
    }
    // The folder lock is released by now: flock counts a second open of the same folder as another
    // holder, even within one process.
    start();
    if (!unreadable().empty())
      std::fprintf(stderr, "dravilo: cannot read %s (%s); it is left as it is and nothing is written over it\n",
                   file_.string().c_str(), unreadable().c_str());
  }

 protected:
  std::string where() const override { return file_.string(); }

  KeptStore read() override {
    FileText got = readSmallFile(file_, FileStoreProvider::MAX_BYTES);
    KeptStore k;
    // A missing file leaves the default state and no reason. The wrong kind or size makes the
    // store Unusable, while a failed read makes it Unreadable, as it tells nothing about the
    // contents.
    switch (got.status) {
      case FileText::Status::Missing: return k;
      case FileText::Status::Ok: return parseStore(std::move(got.text));
      case FileText::Status::NotRegular:
      case FileText::Status::TooLarge: k.state = KeptStore::State::Unusable; break;
      case FileText::Status::Error: k.state = KeptStore::State::Unreadable; break;
    }
    k.why = got.why;
    return k;
  }

  bool keepAside(const std::string& why) override {
    fs::path aside;
    if (!moveAside(file_, &aside)) {
      std::fprintf(stderr, "dravilo: %s is unusable (%s) and cannot be moved aside\n", file_.string().c_str(),
                   why.c_str());
      return false;
    }
    std::fprintf(stderr, "dravilo: %s is unusable (%s); kept as %s\n", file_.string().c_str(), why.c_str(),
                 aside.string().c_str());
    return true;
  }

  bool write(const std::string& text, std::string& why) override {
    if (owner_.takeWriteFailure()) {
      why = "writes to " + file_.parent_path().string() + " are failing";
      return false;
    }
    return writeFileAtomic(file_, text, &why);
  }

  bool lock(std::string& why) override {
    std::error_code ec;
    // The error is not looked at: if the folder could not be made, opening it for the lock fails
    // and gives the reason.
    fs::create_directories(file_.parent_path(), ec);
    lock_.emplace(file_.parent_path());
    if (lock_->held()) return true;
    why = lock_->why();
    lock_.reset();
    return false;
  }

  void unlock() override { lock_.reset(); }

 private:
  FileStoreProvider& owner_;
  fs::path file_;
  std::optional<FolderLock> lock_;
};

}  // namespace

FileStoreProvider::FileStoreProvider(fs::path dir) : dir_(std::move(dir)) {}

std::shared_ptr<Store> FileStoreProvider::open(const std::string& name) {
  const std::string file = safeFileName(name) + ".json";
  // Keyed by the file name, not the store's name, so that two names leading to one file share one
  // store.
  auto& s = open_[file];
  if (!s) s = std::make_shared<FileStore>(*this, dir_ / file);
  return s;
}

bool FileStoreProvider::takeWriteFailure() {
  // Zero lets writes through, a positive count fails that many, and a negative one fails them
  // until it is changed.
  if (failWrites_ == 0) return false;
  if (failWrites_ > 0) --failWrites_;
  return true;
}

}  // namespace platform
