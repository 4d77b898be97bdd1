/*
 * Plays a server that sends the head of an answer and two of its 400 body bytes, then holds the
 * connection open. The constructor starts the loop in one mode alone; in the other the listener is
 * left unserved. ClosedLoopbackPort gives the contrasting case, a port that refuses.
 */
#include "tests/servers/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace testing_support {

SilentServer::SilentServer(Mode mode) {
  if (mode == Mode::AnswersThenStalls) Start();
}

// Stops while the object is still whole: once the base destructor runs, this Serve is gone.
SilentServer::~SilentServer() { Stop(); }

void SilentServer::Serve() {
  const int listener = Listeners().front();
  std::vector<int> clients;
  while (!Stopping()) {
    pollfd waiting{listener, POLLIN, 0};
    // Waits at most 50 ms, so that Stopping() is looked at again when no client comes.
    if (poll(&waiting, 1, 50) <= 0) continue;
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    clients.push_back(client);
    char request[4096];
    pollfd readable{client, POLLIN, 0};
    if (poll(&readable, 1, 2000) > 0) (void)!read(client, request, sizeof request);
    // The head of an answer whose body never comes.
    const char head[] = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 400\r\n\r\n\x02\x00";
    (void)!write(client, head, sizeof head - 1);
  }
  // Closing a client any earlier would end its answer instead of leaving it waiting.
  for (int client : clients) close(client);
}

int ClosedLoopbackPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);  // bound but never listening: the port is free and refuses
  return ntohs(address.sin_port);
}

}  // namespace testing_support
