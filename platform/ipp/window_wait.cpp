#include "platform/ipp/window_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace ipp {

WindowWait::WindowWait() = default;

bool WindowWait::OnWindowThread() const {
  const QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread() &&
         receiver_.thread() == application->thread();
}

void WindowWait::Wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_.notify_all();
  }
  // Every wait looks at what it waits for again; one that is still unmet goes on waiting.
  QMetaObject::invokeMethod(&receiver_, [this] { QuitLoops(); }, Qt::QueuedConnection);
}

void WindowWait::QuitLoops() {
  for (QEventLoop* loop : loops_) loop->quit();
}

bool WindowWait::Until(const std::function<bool()>& done, QDeadlineTimer deadline) {
  if (!OnWindowThread()) {
    std::unique_lock lock(mutex_);
    while (!done() && !deadline.hasExpired())
      woken_.wait_for(lock, std::chrono::milliseconds(std::clamp<qint64>(deadline.remainingTime(), 0, 50)));
    return done();
  }
  while (!done() && !deadline.hasExpired()) {
    QEventLoop loop;
    loops_.push_back(&loop);
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!deadline.isForever()) end.start(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
    // What was done before the loop began would not wake it again.
    if (!done()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
  }
  return done();
}

}  // namespace ipp
