#include "platform/ipp/socket_deadlines.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace ipp {

std::shared_ptr<SocketDeadlines> SocketDeadlines::Instance() {
  static const std::shared_ptr<SocketDeadlines> deadlines = std::make_shared<SocketDeadlines>();
  return deadlines;
}

SocketDeadlines::SocketDeadlines() : thread_([this] { Run(); }) {}

SocketDeadlines::~SocketDeadlines() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  for (const auto& [armed, socket] : armed_) close(socket.fd);
}

int SocketDeadlines::Arm(int fd, QDeadlineTimer deadline) {
  // Not inherited by programs started meanwhile, which would keep the connection open.
  const int kept = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (kept < 0) return 0;
  int armed = 0;
  {
    const std::lock_guard lock(mutex_);
    armed = next_++;
    armed_.emplace(armed, Armed{kept, deadline});
  }
  changed_.notify_all();
  return armed;
}

void SocketDeadlines::Disarm(int armed) {
  if (!armed) return;
  const std::lock_guard lock(mutex_);
  const auto found = armed_.find(armed);
  if (found == armed_.end()) return;
  close(found->second.fd);
  armed_.erase(found);
}

void SocketDeadlines::CutNow(int armed) {
  if (!armed) return;
  const std::lock_guard lock(mutex_);
  const auto found = armed_.find(armed);
  if (found != armed_.end()) shutdown(found->second.fd, SHUT_RDWR);
}

void SocketDeadlines::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    QDeadlineTimer earliest(QDeadlineTimer::Forever);
    for (auto& [armed, socket] : armed_) {
      if (socket.deadline.hasExpired()) {
        shutdown(socket.fd, SHUT_RDWR);
        socket.deadline = QDeadlineTimer(QDeadlineTimer::Forever);  // once
      }
      earliest = std::min(earliest, socket.deadline);
    }
    if (earliest.isForever()) changed_.wait(lock);
    else changed_.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(earliest.remainingTime(), 1)));
  }
}

}  // namespace ipp
