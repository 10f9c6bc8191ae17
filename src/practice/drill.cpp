/*
 * Deals the numbers 1 to poolSize without repeats to the tiles of a holder each time the script of
 * frame 1 runs, and keeps each number only as the frame its tile stands on. A tap reads that frame
 * back as a track label, so a tile on frame 7 plays from "_7". The track is looked up on entry and
 * held weakly, so a tap after it has gone starts no track.
 */
#include "practice/drill.h"

#include "lessons/audio.h"
#include "shell/belmaro.h"
#include "utils/random.h"

namespace practice {

int uniqueDraw(Utils& utils, std::vector<int>& pool) {
  if (pool.empty()) return 0;
  int p = utils.randomRange(0, static_cast<int>(pool.size()) - 1);
  int v = pool[static_cast<size_t>(p)];
  pool.erase(pool.begin() + p);
  return v;
}

Drill::Drill(std::shared_ptr<const rt::Symbol> s, AppState& app, int poolSize, std::string track, bool onMain)
    : rt::Clip(std::move(s)), app_(app), poolSize_(poolSize), trackName_(std::move(track)), onMain_(onMain) {
  addFrameScript(1, [this] { entry(); });
}

rt::Clip* Drill::findTrack() const {
  if (onMain_) return app_.ROOT() ? app_.ROOT()->child<rt::Clip>(trackName_) : nullptr;
  return lessons::childClip(parent(), trackName_);
}

void Drill::entry() {
  stop();
  app_.stopAllSound();
  std::vector<int> pool;
  for (int k = 1; k <= poolSize_; ++k) pool.push_back(k);
  auto* holder = child<rt::Container>("mcRandomAlim");
  if (holder) {
    for (auto& c : std::vector<std::shared_ptr<rt::DisplayObject>>(holder->children())) {
      int k = uniqueDraw(app_.utils, pool);  // a child that is not a tile still uses up its draw
      auto* tile = dynamic_cast<rt::Clip*>(c.get());
      // With more children than items the pool runs dry, and the tiles left over keep their frame
      // and get no handler here.
      if (!tile || k == 0) continue;
      tile->gotoAndStop(k);
      tile->on(rt::ev::TAP, "tileHandler", [this, tile](rt::Event&) { tapTile(*tile); }, self());
    }
  }
  rt::Clip* t = findTrack();
  track_ = t ? std::static_pointer_cast<rt::Clip>(t->self()) : nullptr;
  if (t) t->prepareStream();  // the first tile tapped speaks at once
}

void Drill::tapTile(rt::Clip& tile) {
  app_.stopAllSound();
  const std::string label = "_" + std::to_string(tile.currentFrame());
  if (auto t = track_.lock()) t->gotoAndPlay(label);
  app_.showPause();
  app_.FRAME_STR = label;
}

}  // namespace practice
