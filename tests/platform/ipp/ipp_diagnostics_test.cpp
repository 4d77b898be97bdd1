// What the IPP layer tells when asked: each request with its operation, server and time taken,
// and never a password or the credentials built from it.

#include "control/NWPrtQAdmLib_TLB.h"
#include "platform/ipp/ipp_network.h"
#include "platform/network/password_prompt.h"
#include "tests/servers/server_view.h"
#include "tests/servers/test_sockets.h"
#include "tests/support/log_capture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace NWPrtQAdmLib_TLB;
using namespace testing_support;

// Each test runs a real control over an IPP network installed for the whole process, catches the
// log lines in a LogCapture and judges their text.
class IppDiagnostics : public ::testing::Test {
 protected:
  // The network and the prompt are global, so the next test would inherit both. The password
  // test's prompt also refers to a local of its body and must not stay installed.
  void TearDown() override {
    network::InstallNetwork(nullptr);
    network::SetPasswordPrompt({});
  }
  // Call this once the server runs, because its port and tree name are read here. The network gets
  // this one address, over a plain connection.
  void Watch(const CupsdServer& server) {
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
        std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, server.Tree()}}));
  }
  QString PathOf(const CupsdServer& server, const QString& printer) const {
    return "NDS:\\\\" + server.Tree() + "\\" + printer;
  }
};

TEST_F(IppDiagnostics, EachRequestIsToldWithItsOperationServerAndTime) {
  CupsdServer server;
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  Watch(server);
  // Capturing starts before the control exists, so the lines of its very first request are
  // included.
  const LogCapture log(QStringLiteral("spoolwarden.ipp=true"));
  TNWPrtQAdm control;
  control.SetFullName(PathOf(server, "P1"));
  control.PrintJobs();
  EXPECT_THROW(control.SetFullName(PathOf(server, "NOPE")), EPrintQueueError);
  // The first group takes the operation and the second the status word, so a line ending "took 3
  // ms: successful-ok" for Get-Jobs becomes "Get-Jobs successful-ok". The anchors make a line with
  // anything more fail to match. The tree is escaped for the dots in its address.
  const QRegularExpression line("^spoolwarden.ipp: ([A-Za-z-]+) to " + QRegularExpression::escape(server.Tree()) +
                                " \\S+ took \\d+ ms: ([a-z-]+)$");
  QStringList outcomes;
  for (const QString& said : log.Lines()) {
    // Every captured line has to fit the pattern, whichever request wrote it.
    const QRegularExpressionMatch match = line.match(said);
    ASSERT_TRUE(match.hasMatch()) << said.toStdString();
    outcomes << match.captured(1) + " " + match.captured(2);
  }
  EXPECT_TRUE(outcomes.contains("Get-Jobs successful-ok")) << outcomes.join(", ").toStdString();
  // The queue that is not there: the server's own word for the refusal.
  EXPECT_FALSE(outcomes.filter(QRegularExpression(" client-error-not-found$")).isEmpty())
      << outcomes.join(", ").toStdString();
}

// A server that refuses the connection is told as every failed request is.
TEST_F(IppDiagnostics, ARefusedConnectionIsToldAsAFailedRequest) {
  // A port that was free a moment ago, with nothing listening now.
  int port = 0;
  close(ListenOn("127.0.0.1", &port));
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(port);
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), port, false, tree}}));
  const LogCapture log(QStringLiteral("spoolwarden.ipp.info=true"));
  TNWPrtQAdm control;
  EXPECT_THROW(control.SetFullName("NDS:\\\\" + tree + "\\P1"), EPrintQueueError);
  // The spaces keep the match to the line's server field, between the operation and the URI.
  const QStringList told = log.LinesWith(" to " + tree + " ");
  ASSERT_FALSE(told.isEmpty()) << log.Lines().join("\n").toStdString();
  // With no IPP status to report, the line gives "no answer" and the connection's reason in its
  // place.
  EXPECT_TRUE(told[0].contains(QRegularExpression(" took \\d+ ms: no answer, The print server " +
                                                  QRegularExpression::escape(tree) + " refuses connections")))
      << told[0].toStdString();
}

// Each line names what its request is about: the queue's URI, not the resource "/". Successes are
// routine and told only at the debug level; failures at the info level, on their own.
TEST_F(IppDiagnostics, RequestLinesNameTheirQueueAndFailuresStandOut) {
  CupsdServer server;
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  Watch(server);
  const QString uri = "ipp://127.0.0.1:" + QString::number(server.Port()) + "/printers/";
  TNWPrtQAdm control;
  {
    // The block ends this capture before the next begins, so the two rules never apply together.
    const LogCapture everything(QStringLiteral("spoolwarden.ipp=true"));
    control.SetFullName(PathOf(server, "P1"));
    control.PrintJobs();
    EXPECT_FALSE(everything.LinesWith("Get-Jobs to " + server.Tree() + " " + uri + "P1 took").isEmpty())
        << everything.Lines().join("\n").toStdString();
  }
  CatchUpWithServers();  // the watcher's own requests, begun by the first read, are done
  const LogCapture log(QStringLiteral("spoolwarden.ipp.info=true"));
  // These two calls repeat ones that succeeded above, so they may add no line at the info level;
  // only the NOPE selection may.
  control.SetFullName(PathOf(server, "P1"));
  control.PrintJobs();
  EXPECT_THROW(control.SetFullName(PathOf(server, "NOPE")), EPrintQueueError);
  const QStringList failures = log.Lines();
  // Without this, an empty log would pass the loop below unchecked.
  ASSERT_FALSE(failures.isEmpty());
  for (const QString& said : failures) {
    EXPECT_FALSE(said.endsWith("successful-ok")) << said.toStdString();
    EXPECT_TRUE(said.contains(uri + "NOPE ")) << said.toStdString();
  }
}

TEST_F(IppDiagnostics, APasswordNeverAppears) {
  if (!TemporaryUser::Makeable())
    GTEST_SKIP() << "Not checked without root: that a password of another user never appears";
  TemporaryUser user{QStringLiteral("lpadmin")};
  ASSERT_TRUE(user.Made()) << "cannot make a user with a known password: " << user.Why().toStdString();
  CupsdServer server;
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  server.Run("cupsenable", {"P1"});
  // The queue is enabled while the policy is still Open, so that holding it later is a real
  // change. The restart under Stock makes that hold need a password.
  ASSERT_TRUE(server.Start(CupsdServer::Policy::Stock, &why)) << why.toStdString();
  Watch(server);
  // The wrong password comes first, so a refused attempt and its retry are both logged. It
  // contains the right one, so the search for the right one finds either.
  std::vector<network::PasswordAnswer> answers{{user.Name(), "not-" + user.Password()}, {user.Name(), user.Password()}};
  network::SetPasswordPrompt([&](const network::PasswordRequest&) -> std::optional<network::PasswordAnswer> {
    // Once both answers are used the prompt gives none, so a further request cannot be answered.
    if (answers.empty()) return std::nullopt;
    const network::PasswordAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });

  const LogCapture log(QStringLiteral("spoolwarden.*=true"));
  TNWPrtQAdm control;
  control.SetFullName(PathOf(server, "P1"));
  EXPECT_NE(control.HoldQueue(), kOleFalse);
  ASSERT_FALSE(PrinterEnabled(server, "P1"));  // the right password was sent
  // Shows that the request which carried the password was logged, so the searches below have
  // something to search.
  ASSERT_FALSE(log.LinesWith("Pause-Printer").isEmpty());
  // HTTP Basic authentication sends user:password in this encoding, which the search for the plain
  // password would miss.
  const QString base64 = QString::fromLatin1((user.Name() + ":" + user.Password()).toUtf8().toBase64());
  for (const QString& said : log.Lines()) {
    EXPECT_FALSE(said.contains(user.Password())) << said.toStdString();
    EXPECT_FALSE(said.contains(base64)) << said.toStdString();
    EXPECT_FALSE(said.contains("Authorization", Qt::CaseInsensitive)) << said.toStdString();
  }
}

}  // namespace
