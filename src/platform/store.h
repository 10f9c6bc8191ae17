#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// A per-app key-value store of JSON values. `flush` writes it to the device and says whether
// that worked; a failed write leaves the values in memory as they are.
class Store {
 public:
  virtual ~Store() = default;
  virtual std::optional<nlohmann::json> get(const std::string& key) const = 0;
  virtual void set(const std::string& key, nlohmann::json value) = 0;
  virtual bool flush() = 0;
};

class StoreProvider {
 public:
  virtual ~StoreProvider() = default;
  virtual std::shared_ptr<Store> open(const std::string& name) = 0;
};

// Stores as files NAME.json in one folder. Writes are atomic (temporary file, flush, rename),
// so a crash mid-write leaves the previous file whole. A file that cannot be parsed is moved
// aside as NAME.json.corrupt-N (never overwritten) and the store starts empty.
class FileStoreProvider : public StoreProvider {
 public:
  explicit FileStoreProvider(std::filesystem::path dir);
  std::shared_ptr<Store> open(const std::string& name) override;
  const std::filesystem::path& dir() const { return dir_; }

  // Failure injection for tests: the next `n` writes fail (negative: all writes fail).
  void failWrites(int n) { failWrites_ = n; }
  bool takeWriteFailure();

 private:
  std::filesystem::path dir_;
  int failWrites_ = 0;
};

// Store names become file names: anything outside [A-Za-z0-9_.-] is replaced, so a name
// can never leave the store folder.
std::string safeFileName(const std::string& name);

}  // namespace platform
