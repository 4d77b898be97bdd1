// Print servers that fail: refused, silent or stalled connections, a server that stops, and
// passwords. Every failure must come within a bounded time, with a clear message.

#include "control/NWPrtQAdmLib_TLB.h"
#include "platform/ipp/ipp_network.h"
#include "platform/network/password_prompt.h"
#include "platform/network/server_wait.h"
#include "platform/network/trust_prompt.h"
#include "tests/servers/hanging_proxy.h"
#include "tests/servers/server_view.h"
#include "tests/servers/silent_server.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace NWPrtQAdmLib_TLB;
using namespace testing_support;
using testing_support::PrintTo;

// The longest a failing request may keep the program waiting, with room for a slow machine;
// libcups alone would wait 30 seconds and more.
constexpr qint64 kBoundMs = 12000;

struct Outcome {
  QString message;
  qint64 ms = 0;
};

template <typename Call>
Outcome Timed(Call&& call) {
  QElapsedTimer clock;
  clock.start();
  Outcome outcome;
  try {
    call();
  } catch (const EPrintQueueError& failure) {
    outcome.message = failure.Message();
  }
  outcome.ms = clock.elapsed();
  return outcome;
}

void InstallServers(const QStringList& trees) {
  std::vector<ipp::ServerAddress> servers;
  for (const QString& tree : trees) {
    const qsizetype colon = tree.lastIndexOf(':');
    servers.push_back({tree.left(colon), tree.mid(colon + 1).toInt(), false, tree});
  }
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(servers));
}

class IppFailures : public ::testing::Test {
 protected:
  void TearDown() override {
    network::InstallNetwork(nullptr);
    network::SetPasswordPrompt({});
    network::SetWaitIndicator({});
  }
};

enum class Broken { Refuses, NeverAnswers, AnswersThenStalls };

struct BrokenCase {
  const char* name;
  Broken broken;
  const char* message;
};

class BrokenServers : public IppFailures, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenServers, FailWithinABoundedTime) {
  const BrokenCase& c = GetParam();
  std::unique_ptr<SilentServer> silent;
  int port = 0;
  if (c.broken == Broken::Refuses) {
    port = ClosedLoopbackPort();
  } else {
    silent = std::make_unique<SilentServer>(c.broken == Broken::NeverAnswers ? SilentServer::Mode::NeverAnswers
                                                                             : SilentServer::Mode::AnswersThenStalls);
    port = silent->Port();
  }
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(port);
  InstallServers({tree});
  std::vector<bool> shown;  // the busy indicator's changes
  network::SetWaitIndicator([&](bool waiting) { shown.push_back(waiting); });
  TNWPrtQAdm control;
  const Outcome outcome = Timed([&] { control.SetFullName("NDS:\\\\" + tree + "\\P1"); });
  EXPECT_EQ(shown, (std::vector<bool>{true, false})) << "shown while the program waited, and never for the watcher";
  EXPECT_TRUE(outcome.message.startsWith("The print server " + tree + " " + c.message))
      << outcome.message.toStdString();
  EXPECT_LT(outcome.ms, kBoundMs);
  // The next request tries again, and fails as clearly.
  EXPECT_EQ(Timed([&] { control.SetFullName("NDS:\\\\" + tree + "\\P1"); }).message, outcome.message);
  // Browsing a broken server shows nothing rather than failing.
  EXPECT_TRUE(network::Network().List(tree, {}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    IppFailures, BrokenServers,
    ::testing::Values(BrokenCase{"Refuses", Broken::Refuses, "refuses connections or is not running"},
                      BrokenCase{"NeverAnswers", Broken::NeverAnswers, "stopped answering"},
                      BrokenCase{"AnswersThenStalls", Broken::AnswersThenStalls, "stopped answering"}),
    testing_support::RowName());

TEST_F(IppFailures, AServerThatStopsFailsItsQueueAndComesBackWhenRestarted) {
  CupsdServer server;
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  InstallServers({server.Tree()});
  TNWPrtQAdm control;
  const QString path = "NDS:\\\\" + server.Tree() + "\\P1";
  control.SetFullName(path);
  server.Stop();
  CatchUpWithServers();  // the watcher has found the server gone
  const Outcome stopped = Timed([&] { control.PrintJobs(); });
  EXPECT_TRUE(stopped.message.startsWith("The print server " + server.Tree())) << stopped.message.toStdString();
  EXPECT_LT(stopped.ms, kBoundMs);
  ASSERT_TRUE(server.Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
  // Until the next update pass, a read fails at once; after it, a first read asks the server.
  network::FreshenReads(std::chrono::milliseconds(0));
  // The kept connection is dead; a new one is made without the caller noticing.
  control.SetFullName(path);
  EXPECT_EQ(control.PrintJobs()->Count(), 0);
}

// The password tests: a server with cupsd's stock policy, which wants the password of a member of
// its system group for the queue commands, and such a user made for the test. The program reaches
// the server through a proxy that counts the passwords sent.
class Passwords : public IppFailures {
 protected:
  void SetUp() override {
    if (!TemporaryUser::Makeable())
      GTEST_SKIP() << "Not checked without root: passwords of another user, who must be made";
    ASSERT_TRUE(user.Made()) << "cannot make a user with a known password: " << user.Why().toStdString();
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
    server.Run("cupsenable", {"P1"});
    ASSERT_TRUE(server.Start(CupsdServer::Policy::Stock, &why)) << why.toStdString();
    InstallServers({tree});
    AnswerPasswordsFromTheList();
  }
  void AnswerPasswordsFromTheList() {
    network::SetPasswordPrompt(
        [this](const network::PasswordRequest& request) -> std::optional<network::PasswordAnswer> {
          asked.push_back(request);
          if (answers.empty()) return std::nullopt;
          const auto answer = answers.front();
          answers.erase(answers.begin());
          return answer;
        });
  }
  network::PasswordAnswer Right() const { return {user.Name(), user.Password()}; }
  network::PasswordAnswer Wrong() const { return {user.Name(), "not-" + user.Password()}; }
  // The requests sent whose head came whole, and those of them that carried a password, counted
  // in what each connection sent past `from` (its length then): the watcher sends meanwhile.
  struct Sent {
    int requests = 0;
    int passwords = 0;
  };
  Sent SentSince(const std::vector<std::size_t>& from = {}) const {
    Sent counted;
    const std::vector<std::string> sent = proxy.Sent();
    for (std::size_t connection = 0; connection < sent.size(); ++connection) {
      const std::string& bytes = sent[connection];
      const std::size_t begin = connection < from.size() ? from[connection] : 0;
      for (std::size_t at = bytes.find("POST /", begin); at != std::string::npos; at = bytes.find("POST /", at + 1)) {
        const std::size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos) break;
        ++counted.requests;
        if (bytes.substr(at, end - at).find("\r\nAuthorization: Basic ") != std::string::npos) ++counted.passwords;
      }
    }
    return counted;
  }
  std::vector<std::size_t> SentLengths() const {
    std::vector<std::size_t> lengths;
    for (const std::string& bytes : proxy.Sent()) lengths.push_back(bytes.size());
    return lengths;
  }
  int PasswordsSent() const { return SentSince().passwords; }

  const QString localUser = QString::fromUtf8(cupsUser());
  TemporaryUser user{QStringLiteral("lpadmin")};
  CupsdServer server;
  HangingProxy proxy{server.Port()};
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(proxy.Port());
  std::vector<std::optional<network::PasswordAnswer>> answers;
  std::vector<network::PasswordRequest> asked;
};

TEST_F(Passwords, TheRightPasswordOfAnotherUserPausesTheQueue) {
  answers = {Wrong(), Right()};
  TNWPrtQAdm control;
  control.SetFullName("NDS:\\\\" + tree + "\\P1");  // reading needs no password
  EXPECT_TRUE(asked.empty());
  EXPECT_NE(control.HoldQueue(), kOleFalse);
  EXPECT_FALSE(PrinterEnabled(server, "P1"));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].user, localUser);
  EXPECT_EQ(asked[0].server, tree);
  EXPECT_EQ(asked[0].attempt, 1);
  EXPECT_EQ(asked[1].user, user.Name());  // the name given before is offered again
  EXPECT_EQ(asked[1].attempt, 2);
  EXPECT_EQ(PasswordsSent(), 2);  // each answer once
  // The password is not kept: the next command asks again.
  answers = {Right()};
  EXPECT_NE(control.ReleaseQueue(), kOleFalse);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(PasswordsSent(), 3);
}

// A server that shows its queues only after a password: the first read asks once, the password
// given is kept for the server's watcher, and when the server no longer takes it the queue gets
// one box and the server no more requests.
TEST_F(Passwords, GivenForReadingIsKeptForTheWatcherUntilRefused) {
  QString why;
  ASSERT_TRUE(server.Start(CupsdServer::Policy::PasswordToRead, &why)) << why.toStdString();
  answers = {Right()};
  ModalAnswerer boxes;
  std::unique_ptr<TMain> main = StartProgram();
  AnswerPasswordsFromTheList();  // instead of the window's dialog
  main->NoAutoAdd = true;        // an empty tree opens no dialog
  ASSERT_NE(main->AddQueue("NDS:\\\\" + tree + "\\P1"), nullptr) << "read with the password given";
  EXPECT_EQ(asked.size(), 1u) << "one question for the first read";
  main->Timer1->SetEnabled(false);
  const std::vector<std::size_t> before = SentLengths();
  for (int pass = 0; pass < 4; ++pass) {
    main->UpdateButtonClick(main->UpdateButton);
    Pump(600);
  }
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 1);
  EXPECT_TRUE(boxes.Seen().empty());
  EXPECT_EQ(asked.size(), 1u) << "the watcher reads with the kept password, and asks nothing";
  const Sent passes = SentSince(before);
  EXPECT_GT(passes.requests, 0);
  EXPECT_EQ(passes.passwords, passes.requests)
      << "each read carries the kept password at once, without a refusal first";

  ASSERT_TRUE(user.ChangePassword());
  // The server checks a refused password slowly (some seconds).
  for (const QDeadlineTimer deadline(20000); !deadline.hasExpired() && boxes.Seen().empty();) {
    main->UpdateButtonClick(main->UpdateButton);
    Pump(600);
  }
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_TRUE(boxes.Seen()[0].text.contains("no longer takes the password")) << boxes.Seen()[0].text.toStdString();
  EXPECT_FALSE(boxes.Seen()[0].text.contains(user.Password()));
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 0);
  const std::size_t sent = proxy.Sent().size();
  for (int pass = 0; pass < 3; ++pass) {
    main->UpdateButtonClick(main->UpdateButton);
    Pump(600);
  }
  EXPECT_EQ(proxy.Sent().size(), sent) << "no retry loop once the queue left";
  EXPECT_EQ(asked.size(), 1u);
  main.reset();
}

struct RefusalCase {
  const char* name;
  int wrongAnswers;  // then the prompt is cancelled
  int questions;
  const char* message;
};

class Refusals : public Passwords, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, GiveTheOperationsFailureAndLeaveTheQueue) {
  const RefusalCase& c = GetParam();
  for (int i = 0; i < c.wrongAnswers; ++i) answers.push_back(Wrong());
  TNWPrtQAdm control;
  control.SetFullName("NDS:\\\\" + tree + "\\P1");
  const Outcome outcome = Timed([&] { control.HoldQueue(); });
  EXPECT_EQ(outcome.message, QString::fromUtf8(c.message).arg(tree));
  EXPECT_FALSE(outcome.message.contains(user.Password()));
  EXPECT_EQ(asked.size(), static_cast<std::size_t>(c.questions));
  EXPECT_EQ(PasswordsSent(), c.wrongAnswers);
  EXPECT_TRUE(PrinterEnabled(server, "P1"));
  EXPECT_LT(outcome.ms, 3 * kBoundMs);
}

TEST_F(Passwords, GoToAnotherMachineOnlyEncrypted) {
  const std::optional<QString> address = NetworkAddress();
  if (!address) GTEST_SKIP() << "this machine has no network address besides loopback";
  server.AlsoListenOn(*address);
  QString why;
  ASSERT_TRUE(server.Start(CupsdServer::Policy::Stock, &why)) << why.toStdString();
  HangingProxy remote(server.Port(), address->toLatin1().constData());
  const QString remoteTree = *address + ":" + QString::number(remote.Port());
  InstallServers({remoteTree});
  answers = {Right()};
  // The certificate cupsd made itself names its host, not the address it is reached by here: the
  // user is asked, and trusts it.
  std::vector<network::TrustQuestion> trustAsked;
  network::SetTrustPrompt([&](const network::TrustQuestion& question) {
    trustAsked.push_back(question);
    return true;
  });
  TNWPrtQAdm control;
  control.SetFullName("NDS:\\\\" + remoteTree + "\\P1");
  EXPECT_NE(control.HoldQueue(), kOleFalse);
  network::SetTrustPrompt({});
  EXPECT_FALSE(PrinterEnabled(server, "P1"));
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_EQ(trustAsked.size(), 1u);
  EXPECT_TRUE(trustAsked.front().change.contains(QLatin1String("is made out for another name")));
  // The connection was upgraded, and nothing that passed shows the password.
  const std::string credentials = (user.Name() + ":" + user.Password()).toUtf8().toBase64().toStdString();
  bool upgraded = false;
  for (const std::string& sent : remote.Sent()) {
    upgraded = upgraded || sent.find("\r\nUpgrade: TLS/1.2") != std::string::npos;
    EXPECT_EQ(sent.find("Authorization:"), std::string::npos);
    EXPECT_EQ(sent.find(credentials), std::string::npos);
    EXPECT_EQ(sent.find(user.Password().toStdString()), std::string::npos);
  }
  EXPECT_TRUE(upgraded);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, Refusals,
    ::testing::Values(RefusalCase{"Cancelled", 0, 1, "No password was given for the print server %1."},
                      RefusalCase{"CancelledAfterARefusal", 1, 2, "No password was given for the print server %1."},
                      RefusalCase{"RefusedThreeTimes", 3, 3, "The print server %1 refused the password 3 times."}),
    testing_support::RowName());

}  // namespace
