/*
 * Opens plain IPv4 TCP sockets for tests, one kind listening and one connected. Both functions
 * build their address through one helper and hand the descriptor to the caller, who has to close
 * it.
 */
#include "tests/servers/test_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace testing_support {
namespace {

sockaddr_in Address(const char* host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, host, &address.sin_addr);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

}  // namespace

int ListenOn(const char* host, int* port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Address(host, *port);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  // With port 0 the system picks the number at bind, so it is read back from the socket.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  listen(listener, 16);
  return listener;
}

int ConnectTo(const char* host, int port) {
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = Address(host, port);
  if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return connection;
  // The failed socket is closed here, so a caller that gets -1 has nothing to release.
  close(connection);
  return -1;
}

}  // namespace testing_support
