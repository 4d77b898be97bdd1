#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace testing_support {

// What every server written for the tests shares: sockets listening at free ports of loopback (or
// of another address of this machine), a thread that serves them until the object goes, and the
// order of its end. A derived server calls Start at the end of its constructor and Stop first
// thing in its destructor: its Serve uses the derived object's members.
class LoopbackServer {
 public:
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return ports_.front(); }
  const std::vector<int>& Ports() const { return ports_; }

 protected:
  // The first listener at `port` when it is not 0 (the others, and that one otherwise, at free ports).
  explicit LoopbackServer(const char* host = "127.0.0.1", int listeners = 1, int port = 0);
  virtual ~LoopbackServer();

  void Start();
  void Stop();
  bool Stopping() const { return stopping_; }
  const std::vector<int>& Listeners() const { return listeners_; }

 private:
  // Serves until Stopping, with waits of at most some 50 ms between looks at it.
  virtual void Serve() = 0;

  std::vector<int> listeners_, ports_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace testing_support
