#pragma once

#include <functional>

namespace network {

// Shows the user that the program is waiting for a print server: the shell installs a busy
// cursor. Without one, nothing is shown.
using WaitIndicator = std::function<void(bool waiting)>;
void SetWaitIndicator(WaitIndicator indicator);

// The indicator shows while at least one of these lives on the window's thread.
class ServerWait {
 public:
  ServerWait();
  ~ServerWait();
  ServerWait(const ServerWait&) = delete;
  ServerWait& operator=(const ServerWait&) = delete;
};

// Whether the window's thread is waiting for a print server now (inside such a wait, only what
// does not reach the network may run: an update pass does not).
bool Waiting();

// Takes the indicator away while the user is asked something in the middle of a wait.
class WaitPause {
 public:
  WaitPause();
  ~WaitPause();
  WaitPause(const WaitPause&) = delete;
  WaitPause& operator=(const WaitPause&) = delete;
};

}  // namespace network
