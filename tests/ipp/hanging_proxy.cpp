/*
 * Relays bytes between clients and a print server on loopback, from one thread that polls the
 * listener and both ends of each pair. Each accepted client gets its own connection to the server,
 * and the pair lasts until one end closes, passing on fails or the proxy stops. Once hanging_ is
 * set, the thread polls only the listener, so open pairs stay open but unread while new ones are
 * still made.
 */
#include "tests/ipp/hanging_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace testing_support {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// A client's connection and the one made to the server for it.
struct Pair {
  int client;
  int server;
};

// Passes what `from` has on to `to`; false when `from` closed.
bool PassOn(int from, int to) {
  std::array<char, 65536> buffer{};
  const ssize_t got = read(from, buffer.data(), buffer.size());
  if (got <= 0) return false;
  return write(to, buffer.data(), static_cast<size_t>(got)) == got;
}

}  // namespace

HangingProxy::HangingProxy(int serverPort) : serverPort_(serverPort) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  // Binding to port 0 lets the system pick a free port; getsockname tells which, for Port() to
  // hand out.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  listen(listener_, 16);
  // Started last, since Serve() uses listener_ at once.
  proxy_ = std::thread([this] { Serve(); });
}

HangingProxy::~HangingProxy() {
  stopping_ = true;
  // The thread must end before its listener is closed; the 50 ms limit on its poll lets it notice
  // the flag even without traffic.
  proxy_.join();
  close(listener_);
}

void HangingProxy::Serve() {
  std::vector<Pair> pairs;
  while (!stopping_) {
    std::vector<pollfd> waiting{{listener_, POLLIN, 0}};
    if (!hanging_)
      for (const Pair& pair : pairs) {
        waiting.push_back({pair.client, POLLIN, 0});
        waiting.push_back({pair.server, POLLIN, 0});
      }
    if (poll(waiting.data(), waiting.size(), 50) <= 0) continue;
    if (!hanging_) {
      std::vector<Pair> open;
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Entry 0 is the listener, so pair i sits at 1 + 2i and 2 + 2i: pair 1 at 3 and 4. These
        // entries exist here because hanging_ never goes back to false, and new pairs join only
        // after this loop.
        const pollfd& client = waiting[1 + 2 * i];
        const pollfd& server = waiting[2 + 2 * i];
        const bool closed =
            ((client.revents & (POLLIN | POLLHUP)) && !PassOn(pairs[i].client, pairs[i].server)) ||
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
      const int client = accept(listener_, nullptr, nullptr);
      const int server = socket(AF_INET, SOCK_STREAM, 0);
      const sockaddr_in address = Loopback(serverPort_);
      if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        pairs.push_back({client, server});
      } else {
        close(client);
        close(server);
      }
    }
  }
  for (const Pair& pair : pairs) {
    close(pair.client);
    close(pair.server);
  }
}

}  // namespace testing_support
