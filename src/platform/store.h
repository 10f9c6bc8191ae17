#pragma once
#include <filesystem>
#include <map>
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
  // Why the last flush failed, for a log line ("" when it did not, or nobody knows).
  virtual std::string lastError() const { return {}; }
};

class StoreProvider {
 public:
  virtual ~StoreProvider() = default;
  virtual std::shared_ptr<Store> open(const std::string& name) = 0;
};

// Stores as files NAME.json in one folder. Writes are atomic (temporary file, flush, rename),
// so a crash mid-write leaves the previous file whole. A file that cannot be used (not valid
// JSON, not an object, nested deeper than MAX_DEPTH, larger than MAX_BYTES, or no regular file
// at all) is moved aside as NAME.json.corrupt-N (never overwritten) and the store starts empty.
// A store opened twice by name is the same store, so values that could not be written are
// still there for the rest of the run.
class FileStoreProvider : public StoreProvider {
 public:
  static constexpr size_t MAX_BYTES = 256 * 1024;
  static constexpr size_t MAX_DEPTH = 32;

  explicit FileStoreProvider(std::filesystem::path dir);
  std::shared_ptr<Store> open(const std::string& name) override;
  const std::filesystem::path& dir() const { return dir_; }
  // Forgets the stores opened so far: the next open reads the file again (a new run).
  void closeAll() { open_.clear(); }

  // Failure injection for tests: the next `n` writes fail (negative: all writes fail).
  void failWrites(int n) { failWrites_ = n; }
  bool takeWriteFailure();

 private:
  std::filesystem::path dir_;
  int failWrites_ = 0;
  std::map<std::string, std::shared_ptr<Store>> open_;
};

// Store names become file names: anything outside [A-Za-z0-9_.-] is replaced, so a name
// can never leave the store folder.
std::string safeFileName(const std::string& name);

}  // namespace platform
