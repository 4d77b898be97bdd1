#include "platform/ipp/move_plan.h"

#include <algorithm>

namespace ipp {
namespace {

using Priorities = std::vector<int>;

// Whether `before` may stand before a job of `id` with priority `priority` in the queue's order.
bool Precedes(const QueuedJob& before, int beforePriority, int id, int priority) {
  return beforePriority > priority || (beforePriority == priority && before.id < id);
}

// From the bottom up, each job keeps its priority unless it must be raised to stay before the next.
std::optional<Priorities> RaiseUpwards(const std::vector<QueuedJob>& wanted, bool keep) {
  Priorities priorities(wanted.size());
  for (std::size_t i = wanted.size(); i-- > 0;) {
    int p = keep ? wanted[i].priority : kLowestPriority;
    if (i + 1 < wanted.size()) {
      const int next = priorities[i + 1];
      const int least = wanted[i].id < wanted[i + 1].id ? next : next + 1;
      p = std::max(p, least);
    }
    if (p > kHighestPriority) return std::nullopt;
    priorities[i] = p;
  }
  return priorities;
}

// From the top down, each job keeps its priority unless it must be lowered to stay after the last.
std::optional<Priorities> LowerDownwards(const std::vector<QueuedJob>& wanted) {
  Priorities priorities(wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    int p = wanted[i].priority;
    if (i > 0 && !Precedes(wanted[i - 1], priorities[i - 1], wanted[i].id, p))
      p = wanted[i - 1].id < wanted[i].id ? priorities[i - 1] : priorities[i - 1] - 1;
    if (p < kLowestPriority) return std::nullopt;
    priorities[i] = p;
  }
  return priorities;
}

std::vector<PriorityChange> Changes(const std::vector<QueuedJob>& wanted, const Priorities& priorities) {
  std::vector<PriorityChange> changes;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (priorities[i] != wanted[i].priority) changes.push_back({wanted[i].id, priorities[i]});
  return changes;
}

}  // namespace

std::optional<std::vector<PriorityChange>> PlanMove(const std::vector<QueuedJob>& order, int id, int target) {
  const auto IndexOf = [&](int job) {
    return std::find_if(order.begin(), order.end(), [&](const QueuedJob& q) { return q.id == job; }) - order.begin();
  };
  const auto from = IndexOf(id), to = IndexOf(target);
  if (from == static_cast<long>(order.size()) || to == static_cast<long>(order.size())) return std::nullopt;
  std::vector<QueuedJob> wanted = order;
  const QueuedJob moving = wanted[static_cast<std::size_t>(from)];
  wanted.erase(wanted.begin() + from);
  wanted.insert(wanted.begin() + to, moving);

  const auto raised = RaiseUpwards(wanted, true);
  const auto lowered = LowerDownwards(wanted);
  if (raised && lowered) {
    auto up = Changes(wanted, *raised), down = Changes(wanted, *lowered);
    return down.size() < up.size() ? down : up;
  }
  if (raised) return Changes(wanted, *raised);
  if (lowered) return Changes(wanted, *lowered);
  if (const auto renumbered = RaiseUpwards(wanted, false)) return Changes(wanted, *renumbered);
  return std::nullopt;
}

}  // namespace ipp
