// The pool that runs every server's requests: each strand's tasks in order and one at a time, the
// strands side by side up to the pool's threads, a strand that hangs holding one thread and no
// more, timers that never fire early and that a new arming replaces, and a close that drops what
// has not begun but waits for what runs.

#include "platform/ipp/strand_pool.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ipp::Clock;
using ipp::Strand;
using ipp::StrandPool;

// A test that goes wrong fails after this rather than hanging.
constexpr auto kPatience = 20s;

// Something one thread waits for and another makes happen.
class Latch {
 public:
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, kPatience, [this] { return open_; });
  }
  bool IsOpen() {
    const std::lock_guard lock(mutex_);
    return open_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Counts the tasks done, for a test to wait for a number of them.
class Tally {
 public:
  void Add() {
    const std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

int ProcessThreads() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
  return -1;
}

TEST(StrandPool, RunsEachStrandsTasksInTheOrderPostedAndNeverTwoAtOnce) {
  constexpr int kStrands = 12, kTasks = 200;
  StrandPool pool(3);
  std::vector<std::unique_ptr<Strand>> strands;
  for (int s = 0; s < kStrands; ++s) strands.push_back(std::make_unique<Strand>(pool));
  std::vector<std::vector<int>> ran(kStrands);
  std::vector<std::atomic<bool>> running(kStrands);
  std::atomic<int> overlaps = 0;
  Tally done;
  for (int t = 0; t < kTasks; ++t)
    for (int s = 0; s < kStrands; ++s)
      strands[s]->Post([&, s, t] {
        if (running[s].exchange(true)) ++overlaps;
        ran[s].push_back(t);
        std::this_thread::yield();
        running[s] = false;
        done.Add();
      });
  ASSERT_TRUE(done.WaitFor(kStrands * kTasks));
  EXPECT_EQ(overlaps, 0);
  for (int s = 0; s < kStrands; ++s) {
    ASSERT_EQ(ran[s].size(), size_t{kTasks}) << "strand " << s;
    EXPECT_TRUE(std::is_sorted(ran[s].begin(), ran[s].end())) << "strand " << s;
  }
}

TEST(StrandPool, RunsStrandsSideBySideUpToItsThreadsAndNoFurther) {
  constexpr int kThreads = 4, kStrands = 8;
  StrandPool pool(kThreads);
  std::vector<std::unique_ptr<Strand>> strands;
  for (int s = 0; s < kStrands; ++s) strands.push_back(std::make_unique<Strand>(pool));
  std::mutex mutex;
  std::condition_variable changed;
  int now = 0, most = 0, begun = 0;
  Tally done;
  // Each task waits for as many others as the pool has threads to run beside it, or for the
  // tasks that are left, so that only a pool that runs strands side by side gets them all done.
  for (auto& strand : strands)
    strand->Post([&] {
      std::unique_lock lock(mutex);
      most = std::max(most, ++now);
      ++begun;
      changed.notify_all();
      changed.wait_for(lock, kPatience, [&] { return now == kThreads || begun == kStrands; });
      --now;
      lock.unlock();
      done.Add();
    });
  ASSERT_TRUE(done.WaitFor(kStrands));
  EXPECT_EQ(most, kThreads);
}

TEST(StrandPool, AStrandThatHangsHoldsOneThreadAndTheOtherStrandsGoOn) {
  StrandPool pool(2);
  Strand hanging(pool), other(pool);
  Latch hung, release;
  hanging.Post([&] {
    hung.Open();
    release.Wait();
  });
  hanging.Post([] {});  // waits behind it, on no thread of its own
  ASSERT_TRUE(hung.Wait());
  const int threads = ProcessThreads();
  Tally done;
  constexpr int kTasks = 50;
  for (int t = 0; t < kTasks; ++t) other.Post([&] { done.Add(); });
  EXPECT_TRUE(done.WaitFor(kTasks));
  EXPECT_EQ(ProcessThreads(), threads);
  release.Open();
}

TEST(StrandPool, ATimerPostsNoEarlierThanItsTimeAndArmingAgainReplacesWhatItWasArmedWith) {
  StrandPool pool(2);
  Strand strand(pool), disarmed(pool), later(pool);
  std::atomic<int> replacedRan = 0, disarmedRan = 0;
  Latch fired, laterFired;
  Clock::time_point firedAt;
  const Clock::time_point start = Clock::now();
  strand.PostAt(start + 30ms, [&] { ++replacedRan; });
  strand.PostAt(start + 60ms, [&] {
    firedAt = Clock::now();
    fired.Open();
  });
  disarmed.PostAt(start + 40ms, [&] { ++disarmedRan; });
  disarmed.Disarm();
  // Timers fall due in the order of their times: once this one has, the disarmed one would have.
  later.PostAt(start + 90ms, [&] { laterFired.Open(); });
  ASSERT_TRUE(fired.Wait());
  ASSERT_TRUE(laterFired.Wait());
  EXPECT_GE(firedAt, start + 60ms);
  EXPECT_EQ(replacedRan, 0);
  EXPECT_EQ(disarmedRan, 0);
}

TEST(StrandPool, CloseDropsWhatHasNotBegunAndWaitsForTheTaskUnderWay) {
  StrandPool pool(1);
  Strand closing(pool), other(pool);
  Latch begun, release, underWayEnded;
  std::atomic<int> dropped = 0;
  closing.Post([&] {
    begun.Open();
    release.Wait();
    std::this_thread::sleep_for(20ms);
    underWayEnded.Open();
  });
  closing.Post([&] { ++dropped; });
  closing.PostAt(Clock::now() + 10ms, [&] { ++dropped; });
  ASSERT_TRUE(begun.Wait());
  std::atomic<bool> closed = false, endedBeforeClose = false;
  std::thread closer([&] {
    closing.Close();
    endedBeforeClose = underWayEnded.IsOpen();
    closed = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(closed);
  release.Open();
  closer.join();
  EXPECT_TRUE(endedBeforeClose);
  // Posted after the close, it would run before the other strand's task on the one thread.
  closing.Post([&] { ++dropped; });
  Latch otherRan;
  other.Post([&] { otherRan.Open(); });
  ASSERT_TRUE(otherRan.Wait());
  EXPECT_EQ(dropped, 0);
}

}  // namespace
