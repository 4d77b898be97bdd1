#pragma once

#include <atomic>
#include <thread>

namespace testing_support {

// A loopback proxy in front of a print server that passes everything on until it is told to
// hang: from then on it keeps every connection open, takes new ones, and passes nothing on in
// either direction, as a server that has hung does. It stops when the object goes.
class HangingProxy {
 public:
  explicit HangingProxy(int serverPort);
  ~HangingProxy();
  HangingProxy(const HangingProxy&) = delete;
  HangingProxy& operator=(const HangingProxy&) = delete;

  int Port() const { return port_; }
  void Hang() { hanging_ = true; }

 private:
  void Serve();

  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> hanging_{false};
  std::atomic<bool> stopping_{false};
  std::thread proxy_;
};

}  // namespace testing_support
