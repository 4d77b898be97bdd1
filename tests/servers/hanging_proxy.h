#pragma once

#include "tests/servers/loopback_server.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// A proxy in front of a print server on loopback that passes everything on until it is told to
// hang: from then on it keeps every connection open, takes new ones, and passes nothing on in
// either direction, as a server that has hung does. It keeps what the clients sent. It stops when
// the object goes. It listens on loopback, or on another address of this machine, and reaches the
// server by the same address.
class HangingProxy : public LoopbackServer {
 public:
  explicit HangingProxy(int serverPort, const char* host = "127.0.0.1");
  ~HangingProxy() override;

  void Hang() { hanging_ = true; }
  // What the clients sent, one text per connection, in the order they connected.
  std::vector<std::string> Sent() const;

 private:
  void Serve() override;

  int serverPort_;
  std::string host_;
  std::atomic<bool> hanging_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> sent_;
};

}  // namespace testing_support
