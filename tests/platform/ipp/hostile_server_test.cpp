// Print servers that misbehave at the level of the connection while the main window watches them:
// every connection reset as soon as it is taken, bytes past an answer, answers without end, answers
// too many-sided to build. Each row checks what every misbehaving server must leave intact (see
// WatchHostileServer): the program cuts such a server off at its deadline and says what happened.

#include "tests/platform/ipp/hostile_watch.h"
#include "tests/platform/ipp/memory_growth.h"
#include "tests/servers/child_process.h"
#include "tests/support/named_cases.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <chrono>
#include <thread>

namespace {

using namespace testing_support;
using Wire = FakeIppServer::Wire;
using Events = FakeIppServer::Events;
using From = FakeIppServer::From;
using testing_support::PrintTo;

constexpr const char* kResetBox =
    "(refuses connections or is not running \\(the connection was refused or reset\\)|"
    "did not answer: (the server (reset|closed) the connection|the connection was refused or reset))";

TEST_P(HostileServers, AreCutOffAtTheirDeadlineAndLeaveTheWindowAnswering) { WatchHostileServer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Connections, HostileServers,
    ::testing::Values(
        HostileCase{"SoundWithEvents", Subscribing()}, HostileCase{"SoundWithoutEvents", {}},
        // Reset while the connection is made, or once the request is sent.
        HostileCase{"ResetAfterAcceptAtStart", Subscribing(Events::Sound, Wire::ResetAfterAccept), From::Start,
                    kResetBox},
        // Another answer after each answer to Get-Jobs, numbered as the next request: never taken for one.
        HostileCase{"BytesPastTheAnswer", Subscribing(Events::Sound, Wire::BytesPastAnswer)},
        // The whole answer, then more without end: cut off at the deadline, and no success.
        HostileCase{"AnswerWithoutEndAtStart", Subscribing(Events::Sound, Wire::Endless), From::Start,
                    "stopped answering: its answer did not end within 4 seconds\\."},
        HostileCase{"AnswerWithoutEndWhileWatched", Subscribing(Events::Sound, Wire::Endless), From::Told,
                    "stopped answering: its answer did not end within 4 seconds\\."},
        // Well within the length bound, but more than the parser can build in good time.
        HostileCase{"ContinueWithoutEnd", Subscribing(Events::Sound, Wire::EndlessContinue), From::Start,
                    "did not answer: the server answers \"100 Continue\" without end$"},
        // The box names the server and says what its status means.
        HostileCase{"SpeaksAnotherVersionOfIpp", Subscribing(Events::Sound, Wire::OtherVersion), From::Start,
                    "speaks another version of IPP than this program \\(server-error-version-not-supported\\)\\.$"},
        HostileCase{"AnswerOfManyNames", Subscribing(Events::Sound, Wire::ManyNames), From::Start,
                    "did not answer: the answer holds more than 50000 different names and texts"},
        // A header without end, of lines or of one line, is read no further than a bound; a status
        // that came before it was cut off is no refusal.
        HostileCase{"HeaderWithoutEndAtStart", Subscribing(Events::Sound, Wire::HeaderFlood), From::Start,
                    "did not answer: the header of its answer goes on past 64 KiB$"},
        HostileCase{"HeaderWithoutEndWhileWatched", Subscribing(Events::Sound, Wire::HeaderFlood), From::Told,
                    "did not answer: the header of its answer goes on past 64 KiB$"},
        HostileCase{"HeaderLineWithoutEnd", Subscribing(Events::Sound, Wire::EndlessHeaderLine), From::Start,
                    "did not answer: a line of its answer's header is not HTTP or longer than 32 KiB$"},
        HostileCase{"RefusalWithAHeaderWithoutEnd", Subscribing(Events::Sound, Wire::RefusalFlood), From::Start,
                    "did not answer: the header of its answer goes on past 64 KiB$"}),
    testing_support::RowName());

// The program whole, watching a server's queue, closed by the user while the server misbehaves
// (once the program follows its events): it ends within a second with exit status 0, whatever a
// request under way then meets, and ends its subscription.
struct ClosingCase {
  const char* name;
  FakeIppServer::Behaviour behaviour;
};

class ClosingPrograms : public ::testing::TestWithParam<ClosingCase> {};

// How long the window shows before Escape: time to subscribe and be in a request to the server.
constexpr int kShownMs = 4000;
// Start-up may wait for a misbehaving server: at most the bound of one request, and more.
constexpr int kStartMs = 9000 * kSlowdown;
constexpr qint64 kProgramCloseMs = 1000 * kSlowdown;

TEST_P(ClosingPrograms, EndWithinASecondWithExitStatusZero) {
  FakeIppServer server(GetParam().behaviour, From::Told);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("SPOOLWARDEN_NETWORK"), QStringLiteral("ipp://127.0.0.1:%1").arg(server.Port()));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  ChildProcess program(QStringLiteral(SW_CLOSING_PROGRAM),
                       {QString::number(kShownMs), QStringLiteral("NDS:\\\\127.0.0.1:%1\\P1").arg(server.Port())},
                       environment);
  ASSERT_TRUE(program.Why().isEmpty()) << program.Why().toStdString();
  const QDeadlineTimer watched(kStartMs);
  while ((!program.Output().contains("shown") || server.LiveSubscriptions() == 0) && !watched.hasExpired() &&
         !program.WaitForExit(20)) {
  }
  ASSERT_EQ(server.LiveSubscriptions(), 1) << "the program follows the server's events";
  server.Misbehave();
  const QDeadlineTimer closing(kShownMs * kSlowdown + 2000);
  while (!program.Output().contains("closing") && !closing.hasExpired() && !program.WaitForExit(20)) {
  }
  ASSERT_TRUE(program.Output().contains("closing"))
      << "exit status " << program.ExitCode() << ": " << program.Output().toStdString();
  QElapsedTimer closed;
  closed.start();
  EXPECT_TRUE(program.WaitForExit(static_cast<int>(kProgramCloseMs))) << "still running after Close";
  EXPECT_LT(closed.elapsed(), kProgramCloseMs);
  EXPECT_EQ(program.ExitCode(), 0) << program.Output().toStdString();
  ::testing::Test::RecordProperty("closeMs", static_cast<int>(closed.elapsed()));
  EXPECT_EQ(server.LiveSubscriptions(), 0) << "subscriptions left behind";
}

INSTANTIATE_TEST_SUITE_P(Close, ClosingPrograms,
                         ::testing::Values(ClosingCase{"Sound", Subscribing()},
                                           ClosingCase{"NeverAnswersTheEndOfItsSubscription",
                                                       Subscribing(Events::SilentToCancel)},
                                           ClosingCase{"AnswersWithoutEnd", Subscribing(Events::Sound, Wire::Endless)}),
                         testing_support::RowName());

}  // namespace
