#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/owner.h"
#include "runtime/time.h"

namespace rt {

class DisplayObject;

// One-shot and repeating timers and delayed calls on one clock, run in due order (ties in
// order of creation). Every task may have an owner: it dies with that object, and an owner
// that leaves the stage cancels what it owns. A repeating timer is next due at its last due
// time plus its interval, so it never drifts.
class Scheduler {
 public:
  using TaskId = uint64_t;

  TaskId after(const std::shared_ptr<DisplayObject>& owner, Micros delay, std::function<void()> fn);
  TaskId every(const std::shared_ptr<DisplayObject>& owner, Micros interval, std::function<void()> fn);
  void cancel(TaskId id);
  bool pending(TaskId id) const;
  void cancelOwners(const OwnerSet& left);

  // Runs every task due at or before `now`, in due order; tasks created meanwhile that are
  // due by then run too.
  void runDue(Instant now);
  std::optional<Instant> nextDue() const;
  // The time the scheduler is at (the due time of the task running, or the last runDue time).
  Instant now() const { return now_; }
  void setNow(Instant t) { now_ = t; }
  size_t size() const { return tasks_.size(); }

 private:
  struct Task {
    TaskId id;
    Instant due;
    Micros interval;  // zero for one-shot
    std::function<void()> fn;
    Owner owner;
  };
  std::vector<Task> tasks_;
  TaskId next_ = 1;
  Instant now_{};
};

}  // namespace rt
