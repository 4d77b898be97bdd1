// The program as another user of this machine runs it, on a private cupsd with Debian's stock
// policy whose local socket SW_SERVER_SOCKET names: it watches P1 there and runs the queue
// commands through the queue menu. These cases are no tests of their own: the server-kinds tests
// make the user and the server, run one case as that user and check what the server did and
// logged of it.

#include "dialogs/password_dialog.h"
#include "platform/ipp/ipp_network.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/tree_clicks.h"

#include <cups/cups.h>

#include <QLineEdit>
#include <QTest>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace testing_support;

class AsAnotherUser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(geteuid(), 0u) << "run as the user the server-kinds test makes";
    const QByteArray socket = qgetenv("SW_SERVER_SOCKET");
    ASSERT_FALSE(socket.isEmpty()) << "SW_SERVER_SOCKET names no server";
    // The server the CUPS tools use, as this machine's own is found.
    cupsSetServer(socket.constData());
    QString why;
    const auto servers = ipp::ParseServerList(QStringLiteral("cups"), &why);
    ASSERT_TRUE(servers) << why.toStdString();
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*servers));
    main = StartProgramShown({QStringLiteral("NDS:\\\\localhost\\P1")});
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  }
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
    cupsSetServer(nullptr);
  }
  void Choose(QAction* item) { ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0), item); }

  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
};

// As cupsdisable, cupsenable and cancel -a do for a member of lpadmin: no password.
TEST_F(AsAnotherUser, InLpadminPausesResumesAndEmptiesTheQueueWithoutAPassword) {
  Choose(main->QueueMenu_HoldQueue_Menu);
  Choose(main->QueueMenu_HoldQueue_Menu);
  Choose(main->DeleteAllJobsMenu);
  EXPECT_EQ(answers.Count(ui::ModalKind::Menu), 3);
  for (const ui::ModalWindow& window : answers.Seen())
    EXPECT_EQ(window.kind, ui::ModalKind::Menu) << window.caption.toStdString() << ": " << window.text.toStdString();
}

// Asked for a password, which the user does not give: the queue stays as it was, and its box
// says why.
TEST_F(AsAnotherUser, OutsideLpadminIsAskedForAPasswordAndCancellingLeavesTheQueue) {
  QString offered;
  ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0), main->QueueMenu_HoldQueue_Menu, [&] {
    answers.Then([&](const ui::ModalWindow& window) {
      auto* dialog = qobject_cast<TPasswordDialog*>(window.widget);
      ASSERT_NE(dialog, nullptr) << window.caption.toStdString() << ": " << window.text.toStdString();
      offered = dialog->UserEdit->text();
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
  });
  EXPECT_EQ(offered, QString::fromUtf8(cupsUser()));
  const auto& seen = answers.Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].kind, ui::ModalKind::MessageBox);
  EXPECT_EQ(seen[2].caption, "P1");
  EXPECT_EQ(seen[2].text, "No password was given for the print server localhost.");
  EXPECT_EQ(seen[2].icon, ui::Icon::Error);
}

}  // namespace
