/*
 * A waiting thread tests its condition again after each Wake: the window's thread in a nested
 * event loop that the counter's notifier quits, other threads on a condition variable. OnWindow
 * lends its task by pointer through a single slot and blocks until RunTask has emptied it, so the
 * task outlives its run.
 */
#include "platform/ipp/window_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace ipp {

WindowWait::WindowWait() : counter_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WindowWait::~WindowWait() {
  listening_.reset();
  if (counter_ >= 0) close(counter_);
}

bool WindowWait::OnWindowThread() const {
  const QCoreApplication* application = QCoreApplication::instance();
  return counter_ >= 0 && application && QThread::currentThread() == application->thread();
}

void WindowWait::Listen() {
  if (listening_) return;
  listening_ = std::make_unique<QSocketNotifier>(counter_, QSocketNotifier::Read);
  QObject::connect(listening_.get(), &QSocketNotifier::activated, [this] { Notified(); });
}

void WindowWait::Wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_.notify_all();
  }
  if (counter_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(counter_, &one, sizeof one);
  }
}

void WindowWait::Notified() {
  std::uint64_t count = 0;
  // Reading sets the counter back to zero, or the notifier would keep firing. Several wakes before
  // this read count as one.
  [[maybe_unused]] const ssize_t got = read(counter_, &count, sizeof count);
  {
    std::unique_lock lock(mutex_);
    RunTask(lock);
  }
  // Every wait looks at what it waits for again; one that is still unmet goes on waiting.
  for (QEventLoop* loop : loops_) loop->quit();
}

void WindowWait::RunTask(std::unique_lock<std::mutex>& lock) {
  // A task may itself run an event loop that lands here again; running_ keeps it from being
  // started twice.
  if (!task_ || running_) return;
  running_ = true;
  const std::function<void()>* task = task_;
  // Unlocked, the task can call Wake or wait in Until without deadlock.
  lock.unlock();
  (*task)();
  lock.lock();
  running_ = false;
  task_ = nullptr;
  ran_.notify_all();
}

void WindowWait::OnWindow(const std::function<void()>& task) {
  std::unique_lock lock(mutex_);
  ran_.wait(lock, [this] { return task_ == nullptr; });
  task_ = &task;
  lock.unlock();
  Wake();
  lock.lock();
  // Compared by address, since another thread may already have put its own task in the slot.
  ran_.wait(lock, [&] { return task_ != &task; });
}

bool WindowWait::Until(const std::function<bool()>& done, QDeadlineTimer deadline) {
  if (!OnWindowThread()) {
    std::unique_lock lock(mutex_);
    for (;;) {
      RunTask(lock);
      lock.unlock();
      const bool finished = done() || deadline.hasExpired();
      lock.lock();
      if (finished) break;
      // The lock was free while done() ran, so a Wake may have been missed; waiting at most 50 ms
      // bounds that delay.
      woken_.wait_for(lock, std::chrono::milliseconds(std::clamp<qint64>(deadline.remainingTime(), 0, 50)));
    }
    lock.unlock();
    return done();
  }
  // The notifier is made here so that it belongs to the window's thread.
  Listen();
  while (!done() && !deadline.hasExpired()) {
    QEventLoop loop;
    loops_.push_back(&loop);
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!deadline.isForever()) end.start(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
    // What happened before the loop began still reads as an event on the counter.
    if (!done()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
  }
  return done();
}

}  // namespace ipp
