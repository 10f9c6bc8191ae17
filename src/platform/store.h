#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// A per-app key-value store of JSON values. Another copy of the app (a second window, a second
// tab) may use the same store at the same time: each copy's changes are kept as changes, and
// `flush` applies them to the store as it is kept now (read, merge, write), so that neither
// copy's changes are lost. `flush` says whether the write worked; a failed write keeps the
// changes in memory and the next flush tries them again.
class Store {
 public:
  // Worked out from the value the store holds for the key when it is written (null: none).
  using Change = std::function<nlohmann::json(const nlohmann::json&)>;

  virtual ~Store() = default;
  virtual std::optional<nlohmann::json> get(const std::string& key) const = 0;
  // The key's whole value replaced.
  virtual void set(const std::string& key, nlohmann::json value) = 0;
  // One part of the key's value changed (one page's mark, one setting): `part` names it, and a
  // later change of the same part takes the earlier one's place. Seen by `get` at once.
  virtual void change(const std::string& key, const std::string& part, Change fn) = 0;
  virtual bool flush() = 0;
  // Takes in what other copies have written since: true when a value this copy sees changed
  // since the last call.
  virtual bool refresh() { return false; }
  // Why the store could not be read though it is there ("" when it could): such a store is
  // never written over, and every flush fails until it can be read again.
  virtual std::string unreadable() const { return {}; }
  // Why the last flush failed, for a log line ("" when it did not, or nobody knows).
  virtual std::string lastError() const { return {}; }
};

class StoreProvider {
 public:
  virtual ~StoreProvider() = default;
  virtual std::shared_ptr<Store> open(const std::string& name) = 0;
};

// The store as its backend finds it where it is kept.
struct KeptStore {
  enum class State { Missing, Ok, Unusable, Unreadable };
  State state = State::Missing;
  nlohmann::json values;  // with Ok: an object
  std::string text;       // with Ok: as it was read
  std::string why;        // with Unusable and Unreadable
};

// What every backend's store shares: the values last read from where the store is kept, with
// this run's changes not yet written applied over them. A backend says how the store is kept:
// read, put an unusable one aside, write, and lock it against the other copies meanwhile.
class MergingStore : public Store {
 public:
  std::optional<nlohmann::json> get(const std::string& key) const override;
  void set(const std::string& key, nlohmann::json value) override;
  void change(const std::string& key, const std::string& part, Change fn) override;
  bool flush() override;
  bool refresh() override;
  std::string unreadable() const override { return unreadable_; }
  std::string lastError() const override { return error_; }
  // Changes not yet written.
  size_t pending() const { return pending_.size(); }

 protected:
  // The first read; a backend calls it from its constructor.
  void start();
  // Where the store is kept, for messages.
  virtual std::string where() const = 0;
  virtual KeptStore read() = 0;
  // Puts an unusable store aside where it is never written over; false when it cannot be.
  virtual bool keepAside(const std::string& why) = 0;
  virtual bool write(const std::string& text, std::string& why) = 0;
  // Held over a flush's read and write; false (and why) when the store cannot be had now.
  virtual bool lock(std::string&) { return true; }
  virtual void unlock() {}
  // A refresh reads the store again only when this says so.
  virtual bool mayHaveChanged() { return true; }

 private:
  struct Pending {
    std::string key, part;  // part "": the whole value
    Change fn;
  };
  nlohmann::json applied(nlohmann::json base) const;
  void rebase(nlohmann::json base, std::string text);
  nlohmann::json base_ = nlohmann::json::object(), view_ = nlohmann::json::object();
  std::string baseText_;
  std::vector<Pending> pending_;
  std::string unreadable_, error_;
  bool changed_ = false;
};

// Stores as files NAME.json in one folder. Writes are atomic (temporary file, flush, rename),
// so a crash mid-write leaves the previous file whole, and made under a lock on the folder, so
// that two copies of the app merge their changes one after the other. A file that cannot be
// used (not valid JSON, not an object, nested deeper than MAX_DEPTH, larger than MAX_BYTES, or
// no regular file at all) is moved aside as NAME.json.corrupt-N (never overwritten) and the
// store starts empty; one that is there but cannot be read (access refused) is left where it
// is and never written over. A store opened twice by name is the same store, so values that
// could not be written are still there for the rest of the run.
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

// How a stored text reads as a store: Ok with its values, or Unusable and why (not JSON, not
// an object, nested deeper than MAX_DEPTH).
KeptStore parseStore(std::string text);

// Store names become file names: anything outside [A-Za-z0-9_.-] is replaced, so a name
// can never leave the store folder.
std::string safeFileName(const std::string& name);

}  // namespace platform
