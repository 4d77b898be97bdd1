// Release of a job held for authentication, chosen in the main window while it watches a private
// cupsd whose printer prints through the test backend only with the right credentials.

#include "dialogs/credential_fields_model.h"
#include "dialogs/credentials_dialog.h"
#include "platform/network/job_credentials.h"
#include "tests/servers/hanging_proxy.h"
#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/tree_clicks.h"

#include <cups/cups.h>

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

constexpr int kHeldMs = 20000;
const QString kRight = QStringLiteral("right-pw");

// What one credentials question showed.
struct Asked {
  QString text;
  QStringList labels;
  QStringList values;  // as offered
  QList<bool> masked;
};

class IppJobAuthentication : public ProgramTest {
 protected:
  // Starts the server with printer A1, which wants `keywords`, and one job of `owner` (the
  // program's user when empty) that the printer held for authentication; then the program, which
  // reaches the server as `tree` (its own loopback address unless given).
  void Start(CupsdServer::Policy policy, const QString& keywords, const QString& owner = {}, QString tree = {}) {
    QString why;
    // The printer is made under the open policy; the stock one would ask lpadmin for a password.
    ASSERT_TRUE(server.Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
    ASSERT_TRUE(server.AddTestPrinter("A1", {"auth " + keywords + " " + kRight}));
    job = server.Submit("A1", "Payslips", owner.isEmpty() ? QStringList{} : QStringList{"-U", owner});
    ASSERT_FALSE(job.isEmpty()) << "lp refused the job";
    ASSERT_TRUE(HeldForAuthentication()) << "the backend did not hold the job";
    if (policy != CupsdServer::Policy::Open) {
      ASSERT_TRUE(server.Start(policy, &why)) << why.toStdString();
    }
    if (tree.isEmpty()) tree = server.Tree();
    ASSERT_TRUE(chosen.emplace("ipp://" + tree).Open(&why)) << why.toStdString();
    main = StartProgram({"NDS:\\\\" + tree + "\\A1"});
    ShowMainWindow(*main);
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
    ASSERT_EQ(Queue(0)->childCount(), 1);
  }
  void TearDown() override {
    main.reset();
    chosen.reset();
  }
  bool HeldForAuthentication() const {
    return PumpUntil([&] { return State() == IPP_JSTATE_HELD; }, kHeldMs);
  }
  int State() const {
    for (const ServerJob& active : ActiveJobs(server, "A1"))
      if (QString::number(active.id) == job) return active.state;
    return 0;
  }
  // Answers the next credentials question with `values`, typed into its fields, and Return.
  void Give(const QStringList& values, const std::function<void()>& before = {}) {
    script.push_back([this, values, before](const ui::ModalWindow& window) {
      auto* dialog = qobject_cast<TCredentialsDialog*>(window.widget);
      if (!dialog) {
        ADD_FAILURE() << "not the credentials dialog: " << window.caption.toStdString();
        ModalAnswerer::Dismiss(window);
        return;
      }
      Asked seen{dialog->findChild<QLabel*>()->text(), {}, {}, {}};
      for (int row = 0; row < dialog->Fields->rowCount(); ++row) {
        const QModelIndex index = dialog->Fields->index(row);
        seen.labels << dialog->Fields->data(index).toString();
        seen.values << dialog->Edits[static_cast<std::size_t>(row)]->text();
        seen.masked << (dialog->Edits[static_cast<std::size_t>(row)]->echoMode() == QLineEdit::Password);
      }
      asked.push_back(seen);
      if (before) before();
      for (int row = 0; row < values.size() && row < static_cast<int>(dialog->Edits.size()); ++row) {
        QLineEdit* edit = dialog->Edits[static_cast<std::size_t>(row)];
        edit->clear();
        QTest::keyClicks(edit, values[row]);
      }
      QTest::keyClick(dialog->Edits.back(), Qt::Key_Return);
    });
  }
  // Chooses Release from the job's menu; the questions that follow get the answers given.
  void Release() {
    ChooseFromMenu(*main, answers, Queue(0)->Child(0), main->JobMenuRelease, [this] {
      for (ModalAnswerer::Answer& answer : script) answers.Then(std::move(answer));
    });
  }
  // The boxes and dialogs shown after the menu.
  QStringList Shown() const {
    QStringList shown;
    for (std::size_t at = 1; at < answers.Seen().size(); ++at)
      shown << answers.Seen()[at].caption + ": " + answers.Seen()[at].text;
    return shown;
  }
  QString JobText() const { return job + " (Payslips)"; }

  CupsdServer server;
  std::optional<NetworkSetting> chosen;
  QString job;
  std::vector<Asked> asked;
  std::vector<ModalAnswerer::Answer> script;
};

TEST_F(IppJobAuthentication, TheRightPasswordPrintsTheJobWithTheUserNameGiven) {
  if (!CupsdServer::HandsOnCredentials()) GTEST_SKIP() << CupsdServer::kNoCredentialsHandedOn;
  Start(CupsdServer::Policy::Open, "username,password");
  Give({network::LoginName(), kRight});
  Release();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].labels, (QStringList{"&User name:", "&Password:"}));
  EXPECT_EQ(asked[0].values, (QStringList{network::LoginName(), ""})) << "the login name is offered";
  EXPECT_EQ(asked[0].masked, (QList<bool>{false, true}));
  EXPECT_TRUE(asked[0].text.contains(JobText())) << asked[0].text.toStdString();
  EXPECT_EQ(Shown().size(), 1) << Shown().join("\n").toStdString();  // the dialog alone
  EXPECT_TRUE(PumpUntil([&] { return State() == 0; }, kHeldMs)) << "the job printed";
  EXPECT_EQ(server.BackendUser("A1"), "\\" + network::LoginName());
  EXPECT_FALSE(main->MenuOpen);
}

TEST_F(IppJobAuthentication, AWrongPasswordIsAskedAgainAndRefusedAfterTheThird) {
  Start(CupsdServer::Policy::Open, "username,password");
  for (int i = 0; i < 3; ++i) Give({"someone", "wrong"});
  Release();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_FALSE(asked[0].text.startsWith("The server refused"));
  EXPECT_TRUE(asked[1].text.startsWith("The server refused the credentials."));
  EXPECT_EQ(asked[1].values, (QStringList{"someone", ""})) << "the name given is offered again, never the password";
  const QStringList shown = Shown();
  ASSERT_EQ(shown.size(), 4);
  EXPECT_EQ(shown.last(), "Spoolwarden: A1: Could not release job because:\rThe print server " + server.Tree() +
                              " refused the credentials for job " + JobText() + " 3 times.");
  EXPECT_EQ(State(), IPP_JSTATE_HELD);
  EXPECT_TRUE(server.BackendUser("A1").isEmpty());
}

TEST_F(IppJobAuthentication, ADomainIsAskedWhereTheQueueWantsOneInItsOrder) {
  if (!CupsdServer::HandsOnCredentials()) GTEST_SKIP() << CupsdServer::kNoCredentialsHandedOn;
  Start(CupsdServer::Policy::Open, "domain,username,password");
  Give({"ACME", "jsmith", kRight});
  Release();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].labels, (QStringList{"&Domain:", "&User name:", "&Password:"}));
  EXPECT_EQ(asked[0].masked, (QList<bool>{false, false, true}));
  EXPECT_TRUE(PumpUntil([&] { return State() == 0; }, kHeldMs));
  EXPECT_EQ(server.BackendUser("A1"), "ACME\\jsmith");
}

TEST_F(IppJobAuthentication, AJobReleasedMeanwhileIsToldAsNoLongerHeld) {
  Start(CupsdServer::Policy::Open, "username,password");
  // While the question is open, the job is let through and prints.
  Give({"someone", kRight}, [&] {
    ASSERT_TRUE(server.AddTestPrinter("A1", {}));
    server.Run("lp", {"-i", job, "-H", "resume"});
    EXPECT_TRUE(PumpUntil([&] { return State() == 0; }, kHeldMs));
  });
  Release();
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(Shown().size(), 2);
  EXPECT_EQ(Shown().last(), "Spoolwarden: A1: Could not release job because:\r" + network::NoLongerHeldText(JobText()));
}

// The program's user is neither the job's owner nor one of the server's administrators (as root
// is on Debian's stock policy): the server wants to know who asks, as it does for the commands.
TEST_F(IppJobAuthentication, AnotherUsersJobOnTheStockPolicyAsksThePasswordOfTheCommands) {
  cupsSetUser("swd-neither-owner-nor-admin");
  const auto restored = qScopeGuard([] { cupsSetUser(nullptr); });
  Start(CupsdServer::Policy::Stock, "username,password", "someoneelse");
  Give({"someoneelse", kRight});
  Release();
  ASSERT_EQ(asked.size(), 1u);
  const std::vector<ui::ModalWindow>& seen = answers.Seen();
  ASSERT_EQ(seen.size(), 4u) << Shown().join("\n").toStdString();
  EXPECT_EQ(seen[2].caption, "Password") << "the server wants to know who asks";
  EXPECT_EQ(Shown().last(),
            "Spoolwarden: A1: Could not release job because:\rNo password was given for the print server " +
                server.Tree() + ".");
  EXPECT_EQ(State(), IPP_JSTATE_HELD);
}

// Where the program could leave what the user typed: its standard error with every category of
// its diagnostics on, the files it writes (its home, configuration, cache, data, runtime and
// temporary folders are the test's), and a connection to a server on another machine.
class CredentialsLeftNowhere : public IppJobAuthentication {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_RUNTIME_DIR", "TMPDIR"}) {
      kept.emplace_back(variable, qgetenv(variable));
      qputenv(variable, home.path().toUtf8());
    }
    QLoggingCategory::setFilterRules(QStringLiteral("spoolwarden.*=true"));
    std::fflush(stderr);
    savedError = dup(STDERR_FILENO);
    const int written = open(ErrorFile().toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(written, 0);
    dup2(written, STDERR_FILENO);
    close(written);
  }
  void TearDown() override {
    IppJobAuthentication::TearDown();
    std::fflush(stderr);
    if (savedError >= 0) {
      dup2(savedError, STDERR_FILENO);
      close(savedError);
    }
    QLoggingCategory::setFilterRules({});
    for (const auto& [variable, value] : kept)
      if (value.isNull()) qunsetenv(variable);
      else qputenv(variable, value);
  }
  QString ErrorFile() const { return home.filePath("standard-error"); }
  // The files under the test's folders that hold `secret`.
  QStringList FilesHolding(const QByteArray& secret) const {
    QStringList holding;
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString file = files.next();
      if (file != ErrorFile() && ReadFile(file).contains(secret)) holding << file;
    }
    return holding;
  }

  QTemporaryDir home;
  std::vector<std::pair<const char*, QByteArray>> kept;
  int savedError = -1;
};

// The server takes the job's credentials from anyone, unencrypted too: only the program keeps them
// off the wire in the clear.
TEST_F(CredentialsLeftNowhere, InStandardErrorInTheProgramsFilesOrUnencryptedToAnotherMachine) {
  if (!CupsdServer::HandsOnCredentials()) GTEST_SKIP() << CupsdServer::kNoCredentialsHandedOn;
  const std::optional<QString> address = NetworkAddress();
  if (!address) GTEST_SKIP() << "this machine has no network address besides loopback";
  server.AlsoListenOn(*address);
  // The server on another machine, as far as the program can tell: an address of this machine's
  // network, through a proxy that keeps what passes.
  HangingProxy remote(server.Port(), address->toLatin1().constData());
  Start(CupsdServer::Policy::Open, "username,password", {}, *address + ":" + QString::number(remote.Port()));
  Give({"jsmith", kRight});
  Release();
  ASSERT_TRUE(PumpUntil([&] { return State() == 0; }, kHeldMs))
      << "the job printed: " << Shown().join("\n").toStdString() << ReadFile(ErrorFile()).right(3000).toStdString();
  EXPECT_EQ(server.BackendUser("A1"), "\\jsmith") << "the credentials arrived";
  main.reset();
  std::fflush(stderr);
  const QByteArray said = ReadFile(ErrorFile());
  EXPECT_TRUE(said.contains("CUPS-Authenticate-Job")) << "the diagnostics were on: " << said.left(2000).toStdString();
  const QByteArray secret = kRight.toUtf8();
  for (const QByteArray& form : {secret, secret.toBase64()}) {
    EXPECT_FALSE(said.contains(form)) << form.toStdString();
    EXPECT_EQ(FilesHolding(form), QStringList{}) << form.toStdString();
  }
  bool upgraded = false;
  for (const std::string& sent : remote.Sent()) {
    upgraded = upgraded || sent.find("\r\nUpgrade: TLS/1.2") != std::string::npos;
    EXPECT_EQ(sent.find(kRight.toStdString()), std::string::npos);
  }
  EXPECT_TRUE(upgraded) << "the connection was encrypted before the credentials went";
}

}  // namespace
