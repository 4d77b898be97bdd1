#pragma once

#include "platform/ipp/pacing.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace ipp {

class Strand;

// A fixed number of threads that run the requests of every print server, so that a site of a
// thousand servers costs a few dozen threads, not two per server. Each server's work goes to a
// strand of its own, which runs its tasks one at a time, in the order given; the strands take
// turns. One more thread keeps the strands' timers, all of them: a timer falls due at the end of
// the short slot its time is in, so that timers a little apart cost the process one wake-up.
//
// A task holds its thread until it returns: a request to a server that hangs holds one thread for
// the request's bound, and the others go on with the rest. Tasks must not throw.
class StrandPool {
 public:
  // Timers fall due at the end of slots this long.
  static constexpr std::chrono::milliseconds kTimerSlot{20};

  // Twice the cores, for the threads mostly wait for servers, but at least 8, so that a few
  // servers that hang leave threads to the others, and at most 20, so that the whole program
  // (the window's thread, the timers', the socket deadlines', Qt's own for D-Bus and the file
  // dialogs) keeps within 32.
  static int DefaultThreads();

  explicit StrandPool(int threads = DefaultThreads());
  // Every strand must be closed first.
  ~StrandPool();
  StrandPool(const StrandPool&) = delete;
  StrandPool& operator=(const StrandPool&) = delete;

  int Threads() const { return static_cast<int>(threads_.size()); }

 private:
  friend class Strand;
  // With the lock held: the strand has a task to run and is not yet in line.
  void Ready(Strand& strand);
  void Work();
  void KeepTime();

  std::mutex mutex_;
  std::condition_variable work_, timers_;
  std::deque<Strand*> ready_;
  std::set<std::pair<Clock::time_point, Strand*>> due_;  // the armed timers, earliest first
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::thread timeKeeper_;
};

// One line of work on a pool: at most one of its tasks runs at a time, in the order posted.
class Strand {
 public:
  explicit Strand(StrandPool& pool) : pool_(pool) {}
  // Closes it.
  ~Strand();
  Strand(const Strand&) = delete;
  Strand& operator=(const Strand&) = delete;

  // From any thread: runs `task` after the tasks posted before it.
  void Post(std::function<void()> task);
  // From any thread: posts `task` when `at` has come (a little later, to its timer slot's end).
  // A strand has one timer: arming it again replaces what it was armed with.
  void PostAt(Clock::time_point at, std::function<void()> task);
  void Disarm();
  // Drops the tasks not begun and the timer, and waits for the task under way, if any, to end;
  // nothing is posted any more. Not from one of the strand's own tasks.
  void Close();

 private:
  friend class StrandPool;

  StrandPool& pool_;
  // Under the pool's lock.
  std::deque<std::function<void()>> tasks_;
  std::optional<Clock::time_point> armedAt_;
  std::function<void()> armed_;
  bool inLine_ = false, running_ = false, closed_ = false;
  std::condition_variable ended_;  // a task of it ended
};

}  // namespace ipp
