/*
 * Keeps the clips in the order they were stored, with bytes_ equal to the sample bytes the list
 * holds, so whatever adds or removes a clip must adjust both.
 */
#include "shell/recordings.h"

void Recordings::put(const std::string& item, platform::Pcm pcm) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->key == item) {
      bytes_ -= it->pcm.samples.size() * sizeof(int16_t);
      items_.erase(it);
      break;
    }
  if (pcm.rate > 0) {
    // At 16000 Hz this gives 160000 samples.
    size_t most = static_cast<size_t>(pcm.rate) * kMaxMs / 1000;
    if (pcm.samples.size() > most) pcm.samples.resize(most);
  }
  size_t size = pcm.samples.size() * sizeof(int16_t);
  while (!items_.empty() && bytes_ + size > kBudgetBytes) {
    bytes_ -= items_.front().pcm.samples.size() * sizeof(int16_t);
    items_.pop_front();
  }
  bytes_ += size;
  items_.push_back({item, std::move(pcm)});
}

// The pointer holds until put replaces or evicts that item.
const platform::Pcm* Recordings::find(const std::string& item) const {
  for (auto& i : items_)
    if (i.key == item) return &i.pcm;
  return nullptr;
}
