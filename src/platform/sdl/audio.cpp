/*
 * Plays named sounds through SDL_mixer and keeps their decoded samples in a cache keyed by name
 * and speed. A start takes its samples from a recording in made_, else from decoded_, else it
 * decodes on the spot; a worker thread fills decoded_ ahead of time from the keys in pending_.
 * decodedLock_ guards the cache and the queue, while playing_, retired_ and made_ are used without
 * it and stay off the worker. An offset start plays a chunk that borrows another chunk's samples,
 * so a borrower has to stop before those samples are freed.
 */
#include "platform/sdl/audio.h"

#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "runtime/stretch.h"
#include "platform/capture_file.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sdl {

// With `open` false, or when audio cannot be brought up, open_ stays false: play, chunk and setPcm
// then give up early, while lengthMs still answers from the sound table.
MixerAudio::MixerAudio(std::map<std::string, Sound> sounds, bool open, int bufferFrames, size_t decodedBudget)
    : sounds_(std::move(sounds)), budget_(decodedBudget) {
  if (!open) return;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "dravilo: no audio: %s\n", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_OPUS);
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, bufferFrames) != 0) {
    std::fprintf(stderr, "dravilo: no audio device, running silently: %s\n", Mix_GetError());
    return;
  }
  open_ = true;
  int ch = 0;
  // The device may run at another rate or channel count than was asked for, so every later byte
  // and time sum uses these values, not kRate and kChannels.
  Mix_QuerySpec(&freq_, &format_, &ch);
  channels_ = ch;
  channelCount_ = Mix_AllocateChannels(64);
}

MixerAudio::~MixerAudio() {
  {
    std::lock_guard<std::mutex> g(decodedLock_);
    // Set under the lock so that the worker cannot test the flag, miss the notice and then sleep
    // for good.
    stopWorker_ = true;
  }
  wake_.notify_all();
  // The worker may be in the middle of a decode that adds to decoded_, so it has to end before the
  // chunks are freed.
  if (worker_.joinable()) worker_.join();
  if (open_) {
    // Silence comes first, since the channels read the samples freed below; the chunks go while
    // the mixer is still open.
    Mix_HaltChannel(-1);
    for (auto& [id, p] : playing_)
      if (p.owned) Mix_FreeChunk(p.chunk);
    for (auto* c : retired_) Mix_FreeChunk(c);
    for (auto& [n, d] : decoded_) Mix_FreeChunk(d.chunk);
    for (auto& [n, m] : made_) Mix_FreeChunk(m.chunk);
    Mix_CloseAudio();
    Mix_Quit();
  }
}

// The length at normal speed, whatever speed_ is, because the lookup uses the plain name. It comes
// from the real samples when they are held, else from the table; -1 means an unknown name.
int MixerAudio::lengthMs(const std::string& name) const {
  if (auto m = made_.find(name); m != made_.end() && freq_ > 0 && channels_ > 0) {
    int bytesPerFrame = (SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
    // For 16-bit mono at 22,050 Hz, 44,100 bytes are 22,050 frames and so 1000 ms. The 64-bit type
    // keeps the product with 1000 from overflowing.
    return static_cast<int>(static_cast<int64_t>(m->second.chunk->alen) / bytesPerFrame * 1000 / freq_);
  }
  auto it = sounds_.find(name);
  if (it == sounds_.end()) return -1;
  std::lock_guard<std::mutex> g(decodedLock_);
  if (auto d = decoded_.find(name); d != decoded_.end() && freq_ > 0 && channels_ > 0) {
    int bytesPerFrame = (SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
    return static_cast<int>(static_cast<int64_t>(d->second.chunk->alen) / bytesPerFrame * 1000 / freq_);
  }
  return it->second.ms;
}

size_t MixerAudio::decodedBytes() const {
  std::lock_guard<std::mutex> g(decodedLock_);
  return bytes_;
}

void MixerAudio::preload() {
  for (auto& [n, s] : sounds_) {
    chunk(n);
    // Trimming after each sound keeps the excess over the budget to about one sound; with a small
    // budget the earliest ones are dropped again.
    trim();
  }
}

void MixerAudio::preloadInBackground() {
  if (!open_) return;
  // The shortest sounds first, up to half the budget: most single taps speak one of them.
  std::vector<std::pair<int, std::string>> bySize;
  for (auto& [n, snd] : sounds_) bySize.emplace_back(snd.ms, n);
  std::sort(bySize.begin(), bySize.end());
  // Whole bytes per millisecond, rounded down: 22,050 × 1 × 2 / 1000 gives 44. It is only an
  // estimate for planning; bytes_ counts the true sizes.
  const size_t bytesPerMs = static_cast<size_t>(freq_) * channels_ * (SDL_AUDIO_BITSIZE(format_) / 8) / 1000;
  size_t planned = 0;
  {
    std::lock_guard<std::mutex> g(decodedLock_);
    for (auto& [ms, n] : bySize) {
      planned += static_cast<size_t>(std::max(ms, 0)) * bytesPerMs;
      if (planned > budget_ / 2) break;
      pending_.push_back(keyOf(n, speed_));
    }
  }
  if (worker_.joinable()) wake_.notify_one();
  else worker_ = std::thread([this] { workerLoop(); });
}

// Takes one key at a time and decodes it with the lock released, so that a start on the main
// thread is not held up. It adds to the cache but never trims it, so bytes_ may pass the budget
// until the main thread next calls trim.
void MixerAudio::workerLoop() {
  for (;;) {
    std::string n;
    {
      std::unique_lock<std::mutex> g(decodedLock_);
      wake_.wait(g, [this] { return stopWorker_ || !pending_.empty(); });
      if (stopWorker_) return;
      n = std::move(pending_.front());
      pending_.pop_front();
      // A start may have decoded the key since it was queued, and a key that failed once is not
      // tried again.
      if (decoded_.count(n) || failed_.count(n)) continue;
    }
    decode(n);
  }
}

std::string MixerAudio::keyOf(const std::string& name, double speed) {
  if (speed == 1) return name;
  // Rounded to thousandths, so 0.75 gives "name@750"; decode reads the number back and divides by
  // 1000.
  return name + "@" + std::to_string(std::lround(speed * 1000));
}

bool MixerAudio::ready(const std::string& name) const {
  std::lock_guard<std::mutex> g(decodedLock_);
  return decoded_.count(keyOf(name, speed_)) > 0;
}

void MixerAudio::setSpeed(double speed) {
  // Written as a negated test so that NaN is turned away along with zero and negative speeds.
  if (!(speed > 0) || speed == speed_) return;
  speed_ = speed;
  if (!open_) return;
  {
    std::lock_guard<std::mutex> g(decodedLock_);
    // First the sounds of the pages made last, then the shortest ones (a tap's single sound),
    // up to a quarter of the budget.
    std::vector<std::pair<int, std::string>> bySize;
    for (auto& [n, snd] : sounds_) bySize.emplace_back(snd.ms, n);
    std::sort(bySize.begin(), bySize.end(), std::greater<>());
    // A slowed sound needs more bytes for each millisecond of the original: at 0.75, 22,050 Hz
    // counts as 29,400 and gives 58 bytes instead of 44.
    const size_t bytesPerMs = static_cast<size_t>(freq_ / speed) * channels_ * (SDL_AUDIO_BITSIZE(format_) / 8) / 1000;
    size_t planned = 0;
    std::vector<std::string> shortest;
    for (auto it = bySize.rbegin(); it != bySize.rend(); ++it) {
      planned += static_cast<size_t>(std::max(it->first, 0)) * bytesPerMs;
      if (planned > budget_ / 4) break;
      shortest.push_back(keyOf(it->second, speed));
    }
    // push_front reverses what it is given, so both lists are walked backwards. The queue then
    // begins with the newest prepared name, goes on to the older ones, then the shortest sounds
    // upward, then whatever was waiting before.
    for (auto it = shortest.rbegin(); it != shortest.rend(); ++it) pending_.push_front(*it);
    for (auto it = prepared_.rbegin(); it != prepared_.rend(); ++it) pending_.push_front(keyOf(*it, speed));
  }
  if (worker_.joinable()) wake_.notify_one();
  else worker_ = std::thread([this] { workerLoop(); });
}

void MixerAudio::prepare(const std::string& name) {
  if (!open_ || !sounds_.count(name)) return;
  {
    std::lock_guard<std::mutex> g(decodedLock_);
    // Taking the name out first moves a repeated request to the front instead of listing it twice;
    // beyond eight names the oldest is forgotten.
    std::erase(prepared_, name);
    prepared_.push_front(name);
    if (prepared_.size() > 8) prepared_.pop_back();
    const std::string key = keyOf(name, speed_);
    if (auto d = decoded_.find(key); d != decoded_.end()) {
      d->second.lastUse = ++useClock_;  // wanted again: keep it
      return;
    }
    if (failed_.count(key)) return;
    // Asked for by the page being made: before the short sounds still queued.
    pending_.push_front(key);
  }
  wake_.notify_one();
  // Ended starts leave playing_ first, since trim spares every sound still listed there.
  reclaim();
  trim();
}

// Finds a key among the recordings, then in the cache, and decodes it on the calling thread if
// neither has it. The lock is released before decode, which takes it itself. Null means no device,
// an unknown name or a failed decode.
Mix_Chunk* MixerAudio::chunk(const std::string& name) {
  if (!open_) return nullptr;
  if (auto m = made_.find(name); m != made_.end()) return m->second.chunk;
  {
    std::lock_guard<std::mutex> g(decodedLock_);
    if (auto it = decoded_.find(name); it != decoded_.end()) {
      it->second.lastUse = ++useClock_;
      return it->second.chunk;
    }
    if (failed_.count(name)) return nullptr;
  }
  return decode(name);
}

// A slowed copy: the sound's samples copied out under the lock (the main thread may drop the
// decoded sound meanwhile), stretched, and held under its key like a decoded sound.
Mix_Chunk* MixerAudio::slow(const std::string& key, const std::string& name, double speed) {
  std::vector<int16_t> samples;
  {
    std::unique_lock<std::mutex> g(decodedLock_);
    auto b = decoded_.find(name);
    if (b == decoded_.end()) {
      // decode locks the same mutex, which is not recursive, so it must be free during the call.
      // The iterator is looked up again afterwards because the map may have changed.
      g.unlock();
      if (!decode(name)) {
        std::lock_guard<std::mutex> g2(decodedLock_);
        failed_.insert(key);
        return nullptr;
      }
      g.lock();
      b = decoded_.find(name);
      if (b == decoded_.end()) return nullptr;  // dropped at once: asked for again at the next start
    }
    const Mix_Chunk* base = b->second.chunk;
    samples.assign(reinterpret_cast<const int16_t*>(base->abuf),
                   reinterpret_cast<const int16_t*>(base->abuf) + base->alen / sizeof(int16_t));
  }
  const int ch = std::max(channels_, 1);
  // Stretching runs on the private copy without the lock, so the other thread can go on using the
  // cache.
  std::vector<int16_t> slowed = rt::stretch(samples.data(), samples.size() / ch, ch, freq_, speed);
  const size_t bytes = slowed.size() * sizeof(int16_t);
  auto* buf = static_cast<Uint8*>(SDL_malloc(std::max<size_t>(bytes, 1)));
  Mix_Chunk* c = buf ? Mix_QuickLoad_RAW(buf, static_cast<Uint32>(bytes)) : nullptr;
  if (!c) {
    SDL_free(buf);
    return nullptr;
  }
  std::copy(slowed.begin(), slowed.end(), reinterpret_cast<int16_t*>(buf));
  c->allocated = 1;  // Mix_FreeChunk frees the samples too
  std::lock_guard<std::mutex> g(decodedLock_);
  // The other thread may have made the same copy meanwhile. The held one wins, because a channel
  // may already be playing it.
  if (auto d = decoded_.find(key); d != decoded_.end()) {
    Mix_FreeChunk(c);
    d->second.lastUse = ++useClock_;
    return d->second.chunk;
  }
  decoded_[key] = Decoded{c, ++useClock_};
  bytes_ += c->alen;
  return c;
}

// Decoding reads the file and converts it to the device's format; it touches no mixer state,
// so the worker may do it too. Whoever finishes second drops their copy.
Mix_Chunk* MixerAudio::decode(const std::string& key) {
  // A sound whose own name contains "@" is matched first. Otherwise the last "@" splits the key:
  // "name@750" becomes the sound "name" at speed 0.75.
  if (auto at = key.rfind('@'); at != std::string::npos && !sounds_.count(key))
    return slow(key, key.substr(0, at), std::stoi(key.substr(at + 1)) / 1000.0);
  const std::string& name = key;
  auto it = sounds_.find(name);
  if (it == sounds_.end()) return nullptr;
  platform::FileText bytes = platform::readSoundFile(it->second.file);
  Mix_Chunk* c = bytes.ok() ? Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.text.data(), static_cast<int>(bytes.text.size())), 1)
                            : nullptr;
  std::lock_guard<std::mutex> g(decodedLock_);
  if (auto d = decoded_.find(name); d != decoded_.end()) {
    if (c) Mix_FreeChunk(c);
    d->second.lastUse = ++useClock_;
    return d->second.chunk;
  }
  if (!c) {
    // One line per sound; after that it is silence.
    if (failed_.insert(name).second)
      std::fprintf(stderr, "dravilo: cannot play the sound %s (%s): %s\n", name.c_str(), it->second.file.c_str(),
                   bytes.ok() ? Mix_GetError() : bytes.why.c_str());
    return nullptr;
  }
  decoded_[name] = Decoded{c, ++useClock_};
  bytes_ += c->alen;
  return c;
}

// Looks for the smallest lastUse among the sounds not in playing_, frees it and repeats until
// bytes_ fits. If only listed sounds are left it stops, even above the budget.
void MixerAudio::trim() {
  std::set<Mix_Chunk*> sounding;
  // The base is spared, not the chunk played: an offset start plays a borrowed chunk, but the
  // samples belong to its base.
  for (auto& [id, p] : playing_) sounding.insert(p.base);
  std::lock_guard<std::mutex> g(decodedLock_);
  bool freed = false;
  while (bytes_ > budget_) {
    auto oldest = decoded_.end();
    for (auto it = decoded_.begin(); it != decoded_.end(); ++it)
      if (!sounding.count(it->second.chunk) && (oldest == decoded_.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    if (oldest == decoded_.end()) break;  // all that is held is sounding
    bytes_ -= oldest->second.chunk->alen;
    Mix_FreeChunk(oldest->second.chunk);
    decoded_.erase(oldest);
    freed = true;
  }
#if defined(__GLIBC__)
  // Decoded sounds are large blocks, some freed by the worker's arena: give them back.
  if (freed) malloc_trim(0);
#endif
}

// Forgets the starts that have ended, then frees the chunks made for offset starts. Comparing the
// chunk as well as the channel shows when the mixer has given the channel to another sound.
void MixerAudio::reclaim() {
  for (auto it = playing_.begin(); it != playing_.end();) {
    const Playing& p = it->second;
    if (Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk) {
      ++it;
      continue;
    }
    if (p.owned) retired_.push_back(p.chunk);
    it = playing_.erase(it);
  }
  // Mix_FreeChunk halts any channel still on the chunk, under the mixer's lock.
  for (auto* c : retired_) Mix_FreeChunk(c);
  retired_.clear();
}

std::optional<platform::ChannelId> MixerAudio::play(const std::string& name, double offsetMs, bool stream) {
  if (!open_) return std::nullopt;
  // A sound made while the app runs (a recording) plays as it was made, whatever the speed.
  const bool made = made_.count(name) > 0;
  if (!made && !sounds_.count(name)) return std::nullopt;
  const double speed = made ? 1.0 : speed_;
  Mix_Chunk* c = chunk(keyOf(name, speed));
  if (!c) return std::nullopt;
  reclaim();
  Mix_Chunk* use = c;
  bool owned = false;
  if (offsetMs > 0) {
    // The offset is in the sound's own time; the slowed copy is 1 / speed as long.
    int bytesPerFrame = (SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
    // At speed 0.5 an offset of 1000 ms is 2000 ms into the slowed copy: frame 44,100 at 22,050
    // Hz, or byte 88,200 in 16-bit mono. Counting whole frames keeps the start from falling inside
    // a sample.
    Uint64 frame = static_cast<Uint64>(std::llround(offsetMs / speed * freq_ / 1000.0));
    Uint64 off = frame * bytesPerFrame;
    if (off >= c->alen) return std::nullopt;  // past the end: nothing left to hear
    use = Mix_QuickLoad_RAW(c->abuf + off, static_cast<Uint32>(c->alen - off));
    if (!use) return std::nullopt;
    use->volume = c->volume;
    owned = true;
  }
  int ch = Mix_PlayChannel(-1, use, 0);
  if (ch < 0) {
    // Every channel is busy: make more rather than drop the sound.
    channelCount_ = Mix_AllocateChannels(channelCount_ * 2);
    ch = Mix_PlayChannel(-1, use, 0);
  }
  if (ch < 0) {
    if (owned) Mix_FreeChunk(use);
    return std::nullopt;
  }
  // A channel given again means its previous sound is over.
  for (auto it = playing_.begin(); it != playing_.end();) {
    // Without this, replaying the same chunk on the same channel would make the old id seem to be
    // playing still, and stopping it would cut off the new sound.
    if (it->second.channel == ch) {
      if (it->second.owned) retired_.push_back(it->second.chunk);
      it = playing_.erase(it);
    } else {
      ++it;
    }
  }
  platform::ChannelId id = next_++;
  playing_[id] = Playing{ch, use, c, owned};
  // Only now, with the new start in playing_, is its base protected from being dropped.
  trim();
  return id;
}

void MixerAudio::stop(platform::ChannelId id) {
  auto it = playing_.find(id);
  if (it == playing_.end()) return;
  // The channel may have passed to a later sound, which must not be halted under this id.
  if (Mix_GetChunk(it->second.channel) == it->second.chunk) Mix_HaltChannel(it->second.channel);
  if (it->second.owned) retired_.push_back(it->second.chunk);
  playing_.erase(it);
}

bool MixerAudio::isPlaying(platform::ChannelId id) const {
  auto it = playing_.find(id);
  if (it == playing_.end()) return false;
  return Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk;
}

void MixerAudio::stopAll() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [id, p] : playing_)
    if (p.owned) retired_.push_back(p.chunk);
  playing_.clear();
}

// Converts mono 16-bit samples to the device's format and stores them under the name. Each failure
// returns before the old recording is touched, so that one stays playable.
bool MixerAudio::setPcm(const std::string& name, const std::vector<int16_t>& samples, int rate) {
  if (!open_ || rate <= 0 || samples.empty()) return false;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate, format_, static_cast<Uint8>(channels_), freq_) < 0) return false;
  Made m;
  cvt.len = static_cast<int>(samples.size() * sizeof(int16_t));
  // SDL converts in place, so the buffer needs room for the largest size the data reaches on the
  // way; it is cut to the final length afterwards.
  m.bytes.resize(static_cast<size_t>(cvt.len) * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(m.bytes.data(), samples.data(), static_cast<size_t>(cvt.len));
  if (cvt.needed) {
    cvt.buf = m.bytes.data();
    if (SDL_ConvertAudio(&cvt) != 0) return false;
    m.bytes.resize(static_cast<size_t>(cvt.len_cvt));
  }
  m.chunk = Mix_QuickLoad_RAW(m.bytes.data(), static_cast<Uint32>(m.bytes.size()));
  if (!m.chunk) return false;
  // The sound of that name before it goes, silenced first.
  if (auto old = made_.find(name); old != made_.end()) {
    for (auto it = playing_.begin(); it != playing_.end();) {
      if (it->second.base == old->second.chunk) {
        Mix_HaltChannel(it->second.channel);
        if (it->second.owned) retired_.push_back(it->second.chunk);
        it = playing_.erase(it);
      } else {
        ++it;
      }
    }
    // Frees the offset chunks that borrow from the old recording before its samples go.
    reclaim();
    Mix_FreeChunk(old->second.chunk);
    made_.erase(old);
  }
  // Moving the vector keeps its heap block, so the chunk's pointer into the bytes stays valid.
  made_[name] = std::move(m);
  return true;
}

std::vector<float> MixerAudio::peaks(const std::string& name, double fromMs, double toMs, int bins) {
  // The samples are read below as mono 16-bit, so another device format gives an empty answer. The
  // plain name is used, so the times refer to normal speed.
  if (!open_ || format_ != AUDIO_S16SYS || channels_ != 1) return {};
  Mix_Chunk* c = chunk(name);
  if (!c) return {};
  return platform::peaksOf(reinterpret_cast<const int16_t*>(c->abuf), c->alen / sizeof(int16_t), freq_, fromMs, toMs, bins);
}

}  // namespace sdl
