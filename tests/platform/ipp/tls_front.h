#pragma once

#include "tests/servers/loopback_server.h"

#include <memory>

namespace testing_support {

// A test server on loopback made one that speaks only encrypted: each connection to the front's
// port is encrypted with a certificate made for 127.0.0.1, and what passes is passed on to the
// server's port and back. It stops when the object goes.
class TlsFront : public LoopbackServer {
 public:
  explicit TlsFront(int serverPort);
  ~TlsFront() override;

 private:
  struct Credentials;
  void Serve() override;
  void Relay(int client) const;

  int serverPort_;
  std::unique_ptr<Credentials> credentials_;
};

}  // namespace testing_support
