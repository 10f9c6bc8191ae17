/*
 * Keeps a JSON object in three layers: the values last read, this run's unwritten changes as
 * functions, and the view that comes of applying those changes to the values, which get reads.
 * After start has loaded the base, set and change touch only memory, refresh swaps in a newer
 * base, and flush replays the changes over a fresh read under the lock and writes the result.
 */
#include "platform/store.h"

#include <algorithm>

#include "platform/files.h"

namespace platform {

using nlohmann::json;

KeptStore parseStore(std::string text) {
  KeptStore k;
  k.state = KeptStore::State::Unusable;
  if (text.size() > FileStoreProvider::MAX_BYTES) {
    k.why = "it holds " + std::to_string(text.size()) + " bytes, more than " +
            std::to_string(FileStoreProvider::MAX_BYTES);
    return k;
  }
  // Depth first: a deeply nested value would overflow the stack when it is written again.
  if (jsonNesting(text, FileStoreProvider::MAX_DEPTH + 1) > FileStoreProvider::MAX_DEPTH) {
    k.why = "it nests deeper than " + std::to_string(FileStoreProvider::MAX_DEPTH) + " levels";
    return k;
  }
  // With exceptions turned off, bad text comes back as a discarded value instead of throwing.
  auto parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    k.why = parsed.is_discarded() ? "it is not valid JSON" : "its top level is not an object";
    return k;
  }
  k.state = KeptStore::State::Ok;
  k.values = std::move(parsed);
  k.text = std::move(text);
  return k;
}

std::optional<json> MergingStore::get(const std::string& key) const {
  auto it = view_.find(key);
  if (it == view_.end()) return std::nullopt;
  return *it;
}

void MergingStore::set(const std::string& key, json value) {
  // The whole value: what was pending for the key is overwritten by it anyway.
  std::erase_if(pending_, [&](const Pending& p) { return p.key == key; });
  view_[key] = value;
  pending_.push_back({key, "", [v = std::move(value)](const json&) { return v; }});
}

// fn runs now on the viewed value and again each time the changes are replayed, so its result must
// depend only on its argument. Changes with an empty part do not replace each other but add up:
// two increments take 5 to 7.
void MergingStore::change(const std::string& key, const std::string& part, Change fn) {
  std::erase_if(pending_, [&](const Pending& p) { return p.key == key && p.part == part && !part.empty(); });
  auto it = view_.find(key);
  view_[key] = fn(it == view_.end() ? json() : *it);
  pending_.push_back({key, part, std::move(fn)});
}

json MergingStore::applied(json base) const {
  for (const Pending& p : pending_) {
    auto it = base.find(p.key);
    json next = p.fn(it == base.end() ? json() : *it);
    base[p.key] = std::move(next);
  }
  return base;
}

// changed_ is raised only when the visible values differ, and it stays up until refresh reports
// and clears it.
void MergingStore::rebase(json base, std::string text) {
  json view = applied(base);
  if (view != view_) changed_ = true;
  base_ = std::move(base);
  baseText_ = std::move(text);
  view_ = std::move(view);
}

void MergingStore::start() {
  KeptStore k = read();
  switch (k.state) {
    case KeptStore::State::Missing: break;
    case KeptStore::State::Ok: rebase(std::move(k.values), std::move(k.text)); break;
    case KeptStore::State::Unusable:
      // Kept where nothing writes over it; the store starts empty. One that cannot be put
      // aside is as good as unreadable: it stays, and nothing is written over it.
      if (!keepAside(k.why)) unreadable_ = k.why + ", and it cannot be put aside";
      break;
    case KeptStore::State::Unreadable: unreadable_ = k.why; break;
  }
  // The first load is not news for a later refresh to report.
  changed_ = false;
}

bool MergingStore::refresh() {
  if (mayHaveChanged()) {
    KeptStore k = read();
    if (k.state == KeptStore::State::Ok) {
      unreadable_.clear();
      // Equal text means equal values, so the replay is skipped.
      if (k.text != baseText_) rebase(std::move(k.values), std::move(k.text));
    } else if (k.state == KeptStore::State::Missing && !baseText_.empty()) {
      rebase(json::object(), "");
    } else if (k.state == KeptStore::State::Unreadable) {
      unreadable_ = k.why;
    }
    // An unusable one is left to the next flush, which puts it aside.
  }
  bool c = changed_;
  changed_ = false;
  return c;
}

bool MergingStore::flush() {
  error_.clear();
  std::string why;
  if (!lock(why)) {
    error_ = why;
    return false;
  }
  struct Unlock {
    MergingStore& s;
    ~Unlock() { s.unlock(); }
  } unlockAtEnd{*this};
  // Read again under the lock, since another copy may have written after base_ was taken.
  KeptStore k = read();
  json base = json::object();
  if (k.state == KeptStore::State::Ok) {
    base = std::move(k.values);
  } else if (k.state == KeptStore::State::Unreadable) {
    unreadable_ = k.why;
    error_ = "cannot read " + where() + " (" + k.why + "); it is left as it is";
    return false;
  } else if (k.state == KeptStore::State::Unusable && !keepAside(k.why)) {
    unreadable_ = k.why + ", and it cannot be put aside";
    error_ = where() + " is unusable (" + k.why + ") and cannot be put aside; it is left as it is";
    return false;
  }
  unreadable_.clear();
  json merged = applied(base);
  // Invalid UTF-8 in a string is written as the replacement character; the default handler would
  // throw.
  std::string text = merged.dump(-1, ' ', false, json::error_handler_t::replace);
  if (!write(text, why)) {
    error_ = why;
    // applied worked on a copy, so base is still what was read; pending_ stays and is replayed
    // over it for the view.
    rebase(std::move(base), std::move(k.text));
    return false;
  }
  // Emptied before rebase, which would otherwise apply the changes twice: an increment already
  // merged as 6 would show as 7.
  pending_.clear();
  rebase(std::move(merged), std::move(text));
  return true;
}

}  // namespace platform
