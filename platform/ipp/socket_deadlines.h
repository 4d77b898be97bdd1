#pragma once

#include <QDeadlineTimer>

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

  // Shuts the socket of `fd` down at `deadline`; gives what Disarm and CutNow take (0 when the
  // descriptor cannot be kept).
  int Arm(int fd, QDeadlineTimer deadline);
  void Disarm(int armed);
  // Shuts it down now, from any thread: an armed socket that was disarmed meanwhile is left alone.
  void CutNow(int armed);

 private:
  void Run();

  struct Armed {
    int fd;
    QDeadlineTimer deadline;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, Armed> armed_;
  int next_ = 1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ipp
