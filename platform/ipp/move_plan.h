#pragma once

#include <optional>
#include <vector>

namespace ipp {

// A job as the queue orders it: higher priority first, then lower job-id first.
struct QueuedJob {
  int id = 0;
  int priority = 50;
};

struct PriorityChange {
  int id = 0;
  int priority = 0;
};

inline constexpr int kLowestPriority = 1;
inline constexpr int kHighestPriority = 100;

// The job-priority changes that move job `id` to the place that job `target` holds in `order`
// (the queue's order): the job comes out of the queue and goes in again at the target's position,
// so that moving down puts it after the target and moving up before it, as in the queue of the
// simulated network. Changes as few jobs as it can: the moved job alone when a priority between
// its new neighbours exists, else it also raises the jobs before it or lowers the jobs after it,
// whichever touches fewer, and only when neither fits in 1 to 100 does it renumber the queue from
// the bottom up. None when even that cannot express the order.
std::optional<std::vector<PriorityChange>> PlanMove(const std::vector<QueuedJob>& order, int id, int target);

}  // namespace ipp
