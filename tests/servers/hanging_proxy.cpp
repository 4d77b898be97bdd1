/*
 * Relays bytes between clients and one server on a single thread, which polls the listener
 * together with both sockets of each pair. Hang only raises a flag: the loop then leaves the pairs
 * out of its poll, so their sockets stay open and unread while new clients are still accepted.
 * Sent copies the recorded texts under the mutex that the loop takes to add to them.
 */
#include "tests/servers/hanging_proxy.h"

#include "tests/servers/test_sockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <vector>

namespace testing_support {
namespace {

// A client's connection and the one made to the server for it.
struct Pair {
  int client;
  int server;
  std::size_t log;  // where what the client sends is kept
};

// Passes what `from` has on to `to`, and keeps a copy when asked; false when `from` closed.
bool PassOn(int from, int to, const std::function<void(const char*, std::size_t)>& keep = {}) {
  std::array<char, 65536> buffer{};
  const ssize_t got = read(from, buffer.data(), buffer.size());
  // Zero is the end of the stream and a negative count an error; both end the pair.
  if (got <= 0) return false;
  if (keep) keep(buffer.data(), static_cast<std::size_t>(got));
  return write(to, buffer.data(), static_cast<size_t>(got)) == got;
}

}  // namespace

HangingProxy::HangingProxy(int serverPort, const char* host)
    : LoopbackServer(host), serverPort_(serverPort), host_(host) {
  Start();
}

HangingProxy::~HangingProxy() { Stop(); }

std::vector<std::string> HangingProxy::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

void HangingProxy::Serve() {
  std::vector<Pair> pairs;
  const int listener = Listeners().front();
  while (!Stopping()) {
    std::vector<pollfd> waiting{{listener, POLLIN, 0}};
    if (!hanging_)
      for (const Pair& pair : pairs) {
        waiting.push_back({pair.client, POLLIN, 0});
        waiting.push_back({pair.server, POLLIN, 0});
      }
    if (poll(waiting.data(), waiting.size(), 50) <= 0) continue;
    if (!hanging_) {
      std::vector<Pair> open;
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Slot 0 is the listener, so pair i has slots 1 + 2i and 2 + 2i: pair 1 is at 3 and 4.
        // This holds because new pairs are added only after this loop and hanging_ never goes back
        // to false.
        const pollfd& client = waiting[1 + 2 * i];
        const pollfd& server = waiting[2 + 2 * i];
        const auto keep = [&](const char* bytes, std::size_t count) {
          std::lock_guard lock(mutex_);
          sent_[pairs[i].log].append(bytes, count);
        };
        const bool closed = ((client.revents & (POLLIN | POLLHUP)) &&
                             !PassOn(pairs[i].client, pairs[i].server, keep)) ||
                            ((server.revents & (POLLIN | POLLHUP)) && !PassOn(pairs[i].server, pairs[i].client));
        if (closed) {
          close(pairs[i].client);
          close(pairs[i].server);
        } else {
          open.push_back(pairs[i]);
        }
      }
      pairs = open;
    }
    if (waiting[0].revents & POLLIN) {
      const int client = accept(listener, nullptr, nullptr);
      const int server = ConnectTo(host_.c_str(), serverPort_);
      if (server >= 0) {
        std::lock_guard lock(mutex_);
        // The index is the size before the new text is added, 0 for the first connection. It stays
        // right when closed pairs are dropped, as sent_ never shrinks.
        pairs.push_back({client, server, sent_.size()});
        sent_.emplace_back();
      } else {
        close(client);
      }
    }
  }
  for (const Pair& pair : pairs) {
    close(pair.client);
    close(pair.server);
  }
}

}  // namespace testing_support
