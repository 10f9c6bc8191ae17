#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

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
    if (owner_.takeWriteFailure()) return false;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    fs::path tmp = file_;
    tmp += ".tmp";
    std::string text = data_.dump();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) {
        ::close(fd);
        fs::remove(tmp, ec);
        return false;
      }
      done += static_cast<size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
      fs::remove(tmp, ec);
      return false;
    }
    fs::rename(tmp, file_, ec);
    if (ec) {
      fs::remove(tmp, ec);
      return false;
    }
    return true;
  }

 private:
  void load() {
    data_ = nlohmann::json::object();
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto parsed = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
      data_ = std::move(parsed);
      return;
    }
    // Unreadable: keep the file under a new name, never overwrite it, and start empty.
    for (int n = 1; n < 10000; ++n) {
      fs::path aside = file_;
      aside += ".corrupt-" + std::to_string(n);
      if (fs::exists(aside, ec)) continue;
      fs::rename(file_, aside, ec);
      break;
    }
  }

  FileStoreProvider& owner_;
  fs::path file_;
  nlohmann::json data_;
};

}  // namespace

FileStoreProvider::FileStoreProvider(fs::path dir) : dir_(std::move(dir)) {}

std::shared_ptr<Store> FileStoreProvider::open(const std::string& name) {
  return std::make_shared<FileStore>(*this, dir_ / (safeFileName(name) + ".json"));
}

bool FileStoreProvider::takeWriteFailure() {
  if (failWrites_ == 0) return false;
  if (failWrites_ > 0) --failWrites_;
  return true;
}

}  // namespace platform
