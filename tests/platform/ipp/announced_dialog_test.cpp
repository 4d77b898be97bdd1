// The Add Print Queue dialog on a network that announces print servers, told by a fake browser:
// the announced trees join the tree list after the configured ones while the dialog is open and
// leave it when they go; a queue picked in one is watched as any other; no password goes to an
// announced server unencrypted; without a daemon to browse with, the dialog is as it always was.

#include "dialogs/add_queue_unit.h"
#include "platform/ipp/avahi_browser.h"
#include "platform/ipp/ipp_network.h"
#include "tests/platform/ipp/dialog_driving.h"
#include "tests/platform/ipp/fake_browser.h"
#include "tests/servers/fake_ipp_server.h"
#include "tests/platform/nwlib/browse_tree_probe.h"
#include "tests/support/log_capture.h"
#include "tests/support/main_window_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;

// What a CUPS server announces of one of its queues, on one interface.
ipp::ResolvedService CupsQueue(const FakeIppServer& server, const char* queue, int interface = 1) {
  ipp::ResolvedService service;
  service.key = {interface, 0, QStringLiteral("%1 @ printhost").arg(QLatin1String(queue)), QStringLiteral("_ipp._tcp"),
                 QStringLiteral("local")};
  service.hostName = QStringLiteral("printhost.local");
  service.address = QStringLiteral("127.0.0.1");
  service.port = server.Port();
  service.txt = {{"rp", QStringLiteral("printers/") + queue}, {"printer-type", "0x809014"}};
  return service;
}

class AnnouncedTrees : public ::testing::Test {
 protected:
  void Start(const QStringList& arguments = {}) {
    const QString tree = QStringLiteral("127.0.0.1:%1").arg(configured.Port());
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
        std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), configured.Port(), false, tree}},
        ipp::Deadlines{}, ipp::Pacing{}, std::make_unique<FakeBrowser>(browser)));
    main = StartProgram(arguments);
    form = main->AddQueueForm;
  }
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
    network::SetPasswordPrompt({});
  }
  void WhileShown(const std::function<void()>& inside) { WhileDialogShown(*main, answers, inside); }
  QStringList Listed() const { return TreeListItems(*form); }
  QString ConfiguredTree() const { return QStringLiteral("127.0.0.1:%1").arg(configured.Port()); }
  static QString AnnouncedTree(const FakeIppServer& server) {
    return QStringLiteral("printhost.local:%1").arg(server.Port());
  }
  void ChooseTree(int index) { ChooseTreeByKeys(*form, index); }
  void DoubleClick(const QString& queue) { DoubleClickQueue(*form, queue); }

  FakeIppServer configured{FakeIppServer::Behaviour{}};
  std::shared_ptr<FakeBrowser::State> browser = std::make_shared<FakeBrowser::State>();
  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
  TAddQueueForm* form = nullptr;
};

TEST_F(AnnouncedTrees, JoinTheListAfterTheConfiguredOnesWhileTheDialogIsOpenAndLeaveItWhenTheyGo) {
  FakeIppServer announced{FakeIppServer::Behaviour{}};
  Start();
  EXPECT_FALSE(browser->started) << "nothing is browsed before the dialog is shown";
  WhileShown([&] {
    ASSERT_TRUE(browser->started);
    EXPECT_EQ(Listed(), QStringList{ConfiguredTree()});
    const QStringList both{ConfiguredTree(), AnnouncedTree(announced)};
    browser->Announce(CupsQueue(announced, "P1"));
    EXPECT_TRUE(PumpUntil([&] { return Listed() == both; })) << Listed().join(' ').toStdString();
    EXPECT_EQ(form->NWTreeList->currentIndex(), 0) << "the preferred tree stays chosen";
    // The same queue on a second interface, and a second queue: the tree is listed once.
    browser->Announce(CupsQueue(announced, "P1", 2));
    browser->Announce(CupsQueue(announced, "P2"));
    Pump(100);
    EXPECT_EQ(Listed(), both);
    // The configured server announcing itself is listed once, as the configured tree.
    ipp::ResolvedService itself = CupsQueue(configured, "P1");
    itself.hostName = QStringLiteral("127.0.0.1");
    browser->Announce(itself);
    Pump(100);
    EXPECT_EQ(Listed(), both);
    for (const char* queue : {"P1", "P2"}) browser->Withdraw(CupsQueue(announced, queue).key);
    Pump(100);
    EXPECT_EQ(Listed(), both) << "P1 is still announced on the second interface";
    browser->Withdraw(CupsQueue(announced, "P1", 2).key);
    EXPECT_TRUE(PumpUntil([&] { return Listed() == QStringList{ConfiguredTree()}; }))
        << Listed().join(' ').toStdString();
    EXPECT_EQ(form->NWTreeList->currentIndex(), 0);
  });
  EXPECT_EQ(answers.Seen().size(), 1u) << "no box";
}

TEST_F(AnnouncedTrees, AQueuePickedInAnAnnouncedServerIsWatchedUnderItsHostAndPortAfterTheAnnouncementEnds) {
  FakeIppServer announced{FakeIppServer::Behaviour{}};
  Start();
  QStringList browsed;
  WhileShown([&] {
    browser->Announce(CupsQueue(announced, "P1"));
    ASSERT_TRUE(PumpUntil([&] { return form->NWTreeList->count() == 2; }));
    ChooseTree(1);
    browsed = BrowseLines(*form->NWQTreeView);
    DoubleClick(QStringLiteral("P1"));
  });
  EXPECT_EQ(browsed, QStringList{"P1"}) << "the queues it announces";
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  const QString path = "NDS:\\\\" + AnnouncedTree(announced) + "\\P1";
  EXPECT_EQ(TMain::QueueData(main->TreeView1->TopNode(0))->FullName, path) << "the name a settings file keeps";
  EXPECT_EQ(main->TreeView1->TopNode(0)->childCount(), 3) << "its jobs";
  EXPECT_EQ(answers.Seen().size(), 1u) << "no box";

  browser->Withdraw(CupsQueue(announced, "P1").key);
  ASSERT_TRUE(PumpUntil([&] { return network::Network().TreeNames() == QStringList{ConfiguredTree()}; }));
  announced.AddJob();
  EXPECT_TRUE(PumpUntil([&] { return main->TreeView1->topLevelItemCount() == 1 && main->TreeView1->TopNode(0)->childCount() == 4; }, 10000))
      << "the watched queue is read on";
  EXPECT_EQ(answers.Seen().size(), 1u) << "no box";
}

TEST_F(AnnouncedTrees, GetNoPasswordOverAConnectionThatIsNotEncryptedAndTheBoxSaysSo) {
  FakeIppServer announced({FakeIppServer::Wire::AlwaysUnauthorized, {}});
  int asked = 0;
  network::SetPasswordPrompt([&](const network::PasswordRequest&) -> std::optional<network::PasswordAnswer> {
    ++asked;
    return network::PasswordAnswer{QStringLiteral("alice"), QStringLiteral("secret")};
  });
  Start();
  WhileShown([&] {
    browser->Announce(CupsQueue(announced, "P1"));
    ASSERT_TRUE(PumpUntil([&] { return form->NWTreeList->count() == 2; }));
    ChooseTree(1);
    DoubleClick(QStringLiteral("P1"));
  });
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text,
            "Could not read Queue because:\rThe print server " + AnnouncedTree(announced) +
                " asks for a password but cannot encrypt the connection (Encryption is not supported.); a password "
                "is never sent unencrypted to a print server found by its announcement.");
  EXPECT_EQ(asked, 0);
  for (const std::string& head : announced.Heads()) EXPECT_EQ(head.find("Authorization"), std::string::npos) << head;
}

TEST_F(AnnouncedTrees, WithoutADaemonTheDialogListsTheConfiguredServersAndOneLineSaysNothingIsBrowsed) {
  browser->refusal = QStringLiteral("the Avahi daemon cannot be reached (Daemon not running)");
  const LogCapture log(QStringLiteral("spoolwarden.*=true"));
  Start();
  WhileShown([&] { EXPECT_EQ(Listed(), QStringList{ConfiguredTree()}); });
  WhileShown([] {});
  EXPECT_EQ(log.LinesWith(QStringLiteral("browsed")),
            QStringList{"spoolwarden.ipp: No print server is browsed on this network: the Avahi daemon cannot be "
                        "reached (Daemon not running)"});
  EXPECT_EQ(answers.Seen().size(), 2u) << "no box";
}

TEST_F(AnnouncedTrees, AKioskBrowsesNothing) {
  Start({QStringLiteral("/KIOSK")});
  Pump(2500);  // past the first pass, which opens no dialog in a kiosk
  EXPECT_FALSE(browser->started);
}

// Avahi's own client where the system bus is missing.
TEST(AvahiBrowser, WithoutASystemBusSaysWhyNothingIsBrowsed) {
  const QByteArray before = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/spoolwarden-test-bus");
  ipp::AvahiBrowser browser;
  QString why;
  const bool started = browser.Start({[](const ipp::ResolvedService&) {}, [](const ipp::ServiceKey&) {}}, &why);
  if (before.isNull()) qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  else qputenv("DBUS_SYSTEM_BUS_ADDRESS", before);
  EXPECT_FALSE(started);
  EXPECT_TRUE(why.startsWith("the Avahi daemon cannot be reached (")) << why.toStdString();
}

}  // namespace
