// Release of a job held for authentication, chosen in the main window while it watches a private
// cupsd whose printer prints through the test backend only with the right credentials.

#include "dialogs/credential_fields_model.h"
#include "dialogs/credentials_dialog.h"
#include "platform/network/job_credentials.h"
#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/tree_clicks.h"

#include <cups/cups.h>

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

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
  // program's user when empty) that the printer held for authentication; then the program.
  void Start(CupsdServer::Policy policy, const QString& keywords, const QString& owner = {}) {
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
    ASSERT_TRUE(chosen.emplace(server.Uri()).Open(&why)) << why.toStdString();
    main = StartProgram({QueuePath(server, "A1")});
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
  EXPECT_EQ(Shown().last(), "Spoolwarden: A1: Could not release job because:\rNo password was given for the print server " +
                                server.Tree() + ".");
  EXPECT_EQ(State(), IPP_JSTATE_HELD);
}

}  // namespace
