// The thread that ends the waits on sockets: a socket is shut down at its deadline, also when one
// armed before it is due much later, and once what was taken of its answer's head goes past its
// bound; a head within its bound leaves the socket as it was.

#include "platform/ipp/socket_deadlines.h"
#include "tests/servers/test_sockets.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using testing_support::PrintTo;

// A test that goes wrong fails after this rather than hanging.
constexpr auto kPatience = 20s;

// Both ends of a loopback TCP connection.
class Connection {
 public:
  Connection() {
    int port = 0;
    const int listening = testing_support::ListenOn("127.0.0.1", &port);
    client_ = testing_support::ConnectTo("127.0.0.1", port);
    server_ = accept(listening, nullptr, nullptr);
    close(listening);
  }
  ~Connection() {
    close(client_);
    close(server_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Made() const { return client_ >= 0 && server_ >= 0; }
  int Client() const { return client_; }
  void Send(long long bytes) const {
    const std::string chunk(4096, 'x');
    for (long long sent = 0; sent < bytes;) {
      const ssize_t wrote = write(server_, chunk.data(), std::min<long long>(chunk.size(), bytes - sent));
      if (wrote <= 0) return;
      sent += wrote;
    }
  }
  // Reads what comes, as a connection reads an answer's head, until the socket is shut down under
  // it (true) or, when `untilBytes` is given, that many bytes came first (false).
  bool ReadUntilCut(std::optional<long long> untilBytes) const {
    char bytes[4096];
    long long got = 0;
    for (const auto until = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < until;) {
      if (untilBytes && got >= *untilBytes) return false;
      pollfd readable{client_, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      const ssize_t read = recv(client_, bytes, sizeof bytes, 0);
      if (read <= 0) return true;
      got += read;
    }
    ADD_FAILURE() << "neither cut nor read whole after " << got << " bytes";
    return false;
  }

 private:
  int client_ = -1, server_ = -1;
};

struct ArmCase {
  const char* name;
  bool laterOneArmedFirst;  // another socket, due in a minute, armed before this one
  int deadlineMs;
  long long headBound;  // 0: no bound
  long long sent;       // what the server sends of the head
  bool cut;
  bool overran;
};

class ArmedSockets : public ::testing::TestWithParam<ArmCase> {};

TEST_P(ArmedSockets, AreShutDownAtTheirDeadlineOrPastTheirHeadsBound) {
  const ArmCase& c = GetParam();
  ipp::SocketDeadlines deadlines;
  Connection later, connection;
  ASSERT_TRUE(later.Made() && connection.Made());
  int laterArmed = 0;
  if (c.laterOneArmedFirst) laterArmed = deadlines.Arm(later.Client(), QDeadlineTimer(std::chrono::minutes(1)));
  const int armed = deadlines.Arm(connection.Client(), QDeadlineTimer(std::chrono::milliseconds(c.deadlineMs)),
                                  c.headBound);
  ASSERT_NE(armed, 0);
  connection.Send(c.sent);
  EXPECT_EQ(connection.ReadUntilCut(c.cut ? std::nullopt : std::optional(c.sent)), c.cut);
  EXPECT_EQ(deadlines.HeadOverran(armed), c.overran);
  if (!c.cut) {
    EXPECT_TRUE(deadlines.HeadRead(armed)) << "the head was within its bound";
  }
  deadlines.Disarm(armed);
  if (c.laterOneArmedFirst) {
    // Still open: what the server sends now comes.
    later.Send(10);
    EXPECT_FALSE(later.ReadUntilCut(10)) << "the socket due later was cut too";
    deadlines.Disarm(laterArmed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ArmedSockets,
    ::testing::Values(ArmCase{"AtItsDeadline", false, 200, 0, 0, true, false},
                      ArmCase{"AtItsDeadlineThoughOneArmedBeforeIsDueLater", true, 200, 0, 0, true, false},
                      ArmCase{"PastItsHeadsBound", false, 60000, 4096, 65536, true, true},
                      ArmCase{"PastItsHeadsBoundThoughOneArmedBeforeIsDueLater", true, 60000, 4096, 65536, true, true},
                      ArmCase{"LeftAloneWithinItsHeadsBound", false, 60000, 65536, 1000, false, false}),
    testing_support::RowName());

}  // namespace
