#include "platform/ipp/socket_deadlines.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>  // tcp_info as the kernel fills it: glibc's lacks the bytes received
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace ipp {
namespace {

// What the connection took from a TCP socket so far: what the system received, less what still
// waits to be read. The received count is read first, so that bytes coming between the two
// calls are left out rather than counted as taken.
std::optional<long long> Taken(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
    return std::nullopt;
  int waiting = 0;
  if (ioctl(fd, SIOCINQ, &waiting) != 0) return std::nullopt;
  return static_cast<long long>(info.tcpi_bytes_received) - waiting;
}

}  // namespace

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

int SocketDeadlines::Arm(int fd, QDeadlineTimer deadline, long long headBytes) {
  // Not inherited by programs started meanwhile, which would keep the connection open.
  const int kept = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (kept < 0) return 0;
  Armed socket;
  socket.fd = kept;
  socket.deadline = deadline;
  if (const std::optional<long long> taken = headBytes > 0 ? Taken(kept) : std::nullopt) {
    socket.headBytes = headBytes;
    socket.takenAtArm = *taken;
    socket.nextCount = QDeadlineTimer(kCountEvery);
  }
  int armed = 0;
  bool sooner = false;
  {
    const std::lock_guard lock(mutex_);
    armed = next_++;
    armed_.emplace(armed, socket);
    sooner = socket.Due() < wakeAt_;
    if (sooner) wakeAt_ = socket.Due();
  }
  // Most requests end before the thread would look at them: it is woken only for one due sooner.
  if (sooner) changed_.notify_all();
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

bool SocketDeadlines::HeadRead(int armed) {
  if (!armed) return true;
  const std::lock_guard lock(mutex_);
  const auto found = armed_.find(armed);
  if (found == armed_.end()) return true;
  // A head read whole between two counts is measured now.
  CutLongHead(found->second);
  found->second.headBytes = 0;
  return !found->second.headOverran;
}

bool SocketDeadlines::HeadOverran(int armed) {
  if (!armed) return false;
  const std::lock_guard lock(mutex_);
  const auto found = armed_.find(armed);
  return found != armed_.end() && found->second.headOverran;
}

bool SocketDeadlines::CutLongHead(Armed& socket) {
  if (socket.headBytes == 0) return false;
  const std::optional<long long> taken = Taken(socket.fd);
  if (!taken || *taken - socket.takenAtArm <= socket.headBytes) return false;
  shutdown(socket.fd, SHUT_RDWR);
  socket.headOverran = true;
  socket.headBytes = 0;  // once
  return true;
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
      if (socket.headBytes > 0 && socket.nextCount.hasExpired() && !CutLongHead(socket))
        socket.nextCount = QDeadlineTimer(kCountEvery);
      earliest = std::min(earliest, socket.Due());
    }
    wakeAt_ = earliest;
    if (earliest.isForever()) changed_.wait(lock);
    else changed_.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(earliest.remainingTime(), 1)));
  }
}

}  // namespace ipp
