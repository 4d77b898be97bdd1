#pragma once

#include <QDeadlineTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QEventLoop;
class QSocketNotifier;

namespace ipp {

// Lets the window's thread wait for the network's threads without stopping: while it waits, its
// event loop goes on (paints, timers, a password question a thread hands over), and the user's
// input is held back until the wait ends. The threads reach the window's thread only through an
// event counter it listens to, and hand over data under a lock, never Qt objects.
class WindowWait {
 public:
  WindowWait();
  ~WindowWait();
  WindowWait(const WindowWait&) = delete;
  WindowWait& operator=(const WindowWait&) = delete;

  // From any thread: something a wait may be waiting for has happened.
  void Wake();
  // Waits until `done` holds or the deadline passes; gives whether it holds. Without an
  // application, or off the window's thread, the caller's thread simply blocks.
  bool Until(const std::function<bool()>& done, QDeadlineTimer deadline);
  // From a network thread whose work the window waits for: runs `task` on the waiting thread and
  // returns once it ran.
  void OnWindow(const std::function<void()>& task);

 private:
  bool OnWindowThread() const;
  void Listen();
  void Notified();
  // Runs the task handed over, if any; with the lock held, which it lets go meanwhile.
  void RunTask(std::unique_lock<std::mutex>& lock);

  int counter_ = -1;  // an eventfd: threads add to it, the window's thread reads it
  std::unique_ptr<QSocketNotifier> listening_;
  std::vector<QEventLoop*> loops_;  // the waits now running, innermost last (window thread)
  std::mutex mutex_;
  std::condition_variable woken_, ran_;
  const std::function<void()>* task_ = nullptr;  // handed over, not yet run
  bool running_ = false;
};

}  // namespace ipp
