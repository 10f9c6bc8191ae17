#pragma once
// The learner's own recordings, one per item (the last one made), in memory only: never in the
// store, gone when the app closes.
#include <cstddef>
#include <list>
#include <optional>
#include <string>

#include "platform/services.h"

class Recordings {
 public:
  // Longest recording kept, and the memory all of them may take together (10 s at 48 kHz is
  // 960 KB; at the usual 16 to 22 kHz the budget holds some thirty items).
  static constexpr int kMaxMs = 10000;
  static constexpr size_t kBudgetBytes = size_t{8} << 20;

  // Keeps `pcm` as the item's recording (the one before it goes), cut to kMaxMs; the oldest
  // recordings of other items go while the rest do not fit the budget.
  void put(const std::string& item, platform::Pcm pcm);
  const platform::Pcm* find(const std::string& item) const;
  size_t bytes() const { return bytes_; }
  size_t count() const { return items_.size(); }

 private:
  struct Item {
    std::string key;
    platform::Pcm pcm;
  };
  std::list<Item> items_;  // oldest first
  size_t bytes_ = 0;
};
