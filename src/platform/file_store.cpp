#include <cstdio>
#include <system_error>

#include "platform/files.h"
#include "platform/store.h"

namespace platform {

namespace fs = std::filesystem;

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

class FileStore : public Store {
 public:
  FileStore(FileStoreProvider& owner, fs::path file) : owner_(owner), file_(std::move(file)) { load(); }

  std::optional<nlohmann::json> get(const std::string& key) const override {
    auto it = data_.find(key);
    if (it == data_.end()) return std::nullopt;
    return *it;
  }

  void set(const std::string& key, nlohmann::json value) override { data_[key] = std::move(value); }

  bool flush() override {
    error_.clear();
    if (owner_.takeWriteFailure()) {
      error_ = "writes to " + file_.parent_path().string() + " are failing";
      return false;
    }
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    return writeFileAtomic(file_, data_.dump(), &error_);
  }

  std::string lastError() const override { return error_; }

 private:
  void load() {
    data_ = nlohmann::json::object();
    FileText got = readSmallFile(file_, FileStoreProvider::MAX_BYTES);
    if (got.status == FileText::Status::Missing) return;
    std::string why = got.why;
    if (got.ok()) {
      // Depth first: a deeply nested value would overflow the stack when it is written again.
      if (jsonNesting(got.text, FileStoreProvider::MAX_DEPTH + 1) > FileStoreProvider::MAX_DEPTH) {
        why = "it nests deeper than " + std::to_string(FileStoreProvider::MAX_DEPTH) + " levels";
      } else {
        auto parsed = nlohmann::json::parse(got.text, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object()) {
          data_ = std::move(parsed);
          return;
        }
        why = parsed.is_discarded() ? "it is not valid JSON" : "its top level is not an object";
      }
    } else if (got.status == FileText::Status::Error) {
      // Unreadable for now (access refused, say): leave it where it is and start empty.
      std::fprintf(stderr, "dravilo: cannot read %s: %s; starting empty\n", file_.string().c_str(), why.c_str());
      return;
    }
    // Unusable: keep it under a new name, never overwrite it, and start empty.
    fs::path aside;
    if (moveAside(file_, &aside))
      std::fprintf(stderr, "dravilo: %s is unusable (%s); kept as %s\n", file_.string().c_str(), why.c_str(),
                   aside.string().c_str());
    else
      std::fprintf(stderr, "dravilo: %s is unusable (%s) and cannot be moved aside\n", file_.string().c_str(),
                   why.c_str());
  }

  FileStoreProvider& owner_;
  fs::path file_;
  nlohmann::json data_;
  std::string error_;
};

}  // namespace

FileStoreProvider::FileStoreProvider(fs::path dir) : dir_(std::move(dir)) {}

std::shared_ptr<Store> FileStoreProvider::open(const std::string& name) {
  const std::string file = safeFileName(name) + ".json";
  auto& s = open_[file];
  if (!s) s = std::make_shared<FileStore>(*this, dir_ / file);
  return s;
}

bool FileStoreProvider::takeWriteFailure() {
  if (failWrites_ == 0) return false;
  if (failWrites_ > 0) --failWrites_;
  return true;
}

}  // namespace platform
