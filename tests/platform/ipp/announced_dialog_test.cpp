// The Add Print Queue dialog on a network that announces print servers, told by a fake browser:
// the announced trees join the tree list after the configured ones while the dialog is open and
// leave it when they go; a queue picked in one is watched as any other; no password goes to an
// announced server unencrypted; without a daemon to browse with, the dialog is as it always was.
// And the queues of announced trees named at start-up or in a settings file: the program looks
// for their trees once, for a short while, and reads those it found.

#include "dialogs/add_queue_unit.h"
#include "platform/ipp/avahi_browser.h"
#include "platform/ipp/ipp_network.h"
#include "tests/platform/ipp/dialog_driving.h"
#include "tests/platform/ipp/fake_browser.h"
#include "tests/servers/fake_ipp_server.h"
#include "tests/platform/nwlib/browse_tree_probe.h"
#include "tests/support/log_capture.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/named_cases.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;

// What a CUPS server announces of one of its queues, on one interface.
ipp::ResolvedService CupsQueue(const FakeIppServer& server, const char* queue, int interface = 1) {
  ipp::ResolvedService service;
  // The interface is part of the key, so the same queue on interfaces 1 and 2 makes two
  // announcements, and each has to be withdrawn by its own key.
  service.key = {interface, 0, QStringLiteral("%1 @ printhost").arg(QLatin1String(queue)), QStringLiteral("_ipp._tcp"),
                 QStringLiteral("local")};
  service.hostName = QStringLiteral("printhost.local");
  // The tree is named by host name and port, while the connection goes to this address. The two
  // differ on purpose, so a test can move a server to another address without renaming its tree.
  service.address = QStringLiteral("127.0.0.1");
  service.port = server.Port();
  service.txt = {{"rp", QStringLiteral("printers/") + queue}, {"printer-type", "0x809014"}};
  return service;
}

class AnnouncedTrees : public ::testing::Test {
 protected:
  void Start(const QStringList& arguments = {}) {
    const QString tree = QStringLiteral("127.0.0.1:%1").arg(configured.Port());
    // The network must be in place before the program starts, because queues named in the
    // arguments are read during start-up. The fake browser shares its state with the test, which
    // announces, withdraws and settles through it.
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
        std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), configured.Port(), false, tree}},
        ipp::Deadlines{}, ipp::Pacing{}, FakeBrowser::Maker(browser)));
    main = StartProgram(arguments);
    form = main->AddQueueForm;
  }
  void TearDown() override {
    // The program goes first, while the network it reads from is still installed. The prompt is
    // global and may hold a lambda that refers to a test's local variables, so it must not outlive
    // the test.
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
  static QString QueuePath(const QString& tree, const char* queue) {
    return "NDS:\\\\" + tree + "\\" + QLatin1String(queue);
  }
  // A settings file watching these queues.
  QString SettingsFile(const QStringList& queues) {
    QByteArray text = "SWD1.5=Update=2,\r\n";
    for (const QString& queue : queues) text += queue.toUtf8() + "=Expanded,UseDefaults,\r\n";
    const QString path = folder.filePath(QStringLiteral("announced.swd"));
    QFile file(path);
    // A helper that returns a value cannot use ASSERT, so a failure is recorded and the path is
    // still returned. The file is closed as the function ends, so its content is on disk before
    // the program opens it.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    return path;
  }
  // Starts the program as told and gives how long start-up took.
  qint64 TimedStart(const QStringList& arguments) {
    QElapsedTimer clock;
    // The arguments are already built here, so writing a settings file does not count towards the
    // time.
    clock.start();
    Start(arguments);
    return clock.elapsed();
  }
  QString UnknownTreeBox(const QString& tree) const {
    return "Could not read Queue because:\r" + tree +
           " is not one of the configured print servers (SPOOLWARDEN_NETWORK), nor one that this network announces.";
  }
  void DoubleClick(const QString& queue) { DoubleClickQueue(*form, queue); }
  // The user adds P1 of `server` in the dialog, once the server is announced and listed.
  void AddThroughTheDialog(const FakeIppServer& server) {
    WhileShown([&] {
      browser->Announce(CupsQueue(server, "P1"));
      // Two entries mean the configured tree and the announced one, which comes after it at index
      // 1. A failed assertion leaves just this lambda, not the calling test, so callers go on to
      // check the result themselves.
      ASSERT_TRUE(PumpUntil([&] { return form->NWTreeList->count() == 2; }));
      ChooseTree(1);
      DoubleClick(QStringLiteral("P1"));
    });
  }

  QTemporaryDir folder;
  FakeIppServer configured{FakeIppServer::Behaviour{}};
  // Shared ownership keeps the state readable after a browse has ended, which the tests need for
  // checking started and starts.
  std::shared_ptr<FakeBrowser::State> browser = std::make_shared<FakeBrowser::State>();
  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
  // Set by Start from the main window, so it is null before that and must not be used once
  // TearDown has destroyed the window.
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
    // Nothing is expected to change, so there is no condition to wait for; the loop runs for a
    // moment to give a wrong second entry the chance to appear.
    Pump(100);
    EXPECT_EQ(Listed(), both);
    // The configured server announcing itself is listed once, as the configured tree.
    ipp::ResolvedService itself = CupsQueue(configured, "P1");
    // With this host name and the configured server's port, the announced tree gets exactly the
    // configured tree's name, which is what makes it a duplicate.
    itself.hostName = QStringLiteral("127.0.0.1");
    browser->Announce(itself);
    Pump(100);
    EXPECT_EQ(Listed(), both);
    // This withdraws P1 and P2 on interface 1. P1 on interface 2 is left, and one remaining
    // announcement is enough to keep the tree listed.
    for (const char* queue : {"P1", "P2"}) browser->Withdraw(CupsQueue(announced, queue).key);
    Pump(100);
    EXPECT_EQ(Listed(), both) << "P1 is still announced on the second interface";
    browser->Withdraw(CupsQueue(announced, "P1", 2).key);
    EXPECT_TRUE(PumpUntil([&] { return Listed() == QStringList{ConfiguredTree()}; }))
        << Listed().join(' ').toStdString();
    EXPECT_EQ(form->NWTreeList->currentIndex(), 0);
  });
  // The dialog itself counts as one window seen, so 1 means that no message box came up besides
  // it.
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
  // Waiting until the network has dropped the tree ensures that the new job below can only be
  // noticed by a read made after the announcement ended.
  ASSERT_TRUE(PumpUntil([&] { return network::Network().TreeNames() == QStringList{ConfiguredTree()}; }));
  announced.AddJob();
  EXPECT_TRUE(PumpUntil(
      [&] { return main->TreeView1->topLevelItemCount() == 1 && main->TreeView1->TopNode(0)->childCount() == 4; },
      10000))
      << "the watched queue is read on";
  EXPECT_EQ(answers.Seen().size(), 1u) << "no box";
}

TEST_F(AnnouncedTrees, AServerAnnouncedAtAnotherAddressIsReadThereAndNoLongerWhereItWas) {
  FakeIppServer before{FakeIppServer::Behaviour{}};
  // The same host and port, moved to another address.
  FakeIppServer after{FakeIppServer::Behaviour{}, FakeIppServer::From::Start, "127.0.0.2", before.Port()};
  ASSERT_EQ(after.Port(), before.Port());
  Start();
  AddThroughTheDialog(before);
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  EXPECT_EQ(main->TreeView1->TopNode(0)->childCount(), 3);

  ipp::ResolvedService moved = CupsQueue(before, "P1");
  moved.address = QStringLiteral("127.0.0.2");
  browser->Announce(moved);
  // The job is added to the new server alone, so a fourth child can only come from a read at
  // 127.0.0.2.
  after.AddJob();
  EXPECT_TRUE(PumpUntil([&] { return main->TreeView1->TopNode(0)->childCount() == 4; }, 10000))
      << "read at the new address";
  // Counted only once the new address has been read, since requests to the old one before the move
  // took effect are legitimate.
  const size_t askedBefore = before.Requests().size();
  Pump(2500);  // past a pass
  EXPECT_EQ(before.Requests().size(), askedBefore) << "nothing asked where it was";
  // The name is built from host and port, so the move leaves it unchanged and a saved settings
  // file still fits.
  EXPECT_EQ(TMain::QueueData(main->TreeView1->TopNode(0))->FullName, QueuePath(AnnouncedTree(before), "P1"));
  EXPECT_EQ(answers.Seen().size(), 1u) << "no box";
}

TEST_F(AnnouncedTrees, GetNoPasswordOverAConnectionThatIsNotEncryptedAndTheBoxSaysSo) {
  FakeIppServer announced({FakeIppServer::Wire::AlwaysUnauthorized, {}});
  int asked = 0;
  // The prompt would give a usable answer if it were called. That it is never asked shows that the
  // refusal comes before the user is troubled, not after an empty answer.
  network::SetPasswordPrompt([&](const network::PasswordRequest&) -> std::optional<network::PasswordAnswer> {
    ++asked;
    return network::PasswordAnswer{QStringLiteral("alice"), QStringLiteral("secret")};
  });
  Start();
  AddThroughTheDialog(announced);
  // The first window seen is the dialog, the second the box that reports the failed read.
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
  // The dialog is shown a second time to see that the missing daemon is logged once and not at
  // each opening.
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

// A queue of an announced tree named at start-up: the program browses until the tree is found or
// the browse settles, within the bound, and then reads it or reports it as any unknown tree.
struct StartRow {
  const char* name;
  bool fromFile;         // named in a settings file, else on the command line
  int announcedAfterMs;  // none below 0
  int settledAfterMs;    // none below 0
  bool daemon;
  // Start-up must take at least atLeastMs and less than belowMs.
  int atLeastMs, belowMs;  // how long start-up takes
};
using testing_support::PrintTo;

class AnnouncedAtStart : public AnnouncedTrees, public ::testing::WithParamInterface<StartRow> {};

constexpr int kBound = static_cast<int>(ipp::kSettleBound.count());

TEST_P(AnnouncedAtStart, IsReadOnceFoundAndFailsWithTheUsualBoxOtherwise) {
  const StartRow& row = GetParam();
  FakeIppServer announced{FakeIppServer::Behaviour{}};
  if (!row.daemon) browser->refusal = QStringLiteral("the Avahi daemon cannot be reached (Daemon not running)");
  // Start-up blocks the test, so the announcement and the settling are timed beforehand and fire
  // from the event loop that runs while the program waits.
  if (row.announcedAfterMs >= 0)
    QTimer::singleShot(row.announcedAfterMs, [&] { browser->Announce(CupsQueue(announced, "P1")); });
  if (row.settledAfterMs >= 0) QTimer::singleShot(row.settledAfterMs, [&] { browser->Settle(); });
  const QString queue = QueuePath(AnnouncedTree(announced), "P1");
  const qint64 took = TimedStart(row.fromFile ? QStringList{"/@", SettingsFile({queue}), "x"} : QStringList{queue});

  // The timers were set slightly before the measurement began, so the rows ask for 50 ms less than
  // the settling time: 550 for 600 and 250 for 300.
  EXPECT_GE(took, row.atLeastMs);
  EXPECT_LT(took, row.belowMs);
  EXPECT_FALSE(browser->started) << "the browse ends with the start-up; the dialog browses anew";
  // A refused start is not counted, so the row without a daemon expects 0.
  EXPECT_EQ(browser->starts, row.daemon ? 1 : 0);
  if (row.announcedAfterMs >= 0) {
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(TMain::QueueData(main->TreeView1->TopNode(0))->FullName, queue);
    EXPECT_EQ(main->TreeView1->TopNode(0)->childCount(), 3) << "its jobs";
    EXPECT_TRUE(answers.Seen().empty());
  } else {
    EXPECT_EQ(main->TreeView1->topLevelItemCount(), 0);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].text, UnknownTreeBox(AnnouncedTree(announced)));
    EXPECT_EQ(answers.Seen()[0].caption, queue);
  }
}

// Finding the tree does not end the wait by itself: announced at 500 ms and settled at 600,
// start-up takes at least 550 ms, and without settling it lasts until kBound. Settling at 300 ms
// without the tree ends it early with the box, and a refused browse does not wait.
INSTANTIATE_TEST_SUITE_P(
    Rows, AnnouncedAtStart,
    ::testing::Values(StartRow{"FromASettingsFileAnnouncedAfterHalfASecond", true, 500, 600, true, 550, kBound},
                      StartRow{"OnTheCommandLineAnnouncedAfterHalfASecond", false, 500, 600, true, 550, kBound},
                      StartRow{"AnnouncedButNeverSettledIsReadAtTheBound", true, 500, -1, true, kBound, kBound + 2500},
                      StartRow{"NeverAnnouncedFailsAtTheBound", true, -1, -1, true, kBound, kBound + 2500},
                      StartRow{"SettledWithoutItFailsOnceSettled", true, -1, 300, true, 250, kBound},
                      StartRow{"WithoutADaemonFailsWithoutWaiting", true, -1, -1, false, 0, 1500}),
    testing_support::RowName());

TEST_F(AnnouncedTrees, AllTheQueuesOfAFileWaitForTheirTreesOnceAndTheDialogBrowsesAnew) {
  FakeIppServer announced{FakeIppServer::Behaviour{}}, other{FakeIppServer::Behaviour{}};
  // Nothing announces this tree, and nothing settles the browse either, so the wait runs to its
  // full bound.
  const QString never = QStringLiteral("gone.local:9");
  QTimer::singleShot(400, [&] { browser->Announce(CupsQueue(announced, "P1")); });
  QTimer::singleShot(600, [&] { browser->Announce(CupsQueue(other, "P1", 2)); });
  // The queue that cannot be found stands between two that can, so the test also shows that its
  // failure does not stop the one after it from being read.
  const QStringList queues{QueuePath(ConfiguredTree(), "P1"), QueuePath(AnnouncedTree(announced), "P1"),
                           QueuePath(never, "P1"), QueuePath(AnnouncedTree(other), "P1")};
  const qint64 took = TimedStart({"/@", SettingsFile(queues), "x"});
  EXPECT_GE(took, kBound) << "one tree never came";
  EXPECT_LT(took, 2 * kBound) << "one wait, not one per queue";
  EXPECT_EQ(browser->starts, 1);
  QStringList read;
  for (int at = 0; at < main->TreeView1->topLevelItemCount(); ++at)
    read << TMain::QueueData(main->TreeView1->TopNode(at))->FullName;
  EXPECT_EQ(read, (QStringList{queues[0], queues[1], queues[3]}));
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].text, UnknownTreeBox(never));

  WhileShown([&] {
    EXPECT_TRUE(browser->started);
    // The dialog's browse starts from nothing, so the tree has to be announced again. The other
    // tree, found during start-up but not announced anew, is not in the expected list.
    browser->Announce(CupsQueue(announced, "P1"));
    EXPECT_TRUE(PumpUntil([&] {
      return Listed() == QStringList{ConfiguredTree(), AnnouncedTree(announced)};
    })) << Listed().join(' ').toStdString();
  });
  // One start for start-up and one for the dialog.
  EXPECT_EQ(browser->starts, 2);
}

TEST_F(AnnouncedTrees, AKioskReadsTheAnnouncedTreesOfItsSettingsFileAndBrowsesNoLonger) {
  FakeIppServer announced{FakeIppServer::Behaviour{}};
  QTimer::singleShot(200, [&] {
    // The announcement must come before the settling, which ends the wait: in the opposite order
    // the tree would still be unknown when its queue is read.
    browser->Announce(CupsQueue(announced, "P1"));
    browser->Settle();
  });
  const QString queue = QueuePath(AnnouncedTree(announced), "P1");
  Start({"/@", SettingsFile({queue}), "/KIOSK"});
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  EXPECT_EQ(TMain::QueueData(main->TreeView1->TopNode(0))->FullName, queue);
  EXPECT_EQ(browser->starts, 1);
  EXPECT_FALSE(browser->started) << "browsed for the start-up's reads only";
  // The browse is over by now, so the rise from 3 to 4 jobs shows that the watched queue is read
  // on without one.
  announced.AddJob();
  EXPECT_TRUE(PumpUntil([&] { return main->TreeView1->TopNode(0)->childCount() == 4; }, 10000))
      << "the queue is watched on";
  EXPECT_EQ(browser->starts, 1);
  EXPECT_TRUE(answers.Seen().empty()) << "no box, no dialog";
}

// Avahi's own client where the system bus is missing.
TEST(AvahiBrowser, WithoutASystemBusSaysWhyNothingIsBrowsed) {
  const QByteArray before = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  // Set before the browser is created, so that its client looks for the bus at a path where there
  // is none.
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/spoolwarden-test-bus");
  ipp::AvahiBrowser browser;
  QString why;
  const bool started = browser.Start({[](const ipp::ResolvedService&) {}, [](const ipp::ServiceKey&) {}, [] {}}, &why);
  // qgetenv gives a null array for an unset variable and an empty one for a variable set to
  // nothing, so isNull restores either state exactly for the tests that follow in this process.
  if (before.isNull()) qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  else qputenv("DBUS_SYSTEM_BUS_ADDRESS", before);
  EXPECT_FALSE(started);
  // Only the beginning is compared, because the reason in the parentheses depends on the client
  // library and the system.
  EXPECT_TRUE(why.startsWith("the Avahi daemon cannot be reached (")) << why.toStdString();
}

}  // namespace
