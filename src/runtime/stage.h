#pragma once
#include "runtime/container.h"

namespace rt {

class Stage : public Container {
 public:
  Stage(double w, double h) : stageW(w), stageH(h) {}
  const char* kindName() const override { return "stage"; }
  Stage* stage() const override { return const_cast<Stage*>(this); }
  double stageW, stageH;
  Color color{255, 255, 255, 255};
  bool hitContent(Point p) const override { return Rect{0, 0, stageW, stageH}.contains(p); }
};

}  // namespace rt
