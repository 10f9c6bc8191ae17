#include "shell/learner_record.h"

#include <algorithm>

void LearnerRecord::setBook(int pageCount, std::vector<ChapterItems> chapters) {
  pageCount_ = pageCount;
  chapters_ = std::move(chapters);
}

int LearnerRecord::readLastPage(const std::optional<nlohmann::json>& v, int pageCount) {
  if (!v || !v->is_number_integer()) return 0;
  long long p = v->get<long long>();
  return p >= 2 && p <= pageCount ? static_cast<int>(p) : 0;
}

nlohmann::json LearnerRecord::readHeard(const std::optional<nlohmann::json>& v) {
  nlohmann::json out = nlohmann::json::object();
  if (!v || !v->is_object()) return out;
  for (auto it = v->begin(); it != v->end(); ++it) {
    if (!it.value().is_array()) continue;
    std::set<std::string> names;
    for (const auto& e : it.value())
      if (e.is_string()) names.insert(e.get<std::string>());
    out[it.key()] = names;  // sorted, once each
  }
  return out;
}

nlohmann::json LearnerRecord::load(std::shared_ptr<platform::Store> store) {
  store_ = std::move(store);
  loaded_ = true;
  if (!store_) return nullptr;
  lastPage_ = readLastPage(store_->get(LAST_PAGE_KEY), pageCount_);
  heard_ = readHeard(store_->get(HEARD_KEY));
  auto s = store_->get(SETTINGS_KEY);
  return s ? *s : nlohmann::json(nullptr);
}

void LearnerRecord::save(const std::string& key, nlohmann::json value) {
  if (!store_) return;
  store_->set(key, std::move(value));
  if (!store_->flush() && onSaveFailed) onSaveFailed(store_->lastError());
}

void LearnerRecord::pageOpened(int page) {
  if (page < 2 || page > pageCount_ || page == lastPage_) return;
  lastPage_ = page;
  save(LAST_PAGE_KEY, lastPage_);
}

void LearnerRecord::heard(const std::string& item) {
  bool added = false;
  for (const ChapterItems& c : chapters_) {
    if (!c.items.count(item)) continue;
    nlohmann::json& list = heard_[c.key];
    if (!list.is_array()) list = nlohmann::json::array();
    if (std::find(list.begin(), list.end(), item) != list.end()) continue;
    list.push_back(item);
    added = true;
  }
  if (added) save(HEARD_KEY, heard_);
}

const ChapterItems* LearnerRecord::chapter(const std::string& key) const {
  for (const ChapterItems& c : chapters_)
    if (c.key == key) return &c;
  return nullptr;
}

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

void LearnerRecord::saveSettings(const LearnerSettings& s) { save(SETTINGS_KEY, s.toJson()); }
