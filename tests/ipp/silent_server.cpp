/*
 * Offers loopback ports that keep a client waiting or refuse it. Without a thread, connections
 * just sit in the listener's queue; with one, Serve() sends each client the start of an answer and
 * keeps the connection open until the server stops.
 */
#include "tests/ipp/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace testing_support {
namespace {

// Binds but doesn't listen, which ClosedLoopbackPort() relies on; the port the system picked comes
// back in `address`.
int ListenOnLoopback(sockaddr_in* address) {
  const int socket_ = socket(AF_INET, SOCK_STREAM, 0);
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address->sin_port = 0;
  bind(socket_, reinterpret_cast<sockaddr*>(address), sizeof *address);
  socklen_t length = sizeof *address;
  getsockname(socket_, reinterpret_cast<sockaddr*>(address), &length);
  return socket_;
}

}  // namespace

SilentServer::SilentServer(Mode mode) {
  sockaddr_in address{};
  listener_ = ListenOnLoopback(&address);
  port_ = ntohs(address.sin_port);
  listen(listener_, 16);
  if (mode == Mode::AnswersThenStalls) server_ = std::thread([this] { Serve(); });
}

SilentServer::~SilentServer() {
  stopping_ = true;
  // No thread is started in NeverAnswers mode, and joining one that isn't joinable throws.
  if (server_.joinable()) server_.join();
  close(listener_);
}

void SilentServer::Serve() {
  std::vector<int> clients;
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    clients.push_back(client);
    char request[4096];
    pollfd readable{client, POLLIN, 0};
    // The answer goes out after one read, or after 2 seconds without a request. It promises 400
    // bytes of body and brings two.
    if (poll(&readable, 1, 2000) > 0) (void)!read(client, request, sizeof request);
    // The head of an answer whose body never comes.
    const char head[] = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 400\r\n\r\n\x02\x00";
    (void)!write(client, head, sizeof head - 1);
  }
  for (int client : clients) close(client);
}

int ClosedLoopbackPort() {
  sockaddr_in address{};
  const int probe = ListenOnLoopback(&address);
  close(probe);  // bound but never listening: the port is free and refuses
  return ntohs(address.sin_port);
}

}  // namespace testing_support
