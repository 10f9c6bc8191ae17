/*
 * Keeps the last page and the heard items in memory and carries changes to the store. setBook has
 * to come before load, since stored pages are checked against the page count. Without a store the
 * memory copies still change and nothing is written. Heard items and settings are merged into what
 * the store holds at that moment, then flushed.
 */
#include "shell/learner_record.h"

#include <algorithm>

void LearnerRecord::setBook(int pageCount, std::vector<ChapterItems> chapters) {
  pageCount_ = pageCount;
  chapters_ = std::move(chapters);
}

// With 40 pages, 2 to 40 are kept, while 1 and 41 give 0 without a complaint. A fractional type
// such as 5.0 is refused with one.
int LearnerRecord::readLastPage(const std::optional<nlohmann::json>& v, int pageCount,
                               std::vector<std::string>* complaints) {
  if (!v || v->is_null()) return 0;
  if (!v->is_number_integer()) {
    if (complaints) complaints->push_back(std::string("the stored last page is ") + v->type_name() + ", not a page");
    return 0;
  }
  // Read as long long so that a huge stored number meets the range check before it is narrowed to
  // int.
  long long p = v->get<long long>();
  // The index (1) is never kept; a page past the end is a book that has shrunk.
  return p >= 2 && p <= pageCount ? static_cast<int>(p) : 0;
}

nlohmann::json LearnerRecord::readHeard(const std::optional<nlohmann::json>& v, std::vector<std::string>* complaints) {
  nlohmann::json out = nlohmann::json::object();
  if (!v || v->is_null()) return out;
  if (!v->is_object()) {
    if (complaints) complaints->push_back(std::string("the stored items heard are ") + v->type_name() + ", not an object");
    return out;
  }
  // Counts a chapter whose value is no list as one, and each entry that is not a string.
  // ["b","a","b",3] becomes ["a","b"] with one odd entry.
  size_t odd = 0;
  for (auto it = v->begin(); it != v->end(); ++it) {
    if (!it.value().is_array()) {
      ++odd;
      continue;
    }
    std::set<std::string> names;
    for (const auto& e : it.value())
      if (e.is_string()) names.insert(e.get<std::string>());
      else ++odd;
    out[it.key()] = names;  // sorted, once each
  }
  if (odd && complaints)
    complaints->push_back(std::to_string(odd) + " stored entries of the items heard are of the wrong type; dropped");
  return out;
}

nlohmann::json LearnerRecord::load(std::shared_ptr<platform::Store> store, std::vector<std::string>* complaints) {
  store_ = std::move(store);
  loaded_ = true;
  if (!store_) return nullptr;
  lastPage_ = readLastPage(store_->get(LAST_PAGE_KEY), pageCount_, complaints);
  heard_ = readHeard(store_->get(HEARD_KEY), complaints);
  auto s = store_->get(SETTINGS_KEY);
  return s ? *s : nlohmann::json(nullptr);
}

nlohmann::json LearnerRecord::reread() {
  if (!store_) return nullptr;
  readBack();
  auto s = store_->get(SETTINGS_KEY);
  return s ? *s : nlohmann::json(nullptr);
}

// Passes no complaints list, so unusable values turn into defaults silently on a re-read.
void LearnerRecord::readBack() {
  lastPage_ = readLastPage(store_->get(LAST_PAGE_KEY), pageCount_);
  heard_ = readHeard(store_->get(HEARD_KEY));
}

// Dereferences the store unchecked; callers must have returned already when there is none.
void LearnerRecord::write() {
  if (!store_->flush() && onSaveFailed) onSaveFailed(store_->lastError());
}

void LearnerRecord::pageOpened(int page) {
  // Opening the same page again stops here, which spares a flush.
  if (page < 2 || page > pageCount_ || page == lastPage_) return;
  lastPage_ = page;
  if (!store_) return;
  store_->set(LAST_PAGE_KEY, lastPage_);
  write();
}

void LearnerRecord::heard(const std::string& item) {
  // Gathers just the chapters where the item is new. If it sits in two and was heard in one, only
  // the other's key is written; a repeated tap leaves this empty and never reaches the store.
  std::vector<std::string> keys;
  for (const ChapterItems& c : chapters_) {
    if (!c.items.count(item)) continue;
    nlohmann::json& list = heard_[c.key];
    // Indexing a chapter with nothing heard yet creates a null, which must become a list before
    // the search and push.
    if (!list.is_array()) list = nlohmann::json::array();
    if (std::find(list.begin(), list.end(), item) != list.end()) continue;
    list.push_back(item);
    keys.push_back(c.key);
  }
  if (keys.empty() || !store_) return;
  // The item added to what the store holds then: another copy's items stay.
  store_->change(HEARD_KEY, item, [keys, item](const nlohmann::json& stored) {
    nlohmann::json h = stored.is_object() ? stored : nlohmann::json::object();
    for (const std::string& k : keys) {
      nlohmann::json& list = h[k];
      if (!list.is_array()) list = nlohmann::json::array();
      if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    return h;
  });
  write();
  // Memory takes over the stored lists, so items added by another copy count from now on.
  readBack();
}

const ChapterItems* LearnerRecord::chapter(const std::string& key) const {
  for (const ChapterItems& c : chapters_)
    if (c.key == key) return &c;
  return nullptr;
}

// Names are unique within a list, so the count can't exceed totalIn. Heard a, b and x against
// items a, b and c gives 2 of 3.
int LearnerRecord::heardIn(const std::string& key) const {
  const ChapterItems* c = chapter(key);
  auto it = heard_.find(key);
  if (!c || it == heard_.end()) return 0;
  int n = 0;
  for (const auto& e : *it)
    if (e.is_string() && c->items.count(e.get<std::string>())) ++n;  // items the pack still has
  return n;
}

int LearnerRecord::totalIn(const std::string& key) const {
  const ChapterItems* c = chapter(key);
  return c ? static_cast<int>(c->items.size()) : 0;
}

nlohmann::json LearnerRecord::progressJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const ChapterItems& c : chapters_) out[c.key] = {{"heard", heardIn(c.key)}, {"total", totalIn(c.key)}};
  return out;
}

void LearnerRecord::saveSetting(const std::string& name, const LearnerSettings& s) {
  if (!store_) return;
  nlohmann::json all = s.toJson();
  // A name the settings don't hold writes nothing.
  if (!all.contains(name)) return;
  // Replaces one key: saving speed 0.75 over {"speed":1,"repeatGap":0} leaves repeatGap as stored.
  store_->change(SETTINGS_KEY, name, [name, value = all[name]](const nlohmann::json& stored) {
    nlohmann::json out = stored.is_object() ? stored : nlohmann::json::object();
    out[name] = value;
    return out;
  });
  write();
}
