#include "runtime/scroller.h"

#include <algorithm>
#include <cmath>

#include "runtime/display_object.h"

namespace rt {

namespace {

// Finger speed is estimated over this window of the latest samples.
constexpr Micros kSpeedWindow = std::chrono::milliseconds(100);
// A finger that rests this long before lifting throws nothing.
constexpr Micros kPause = std::chrono::milliseconds(40);
// Slower than this (units per ms) is no throw.
constexpr double kMinThrowSpeed = 0.05;
// A throw carries the content speed × this far (ms), before the ends are taken into account.
constexpr double kThrowReachMs = 325;
// The exponential ease-out starts at 10·ln 2 times its average speed; a throw of distance d
// at speed v therefore lasts 10·ln 2 · d / v so that the content leaves the finger at its speed.
const double kExpoOutStartSlope = 10 * std::log(2.0);

}  // namespace

KineticScroller::KineticScroller(ScrollerSettings s) : s_(s) {}

double KineticScroller::axis(Point p) const {
  return s_.orientation == ScrollerSettings::Orientation::Vertical ? p.y : p.x;
}

double KineticScroller::minPos() const {
  const double view = s_.orientation == ScrollerSettings::Orientation::Vertical ? s_.viewH : s_.viewW;
  return length_ > view ? view - length_ : 0;
}

void KineticScroller::apply() {
  auto c = content_.lock();
  if (!c) return;
  if (s_.orientation == ScrollerSettings::Orientation::Vertical)
    c->y = base_ + pos_;
  else
    c->x = base_ + pos_;
}

void KineticScroller::setContent(const std::shared_ptr<DisplayObject>& content, double length, Instant now) {
  content_ = content;
  length_ = length;
  pos_ = 0;
  dragging_ = following_ = false;
  anim_ = false;
  samples_.clear();
  if (!content) return;
  base_ = s_.orientation == ScrollerSettings::Orientation::Vertical ? content->y : content->x;
  const double pct = std::clamp(s_.startPercent, 0.0, 100.0);
  const double target = minPos() * pct / 100;
  if (target != pos_) animateTo(target, Millis(s_.durationMs), s_.easing, now);
}

void KineticScroller::animateTo(double target, Millis length, Easing e, Instant now) {
  animFrom_ = pos_;
  animTo_ = target;
  animLength_ = length;
  animEase_ = e;
  animStart_ = now;
  anim_ = length > Millis::zero() && target != pos_;
  if (!anim_) {
    pos_ = target;
    apply();
  }
}

void KineticScroller::update(Instant now) {
  if (!anim_) return;
  const double p = Millis(now - animStart_) / animLength_;
  if (p >= 1) {
    pos_ = animTo_;
    anim_ = false;
  } else {
    pos_ = animFrom_ + (animTo_ - animFrom_) * ease(animEase_, p);
  }
  apply();
}

// While following, the finger's travel gives a "raw" position that the content takes within
// the bounds; beyond an end the content takes half of what lies beyond. pressPos_ holds the raw
// position at the point where following began, so a press that catches the content beyond an
// end (mid spring-back) carries on from where it is.
void KineticScroller::begin(Point stagePt, Instant now) {
  anim_ = false;
  dragging_ = true;
  following_ = false;
  pressAxis_ = axis(stagePt);
  const double lo = minPos();
  if (pos_ > 0)
    pressPos_ = 2 * pos_;
  else if (pos_ < lo)
    pressPos_ = lo + 2 * (pos_ - lo);
  else
    pressPos_ = pos_;
  samples_.clear();
  samples_.push_back({now, pressAxis_});
}

void KineticScroller::follow(Point stagePt, Instant now) {
  if (!dragging_) return;
  const double a = axis(stagePt);
  samples_.push_back({now, a});
  while (samples_.size() > 2 && samples_.front().t < now - kSpeedWindow) samples_.pop_front();

  if (!following_) {
    if (std::abs(a - pressAxis_) < s_.holdArea) return;
    following_ = true;
    pressAxis_ = a;  // measured from here on, so the content does not jump by the hold area
  }
  const double lo = minPos();
  double raw = pressPos_ + (a - pressAxis_);
  if (s_.stickAtEnds) {
    // Held at the end; the finger's travel beyond it is dropped, so turning back moves the
    // content at once.
    const double held = std::clamp(raw, lo, 0.0);
    pressAxis_ += raw - held;
    raw = held;
    pos_ = raw;
  } else if (raw > 0) {
    pos_ = raw / 2;
  } else if (raw < lo) {
    pos_ = lo + (raw - lo) / 2;
  } else {
    pos_ = raw;
  }
  apply();
}

void KineticScroller::release(Instant now) {
  if (!dragging_) return;
  dragging_ = false;
  const bool wasFollowing = following_;
  following_ = false;

  const double lo = minPos();
  if (pos_ > 0 || pos_ < lo) {
    animateTo(std::clamp(pos_, lo, 0.0), Millis(s_.durationMs), s_.easing, now);
    samples_.clear();
    return;
  }
  if (!wasFollowing || samples_.empty()) return;

  // Speed over the samples of the last window of movement, in units per ms.
  const Sample last = samples_.back();
  double v = 0;
  if (now - last.t < kPause) {
    auto first = std::find_if(samples_.begin(), samples_.end(),
                              [&](const Sample& s) { return s.t >= last.t - kSpeedWindow; });
    if (first != samples_.end() && last.t > first->t) v = (last.a - first->a) / Millis(last.t - first->t).count();
  }
  samples_.clear();
  if (std::abs(v) < kMinThrowSpeed) return;

  // The throw's path is a function of the time since release alone (not of the update steps),
  // so where it rests does not depend on how often update() runs.
  const double target = std::clamp(pos_ + v * kThrowReachMs, lo, 0.0);
  const double dist = std::abs(target - pos_);
  if (dist < 0.5) {
    animateTo(target, Millis::zero(), Easing::ExpoOut, now);
    return;
  }
  animateTo(target, Millis(kExpoOutStartSlope * dist / std::abs(v)), Easing::ExpoOut, now);
}

}  // namespace rt
