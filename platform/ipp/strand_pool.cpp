#include "platform/ipp/strand_pool.h"

#include <malloc.h>

#include <algorithm>

namespace ipp {
namespace {

// The end of the timer slot that `at` falls in.
Clock::time_point SlotEnd(Clock::time_point at) {
  const auto slot = std::chrono::duration_cast<Clock::duration>(StrandPool::kTimerSlot);
  const auto since = at.time_since_epoch();
  return Clock::time_point((since + slot - Clock::duration(1)) / slot * slot);
}

// A server's reads hop from thread to thread, and each thread that allocates would get a heap
// arena of its own: what a read freed in one would not serve the next read, made on another, and
// a queue of 100,000 jobs would cost its memory once per thread. The pool's threads share a few.
constexpr int kHeapArenas = 4;

void Run(const std::function<void()>& task) noexcept { task(); }

}  // namespace

int StrandPool::DefaultThreads() {
  return std::clamp(2 * static_cast<int>(std::thread::hardware_concurrency()), 8, 20);
}

StrandPool::StrandPool(int threads) {
  mallopt(M_ARENA_MAX, kHeapArenas);
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { Work(); });
  timeKeeper_ = std::thread([this] { KeepTime(); });
}

StrandPool::~StrandPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  timers_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  timeKeeper_.join();
}

void StrandPool::Ready(Strand& strand) {
  if (strand.inLine_ || strand.running_ || strand.closed_ || strand.tasks_.empty()) return;
  strand.inLine_ = true;
  ready_.push_back(&strand);
  work_.notify_one();
}

void StrandPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
    if (ready_.empty()) return;
    Strand& strand = *ready_.front();
    ready_.pop_front();
    strand.inLine_ = false;
    std::function<void()> task = std::move(strand.tasks_.front());
    strand.tasks_.pop_front();
    strand.running_ = true;
    lock.unlock();
    Run(task);
    task = nullptr;  // what it holds goes before the strand may
    lock.lock();
    strand.running_ = false;
    // Behind the strands already in line: each takes its turn.
    Ready(strand);
    strand.ended_.notify_all();
  }
}

void StrandPool::KeepTime() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (due_.empty()) {
      timers_.wait(lock);
      continue;
    }
    if (const Clock::time_point end = SlotEnd(due_.begin()->first); Clock::now() < end) {
      timers_.wait_until(lock, end);
      continue;
    }
    const Clock::time_point now = Clock::now();
    while (!due_.empty() && due_.begin()->first <= now) {
      Strand& strand = *due_.begin()->second;
      due_.erase(due_.begin());
      strand.armedAt_.reset();
      strand.tasks_.push_back(std::exchange(strand.armed_, nullptr));
      Ready(strand);
    }
  }
}

Strand::~Strand() { Close(); }

void Strand::Post(std::function<void()> task) {
  const std::lock_guard lock(pool_.mutex_);
  if (closed_) return;
  tasks_.push_back(std::move(task));
  pool_.Ready(*this);
}

void Strand::PostAt(Clock::time_point at, std::function<void()> task) {
  std::function<void()> replaced;  // let go of outside the lock
  const std::lock_guard lock(pool_.mutex_);
  if (closed_) return;
  if (armedAt_) pool_.due_.erase({*armedAt_, this});
  armedAt_ = at;
  replaced = std::exchange(armed_, std::move(task));
  const auto armed = pool_.due_.emplace(at, this).first;
  if (armed == pool_.due_.begin()) pool_.timers_.notify_one();
}

void Strand::Disarm() {
  std::function<void()> dropped;
  const std::lock_guard lock(pool_.mutex_);
  if (armedAt_) pool_.due_.erase({*armedAt_, this});
  armedAt_.reset();
  dropped = std::exchange(armed_, nullptr);
}

void Strand::Close() {
  std::deque<std::function<void()>> dropped;
  std::function<void()> disarmed;
  std::unique_lock lock(pool_.mutex_);
  closed_ = true;
  if (armedAt_) pool_.due_.erase({*armedAt_, this});
  armedAt_.reset();
  disarmed = std::exchange(armed_, nullptr);
  if (inLine_) pool_.ready_.erase(std::find(pool_.ready_.begin(), pool_.ready_.end(), this));
  inLine_ = false;
  dropped.swap(tasks_);
  ended_.wait(lock, [this] { return !running_; });
}

}  // namespace ipp
