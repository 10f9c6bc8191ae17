#pragma once
// What the learner has done that outlives the run, kept in the app's store beside the bookmarks:
// the last page opened, the items heard in each chapter, and the settings. Each is written as a
// change to what the store holds then (an item added, one setting set), so that another copy of
// the app writing the same store loses nothing. A value that cannot be used gives its default
// and costs nothing else; a write that fails keeps everything in memory for the run and is
// reported through `onSaveFailed`.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store.h"
#include "shell/learner.h"

// One row of the chapter index: its key, the pages it covers and the items that speak on a tap
// there (as the pack gives them).
struct ChapterItems {
  std::string key;
  int first = 0, last = 0;
  std::set<std::string> items;
};

class LearnerRecord {
 public:
  static inline const std::string LAST_PAGE_KEY = "lastPage";
  static inline const std::string HEARD_KEY = "heard";
  static inline const std::string SETTINGS_KEY = "settings";

  // The book this record is about: its page count and the index's chapters with their items.
  void setBook(int pageCount, std::vector<ChapterItems> chapters);
  const std::vector<ChapterItems>& chapters() const { return chapters_; }
  int pageCount() const { return pageCount_; }

  // Reads the record from `store` (null: nothing is kept, the defaults hold); what could not
  // be used is said in `complaints`. The settings as stored are returned (null when none are),
  // for LearnerSettings::read.
  nlohmann::json load(std::shared_ptr<platform::Store> store, std::vector<std::string>* complaints = nullptr);
  bool loaded() const { return loaded_; }
  // Reads the record again from the store (another copy of the app wrote it); the settings as
  // stored.
  nlohmann::json reread();

  // The last page opened (0 when none is known).
  int lastPage() const { return lastPage_; }
  void pageOpened(int page);

  // An item spoke on a tap: it counts as heard in every chapter that has it.
  void heard(const std::string& item);
  int heardIn(const std::string& chapterKey) const;
  int totalIn(const std::string& chapterKey) const;
  // {chapterKey: {"heard", "total"}} for every chapter of the index.
  nlohmann::json progressJson() const;

  // Keeps setting `name` as `s` has it, the other settings in the store as they are there.
  void saveSetting(const std::string& name, const LearnerSettings& s);

  std::function<void(const std::string& detail)> onSaveFailed;

  // How the stored values read, on their own: a page outside 2..pageCount (the index, page 1,
  // is never the place to continue at) or a value of the wrong type reads as none.
  // What could not be used goes into `complaints` (when given).
  static int readLastPage(const std::optional<nlohmann::json>& v, int pageCount,
                          std::vector<std::string>* complaints = nullptr);
  // Chapter key -> the heard items' names; entries of the wrong type are dropped, keys the
  // book no longer has are kept as they are (they count for nothing).
  static nlohmann::json readHeard(const std::optional<nlohmann::json>& v, std::vector<std::string>* complaints = nullptr);

 private:
  void write();
  void readBack();
  const ChapterItems* chapter(const std::string& key) const;

  std::shared_ptr<platform::Store> store_;
  int pageCount_ = 0;
  std::vector<ChapterItems> chapters_;
  bool loaded_ = false;
  int lastPage_ = 0;
  nlohmann::json heard_ = nlohmann::json::object();
};
