// The program on the kinds of CUPS server its users run, as the CUPS tools meet them: the policy
// cupsd comes with, where the server admits the user by who they are on this machine without a
// password, and servers that refuse the program's subscriptions to their events.

#include "control/NWPrtQAdmLib_TLB.h"
#include "platform/ipp/ipp_network.h"
#include "platform/network/password_prompt.h"
#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/tree_clicks.h"

#include <cups/cups.h>

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

using namespace NWPrtQAdmLib_TLB;
using namespace testing_support;
using testing_support::PrintTo;

// The server with the policy cupsd comes with, its printer P1 printing and a held job Report on it.
bool StartStockWithAJob(CupsdServer& server, QString* why) {
  if (!StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, why)) return false;
  server.Run("cupsenable", {"P1"});
  server.SubmitHeld("P1", QStringLiteral("Report"));
  return server.Start(CupsdServer::Policy::Stock, why);
}

// How the program reaches this machine's server: over its local socket, whose credentials come
// with every connection, or over loopback with the server's local certificate, which libcups finds
// where the server keeps it.
enum class Reached { LocalSocket, LocalCertificate };

struct AdmissionCase {
  const char* name;
  Reached reached;
};

class LocalAdmission : public ::testing::TestWithParam<AdmissionCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Not checked without root: the stock policy admits root by who it is";
    QString why;
    ASSERT_TRUE(StartStockWithAJob(server, &why)) << why.toStdString();
    network::SetPasswordPrompt(
        [this](const network::PasswordRequest& request) -> std::optional<network::PasswordAnswer> {
          asked.push_back(request);
          return std::nullopt;
        });
    if (GetParam().reached == Reached::LocalSocket) {
      // The server the CUPS tools use, as this machine's own is found.
      cupsSetServer(server.Socket().toUtf8().constData());
      const auto servers = ipp::ParseServerList(QStringLiteral("cups"), &why);
      ASSERT_TRUE(servers) << why.toStdString();
      network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*servers));
      queue = QStringLiteral("NDS:\\\\localhost\\P1");
    } else {
      qputenv("CUPS_STATEDIR", server.StateFolder().toUtf8());
      network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
          std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, server.Tree()}}));
      queue = "NDS:\\\\" + server.Tree() + "\\P1";
    }
  }
  void TearDown() override {
    network::InstallNetwork(nullptr);
    network::SetPasswordPrompt({});
    cupsSetServer(nullptr);
    qunsetenv("CUPS_STATEDIR");
  }

  CupsdServer server;
  QString queue;
  std::vector<network::PasswordRequest> asked;
};

// As cupsdisable, cupsenable, cupsreject, cupsaccept and cancel -a do for root: no password.
TEST_P(LocalAdmission, LetsRootRunTheQueueCommandsWithoutAPassword) {
  TNWPrtQAdm control;
  control.SetFullName(queue);
  EXPECT_NE(control.HoldQueue(), kOleFalse);
  EXPECT_FALSE(PrinterEnabled(server, "P1"));
  EXPECT_NE(control.ReleaseQueue(), kOleFalse);
  EXPECT_TRUE(PrinterEnabled(server, "P1"));
  control.SetCanSubmitJobs(kOleFalse);
  EXPECT_FALSE(PrinterAccepting(server, "P1"));
  control.SetCanSubmitJobs(kOleTrue);
  EXPECT_TRUE(PrinterAccepting(server, "P1"));
  ASSERT_EQ(ActiveJobIds(server, "P1").size(), 1u);
  control.PrintJobs()->RemoveAll();
  EXPECT_TRUE(ActiveJobIds(server, "P1").empty());
  EXPECT_TRUE(asked.empty()) << "asked for a password of " << asked.front().user.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stock, LocalAdmission,
                         ::testing::Values(AdmissionCase{"OverTheLocalSocket", Reached::LocalSocket},
                                           AdmissionCase{"WithTheLocalCertificate", Reached::LocalCertificate}),
                         testing_support::RowName());

// Users of this machine other than root, each running the program over the local socket of a
// server with the stock policy: a member of lpadmin, whom the policy admits by that group, runs
// the queue commands without a password, as cupsdisable, cupsenable and cancel -a do for them;
// anyone else is asked for one. The program runs as that user, through setpriv, the case of the
// other-user cases (other_user_cases.cpp) that the row names; the server's state and its log say
// what the user got done.
struct OtherUserCase {
  const char* name;
  const char* group;    // the user's group beside the usual one; empty: none
  const char* session;  // the case the program runs as the user
  QStringList logged;   // the administrative requests the server logged of the user, with their HTTP status
};

class OtherUsers : public ::testing::TestWithParam<OtherUserCase> {
 protected:
  void SetUp() override {
    if (!TemporaryUser::Makeable())
      GTEST_SKIP() << "Not checked without root: the other users of this machine must be made";
    ASSERT_TRUE(user.Made()) << "cannot make a user: " << user.Why().toStdString();
    QString why;
    ASSERT_TRUE(StartStockWithAJob(server, &why)) << why.toStdString();
  }
  // The administrative requests among what the server logged of the user.
  QStringList Administrative() const {
    QStringList requests;
    for (const QString& request : server.LoggedOf(user.Name()))
      if (!request.startsWith(QLatin1String("Get-")) && !request.contains(QLatin1String("Subscription")) &&
          !request.startsWith(QLatin1String("CUPS-Get-")))
        requests << request;
    return requests;
  }

  TemporaryUser user{QString::fromLatin1(GetParam().group)};
  CupsdServer server;
  QTemporaryDir opened;
};

TEST_P(OtherUsers, RunTheQueueCommandsAsTheStockPolicyAdmitsThem) {
  constexpr int kSessionMs = 60000;
  const OtherUserCase& row = GetParam();
  const passwd* account = getpwnam(user.Name().toLocal8Bit().constData());
  ASSERT_NE(account, nullptr);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));  // this test's own, which only root may enter
  // cupsd run by root opens its folder (0755) and its socket (0777) to every user, as the
  // system's own server does.
  environment.insert(QStringLiteral("SW_SERVER_SOCKET"), server.Socket());
  // The build may stand where only root may go: the user runs copies in a folder open to all.
  ASSERT_TRUE(opened.isValid());
  QFile::setPermissions(opened.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  const QString cases = opened.filePath(QStringLiteral("other_user_cases"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SW_OTHER_USER_CASES), cases));
  const QString sanitizer = environment.value(QStringLiteral("TSAN_OPTIONS"));
  static const QRegularExpression suppressions(QStringLiteral("suppressions=([^ :]+)"));
  if (const QRegularExpressionMatch named = suppressions.match(sanitizer); named.hasMatch()) {
    const QString copy = opened.filePath(QStringLiteral("suppressions"));
    ASSERT_TRUE(QFile::copy(named.captured(1), copy));
    environment.insert(QStringLiteral("TSAN_OPTIONS"), QString(sanitizer).replace(named.captured(1), copy));
  }
  ChildProcess program(QStringLiteral("setpriv"),
                       {"--reuid=" + user.Name(), "--regid=" + QString::number(account->pw_gid), "--init-groups", "--",
                        cases, QStringLiteral("--gtest_filter=AsAnotherUser.") + row.session},
                       environment);
  ASSERT_TRUE(program.Why().isEmpty()) << program.Why().toStdString();
  ASSERT_TRUE(program.WaitForExit(kSessionMs)) << program.Output().toStdString();
  const std::string output = program.Output().toStdString();
  EXPECT_EQ(program.ExitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
  EXPECT_TRUE(PrinterEnabled(server, "P1"));
  EXPECT_EQ(ActiveJobIds(server, "P1").empty(), row.logged.contains("Cancel-Jobs 200"));
  server.Stop();  // cupsd writes its log out in full when it stops
  EXPECT_EQ(Administrative(), row.logged) << server.LoggedOperations().join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stock, OtherUsers,
                         ::testing::Values(OtherUserCase{"InLpadminOverTheLocalSocket",
                                                         "lpadmin",
                                                         "InLpadminPausesResumesAndEmptiesTheQueueWithoutAPassword",
                                                         {"Pause-Printer 200", "Resume-Printer 200", "Cancel-Jobs 200",
                                                          "Resume-Printer 200"}},
                                           OtherUserCase{"OutsideLpadmin",
                                                         "",
                                                         "OutsideLpadminIsAskedForAPasswordAndCancellingLeavesTheQueue",
                                                         {"Pause-Printer 403"}}),
                         testing_support::RowName());

// Servers that refuse subscriptions in each way servers do: as too many; with 403 to a user they
// know, here by the local socket's credentials; with 401 to one who gives no password, while every
// other operation needs none. Each is watched by reading its queues: the queue stays, shows each
// change at the next pass, and its commands work, with no password asked.
struct RefusalCase {
  const char* name;
  CupsdServer::Policy policy;
  bool overLocalSocket;  // else over loopback
  int subscriptions;     // what the server holds, none of them the program's; -1: it tells no one
};

class RefusedSubscriptions : public ::testing::TestWithParam<RefusalCase> {
 protected:
  void SetUp() override {
    const RefusalCase& c = GetParam();
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(server, c.policy, {"P1"}, &why)) << why.toStdString();
    std::vector<ipp::ServerAddress> servers{{QStringLiteral("127.0.0.1"), server.Port(), false, server.Tree()}};
    queue = QueuePath(server, "P1");
    if (c.overLocalSocket) {
      servers = {{server.Socket(), 0, false, QStringLiteral("localhost")}};
      queue = QStringLiteral("NDS:\\\\localhost\\P1");
    }
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(servers));
    main = StartProgramShown({queue});
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  }
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  // A pass of the Update button: it asks the watcher for a look of its own and waits for it.
  QStringList Pass() {
    main->UpdateButtonClick(main->UpdateButton);
    Pump(600);
    return TreeTexts(*main);
  }

  CupsdServer server;
  QString queue;
  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
};

TEST_P(RefusedSubscriptions, LeaveTheQueueReadAtEveryPassAndItsCommandsWorking) {
  const QString owner = QString::fromUtf8(cupsUser());
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(Pass(), QStringList{"P1"});
  const QString id = server.SubmitHeld("P1", QStringLiteral("Fresh"));
  EXPECT_EQ(Pass(), (QStringList{"P1", "  " + owner + "  (Fresh)"}));
  ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0), main->QueueMenu_CanSubmitJobs_Menu);
  EXPECT_FALSE(PrinterAccepting(server, "P1"));
  ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0)->Child(0), main->JobMenuDelete);
  EXPECT_TRUE(ActiveJobIds(server, "P1").empty());
  EXPECT_EQ(Pass(), QStringList{"P1"});
  for (const ui::ModalWindow& window : answers.Seen())
    EXPECT_EQ(window.kind, ui::ModalKind::Menu) << window.caption.toStdString() << ": " << window.text.toStdString();
  EXPECT_EQ(server.Subscriptions(), GetParam().subscriptions);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, RefusedSubscriptions,
    ::testing::Values(RefusalCase{"AsTooMany", CupsdServer::Policy::NoSubscriptions, false, 1},
                      RefusalCase{"Forbidden", CupsdServer::Policy::SubscriptionsForbidden, true, -1},
                      RefusalCase{"ForAPassword", CupsdServer::Policy::SubscriptionsNeedPassword, false, 0}),
    testing_support::RowName());

}  // namespace
