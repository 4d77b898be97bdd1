#pragma once

#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace ipp {

// Ends the waits on a socket at a deadline, from a thread of its own. libcups asks a connection
// whether to go on waiting only after a silence: while it reads a header that a server trickles a
// byte at a time it asks no one, and only a socket shut down under it ends that read. Each armed
// socket is a duplicate of the connection's own descriptor, kept until disarmed: shutting it down
// ends the connection's waits, and its number cannot have been reused by another connection.
//
// Likewise a header without end: libcups reads header lines for as long as a server sends them,
// without a bound of its own, and only between lines of a silence does it ask anyone. So while a
// socket's answer has not begun, what the connection took from it is counted (what the system
// received, less what still waits to be read: plain or encrypted alike), and the socket is shut
// down once that passes the bound it was armed with.
//
// Each connection holds the one it arms sockets with: it lives as long as the last of them, so a
// connection ended in the program's exit handlers (after other statics went) still finds it.
class SocketDeadlines {
 public:
  // The one for the whole program.
  static std::shared_ptr<SocketDeadlines> Instance();
  SocketDeadlines();
  ~SocketDeadlines();
  SocketDeadlines(const SocketDeadlines&) = delete;
  SocketDeadlines& operator=(const SocketDeadlines&) = delete;

  // Shuts the socket of `fd` down at `deadline`, and once more than `headBytes` are taken from
  // it before HeadRead (none: no such bound); gives what the others take (0 when the descriptor
  // cannot be kept). Only a TCP socket can be counted: the bound is left out on any other.
  int Arm(int fd, QDeadlineTimer deadline, long long headBytes = 0);
  void Disarm(int armed);
  // Shuts it down now, from any thread: an armed socket that was disarmed meanwhile is left alone.
  void CutNow(int armed);
  // The head of the answer was read: what follows is the answer's body, of bounds of its own.
  // False when it went past its bound all the same (read whole between two counts): the socket
  // is shut down then too.
  bool HeadRead(int armed);
  // Whether the socket was shut down because its answer's head went past its bound.
  bool HeadOverran(int armed);
  // How often the bytes taken are counted while a head is read, from the moment the socket was
  // armed: a head without end is cut off within about this long of passing its bound, and a head
  // read sooner is counted only by HeadRead.
  static constexpr std::chrono::milliseconds kCountEvery{10};

 private:
  void Run();

  struct Armed {
    int fd = -1;
    QDeadlineTimer deadline;
    long long headBytes = 0;  // 0 once the head was read, or when not counted
    long long takenAtArm = 0;
    bool headOverran = false;
    QDeadlineTimer nextCount;
    // When the thread must next look at it.
    QDeadlineTimer Due() const { return headBytes > 0 ? std::min(deadline, nextCount) : deadline; }
  };
  // Shuts the socket down when its head went past its bound; false while it is within.
  static bool CutLongHead(Armed& socket);
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, Armed> armed_;
  int next_ = 1;
  bool stopping_ = false;
  // When the thread wakes next by itself: a socket armed for later does not wake it before.
  QDeadlineTimer wakeAt_{QDeadlineTimer::Forever};
  std::thread thread_;
};

}  // namespace ipp
