#pragma once

#include "tests/servers/loopback_server.h"

namespace testing_support {

// A loopback server that never gives a whole answer: it either never takes the connection (the
// system completes it, nobody reads), or takes it, reads the request and sends the start of an
// answer, then nothing more. It stops when the object goes.
class SilentServer : public LoopbackServer {
 public:
  enum class Mode { NeverAnswers, AnswersThenStalls };
  explicit SilentServer(Mode mode);
  ~SilentServer() override;

 private:
  void Serve() override;
};

// A loopback port on which nothing listens.
int ClosedLoopbackPort();

}  // namespace testing_support
