#pragma once

#include <QDeadlineTimer>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class QEventLoop;

namespace ipp {

// Lets the window's thread wait for the network's threads without stopping: while it waits, its
// event loop goes on (paints, timers, what the threads hand over, a password question), and the
// user's input is held back until the wait ends. Other threads only wake it.
class WindowWait {
 public:
  WindowWait();
  WindowWait(const WindowWait&) = delete;
  WindowWait& operator=(const WindowWait&) = delete;

  // From any thread: something a wait may be waiting for has happened.
  void Wake();
  // Waits until `done` holds or the deadline passes; gives whether it holds. Without an
  // application, or off the window's thread, the caller's thread simply blocks.
  bool Until(const std::function<bool()>& done, QDeadlineTimer deadline);

 private:
  bool OnWindowThread() const;
  void QuitLoops();

  QObject receiver_;                 // lives on the window's thread: wakes arrive through it
  std::vector<QEventLoop*> loops_;   // the waits now running, innermost last (window thread)
  std::mutex mutex_;                 // for callers off the window's thread
  std::condition_variable woken_;
};

}  // namespace ipp
