#pragma once

namespace ipp {

// What follows print servers on threads of its own, as tests and benchmarks see it: before they
// look at what the program shows, they wait for the servers to have been looked at once more.
// The program itself never waits so; its update passes are paced by the watchers' rounds.
class CatchingUp {
 public:
  virtual ~CatchingUp() = default;
  // Waits until each watcher has looked at its server once more, from now; a watcher resting
  // after a failure ends its rest, so that the look happens.
  virtual void CatchUp() = 0;
};

}  // namespace ipp
