#pragma once

#include <chrono>

namespace ipp {

using Clock = std::chrono::steady_clock;

// How a watcher spaces its requests.
struct Pacing {
  // Every watched queue is read whole at least this often, whatever the server's events say: a
  // server whose events stop cannot leave the tree wrong for good.
  std::chrono::milliseconds fullReadEvery = std::chrono::minutes(2);
  // After a failure the next try waits this long, doubling up to the longest.
  std::chrono::milliseconds firstBackOff = std::chrono::seconds(1);
  std::chrono::milliseconds longestBackOff = std::chrono::seconds(30);
  // A server that did not answer fails the window's first reads at once until the next update
  // pass, at most this long, so that the queues of a start-up cost one wait in all.
  std::chrono::milliseconds unreachableFor = std::chrono::seconds(10);
};

}  // namespace ipp
