#pragma once
#include "runtime/container.h"

namespace rt {

class Player;

// The root of the display tree. It knows the player that runs it: everything on the stage
// reaches its player through it.
class Stage : public Container {
 public:
  Stage(double w, double h, Player* player = nullptr) : stageW(w), stageH(h), player_(player) {}
  const char* kindName() const override { return "stage"; }
  Stage* stage() const override { return const_cast<Stage*>(this); }
  Player* player() const override { return player_; }
  double stageW, stageH;
  Color color{255, 255, 255, 255};
  bool hitContent(Point p) const override { return Rect{0, 0, stageW, stageH}.contains(p); }

 private:
  Player* player_;
};

}  // namespace rt
