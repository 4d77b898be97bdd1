// One connection's requests against a print server that keeps sending, slowly: each request ends
// at its deadline whatever the server sends, its header a byte at a time included, and at once
// when its wait is interrupted from another thread; a connection reset gives a reason that says so.
// A header longer than any server's, plain or encrypted, is read no further than its bound.

#include "platform/ipp/ipp_connection.h"
#include "tests/servers/fake_ipp_server.h"
#include "tests/platform/ipp/tls_front.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace testing_support;
using Wire = FakeIppServer::Wire;
using testing_support::PrintTo;

// Room for a slow machine beyond the deadline itself.
constexpr qint64 kSlackMs = 1500;

struct Ended {
  QString message;
  qint64 ms = 0;
};

// Asks the server for P1's jobs, with these deadlines; `during` runs meanwhile on another thread.
Ended AskForJobs(const FakeIppServer& server, ipp::Deadlines deadlines,
                 const std::function<void(ipp::IppConnection&)>& during = {}, int encryptedPort = 0) {
  const int port = encryptedPort ? encryptedPort : server.Port();
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(port);
  ipp::IppConnection connection({QStringLiteral("127.0.0.1"), port, encryptedPort != 0, tree}, deadlines,
                                ipp::Waiter::Watcher);
  std::thread meanwhile;
  if (during) meanwhile = std::thread([&] { during(connection); });
  QElapsedTimer clock;
  clock.start();
  Ended ended;
  try {
    connection.Exchange(connection.NewRequestAt(IPP_OP_GET_JOBS, connection.UriOf("/printers/P1")), "/printers/P1");
    ended.message = QStringLiteral("answered");
  } catch (const ipp::TransportFailure& failure) {
    ended.message = QString::fromUtf8(failure.what());
  }
  ended.ms = clock.elapsed();
  if (meanwhile.joinable()) meanwhile.join();
  return ended;
}

struct DeadlineCase {
  const char* name;
  Wire wire;
};


class SlowAnswers : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(SlowAnswers, EndAtTheRequestsDeadline) {
  FakeIppServer server({GetParam().wire, {}});
  const Ended ended = AskForJobs(server, {1000, 1, 10});
  EXPECT_EQ(ended.message,
            QStringLiteral("The print server 127.0.0.1:%1 stopped answering: no answer within 1 seconds.")
                .arg(server.Port()));
  EXPECT_LT(ended.ms, 1000 + kSlackMs);
}

INSTANTIATE_TEST_SUITE_P(Wires, SlowAnswers,
                         ::testing::Values(DeadlineCase{"EveryByteAfter100MsHeaderIncluded", Wire::Trickle},
                                           DeadlineCase{"OneBytePerSecond", Wire::OneBytePerSecond}),
                         testing_support::RowName());

// Answers whose header is longer than a print server's, sent whole: one within the bound is read as
// any other, one beyond it fails however fast it came, read whole before it was counted or not.
struct LongHeaderCase {
  const char* name;
  std::size_t headerBytes;
  bool answered;
};

class LongHeaders : public ::testing::TestWithParam<LongHeaderCase> {};

TEST_P(LongHeaders, AreReadUpToTheirBound) {
  FakeIppServer::Behaviour longer;
  longer.longerHeader = GetParam().headerBytes;
  FakeIppServer server(longer);
  const Ended ended = AskForJobs(server, {});
  EXPECT_EQ(ended.message, GetParam().answered
                               ? QStringLiteral("answered")
                               : QStringLiteral("The print server 127.0.0.1:%1 did not answer: the header "
                                                "of its answer goes on past 64 KiB")
                                     .arg(server.Port()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongHeaders,
                         ::testing::Values(LongHeaderCase{"OfAServer", 200, true},
                                           LongHeaderCase{"JustWithinTheBound", 63 * 1024, true},
                                           LongHeaderCase{"BeyondTheBoundAndWhatIsReadAhead", 96 * 1024, false},
                                           LongHeaderCase{"OfAMegabyte", 1024 * 1024, false}),
                         testing_support::RowName());

// The same over an encrypted connection, where the socket's bytes are the encryption's: a header
// without end is cut off at its bound, and the read ends then, not at its deadline.
TEST(EncryptedHeaders, AreReadUpToTheirBoundToo) {
  FakeIppServer sound{FakeIppServer::Behaviour{}};
  const TlsFront soundFront(sound.Port());
  EXPECT_EQ(AskForJobs(sound, {}, {}, soundFront.Port()).message, QStringLiteral("answered"));
  FakeIppServer flooding({Wire::HeaderFlood, {}});
  const TlsFront floodingFront(flooding.Port());
  const Ended ended = AskForJobs(flooding, {3000, 30, 30}, {}, floodingFront.Port());
  EXPECT_EQ(ended.message, QStringLiteral("The print server 127.0.0.1:%1 did not answer: the header of its answer goes "
                                          "on past 64 KiB")
                               .arg(floodingFront.Port()));
}

TEST(SlowAnswer, EndsAtOnceWhenItsWaitIsInterrupted) {
  FakeIppServer server({Wire::Trickle, {}});
  const Ended ended = AskForJobs(server, {3000, 30, 30}, [](ipp::IppConnection& connection) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    connection.Interrupt();
  });
  EXPECT_EQ(ended.message, QStringLiteral("The wait for 127.0.0.1:%1 was ended.").arg(server.Port()));
  EXPECT_LT(ended.ms, 300 + kSlackMs);
}

TEST(ResetConnection, GivesAReasonThatSaysSo) {
  FakeIppServer server({Wire::ResetAfterAccept, {}});
  for (int attempt = 0; attempt < 5; ++attempt) {
    const Ended ended = AskForJobs(server, {});
    const QRegularExpression said(
        "^The print server 127\\.0\\.0\\.1:\\d+ (refuses connections or is not running \\(the connection was refused "
        "or reset\\)\\.|did not answer: (the server (reset|closed) the connection|the connection was refused or "
        "reset))$");
    EXPECT_TRUE(said.match(ended.message).hasMatch()) << ended.message.toStdString();
  }
}

}  // namespace
