#pragma once

#include <atomic>
#include <thread>

namespace testing_support {

// A loopback server that never gives a whole answer: it either never takes the connection (the
// system completes it, nobody reads), or takes it, reads the request and sends the start of an
// answer, then nothing more. It stops when the object goes.
class SilentServer {
 public:
  enum class Mode { NeverAnswers, AnswersThenStalls };
  explicit SilentServer(Mode mode);
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int Port() const { return port_; }

 private:
  void Serve();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread server_;
};

// A loopback port on which nothing listens.
int ClosedLoopbackPort();

}  // namespace testing_support
