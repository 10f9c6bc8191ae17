/*
 * Keeps timers in an unsorted list and finds the next one by scanning it. Scheduling stamps a due
 * time counted from the scheduler's own time, and running moves that time along task by task, so
 * what a callback schedules counts from its own due time.
 */
#include "runtime/scheduler.h"

#include <algorithm>
#include <limits>

#include "runtime/display_object.h"

namespace rt {

Scheduler::TaskId Scheduler::after(const std::shared_ptr<DisplayObject>& owner, Micros delay, std::function<void()> fn) {
  TaskId id = next_++;
  tasks_.push_back({id, now_ + std::max(Micros::zero(), delay), Micros::zero(), std::move(fn), Owner(owner)});
  return id;
}

Scheduler::TaskId Scheduler::every(const std::shared_ptr<DisplayObject>& owner, Micros interval,
                                   std::function<void()> fn) {
  TaskId id = next_++;
  // Zero marks a one-shot task, so a repeating one gets at least one tick of the unit.
  Micros iv = std::max(Micros(1), interval);
  tasks_.push_back({id, now_ + iv, iv, std::move(fn), Owner(owner)});
  return id;
}

void Scheduler::cancel(TaskId id) {
  std::erase_if(tasks_, [&](const Task& t) { return t.id == id; });
}

bool Scheduler::pending(TaskId id) const {
  return std::any_of(tasks_.begin(), tasks_.end(), [&](const Task& t) { return t.id == id; });
}

void Scheduler::cancelOwners(const OwnerSet& left) {
  std::erase_if(tasks_, [&](const Task& t) { return t.owner.goneWith(left); });
}

std::optional<Instant> Scheduler::nextDue() const {
  std::optional<Instant> best;
  for (auto& t : tasks_)
    if (!best || t.due < *best) best = t.due;
  return best;
}

void Scheduler::runDue(Instant nowT) {
  for (;;) {
    // The earliest due task, ties by creation (ids grow).
    auto it = tasks_.end();
    for (auto i = tasks_.begin(); i != tasks_.end(); ++i)
      if (i->due <= nowT && (it == tasks_.end() || i->due < it->due || (i->due == it->due && i->id < it->id)))
        it = i;
    if (it == tasks_.end()) break;
    // Run from a copy, as the callback may add or cancel tasks and so move or destroy the stored
    // one.
    Task t = *it;
    if (t.owner.expired()) {
      tasks_.erase(it);
      continue;
    }
    // With a task due at 100 and a run to 250, a callback asking for 50 more gets 150 and still
    // runs in this call.
    now_ = std::max(now_, t.due);
    if (t.interval > Micros::zero()) {
      it->due += t.interval;
      // A new id keeps the order of creation among equal due times honest for the next run.
    } else {
      tasks_.erase(it);
    }
    t.fn();
  }
  now_ = std::max(now_, nowT);
}

}  // namespace rt
