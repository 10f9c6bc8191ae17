#pragma once
// The random letter drills: a tile holder whose tiles are dealt a fresh random order of the
// drill's items on every entry; a tile speaks its item on the drill's track.
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "shell/app_state.h"
#include "utils/random.h"

namespace practice {

// Takes a uniformly chosen entry out of `pool` and returns it; 0 from an empty pool.
int uniqueDraw(Utils& utils, std::vector<int>& pool);

class Drill : public rt::Clip {
  AppState& app_;

 public:
  // `poolSize` items; `onMain`: the track is a child of the main timeline, else of the page.
  Drill(std::shared_ptr<const rt::Symbol> s, AppState& app, int poolSize, std::string track, bool onMain);

 private:
  void entry();
  void tapTile(rt::Clip& tile);
  rt::Clip* findTrack() const;

  int poolSize_;
  std::string trackName_;
  bool onMain_;
  std::weak_ptr<rt::Clip> track_;
};

}  // namespace practice
