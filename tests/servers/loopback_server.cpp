/*
 * Opens the listening sockets before the serving thread runs, and closes them only after that
 * thread has been joined.
 */
#include "tests/servers/loopback_server.h"

#include "tests/servers/test_sockets.h"

#include <unistd.h>

namespace testing_support {

LoopbackServer::LoopbackServer(const char* host, int listeners, int port) {
  for (int i = 0; i < listeners; ++i) {
    int at = i == 0 ? port : 0;
    listeners_.push_back(ListenOn(host, &at));
    ports_.push_back(at);
  }
}

LoopbackServer::~LoopbackServer() {
  Stop();
  for (int listener : listeners_) close(listener);
}

void LoopbackServer::Start() {
  thread_ = std::thread([this] { Serve(); });
}

void LoopbackServer::Stop() {
  stopping_ = true;
  // A second Stop, as from the base destructor, finds nothing to join.
  if (thread_.joinable()) thread_.join();
}

}  // namespace testing_support
