// The queue menu's commands, chosen in the main window while it watches queues of a private
// cupsd; what lpstat and the server's job list say is checked after each.

#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/named_cases.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// Each test here acts on two queues of one private server and then compares several accounts: the
// server's own state, the lines of the tree, and the boxes shown after the menu. A test first
// brings the server to its starting state with the CUPS tools and calls CatchUpWithServers, so
// that the window works from that state. It then chooses a command through Run, or through
// ChooseFromMenu directly where something must happen while the menu is open. Trees saved
// beforehand have six lines: P1 and its three jobs at 0 to 3, P2 and its job at 4 and 5.
class IppQueueCommands : public IppWindowFixture {
 protected:
  // `queue` is a place in the tree as it stands now, not a fixed printer: once P2 has moved to the
  // top, 0 means P2.
  void Run(int queue, QAction* item) { ChooseFromMenu(*main, answers, Queue(queue), item); }
};

class IppDeleteAllJobs : public IppQueueCommands, public ::testing::WithParamInterface<bool> {};

TEST_P(IppDeleteAllJobs, CancelsEveryJobAndKeepsWhetherThePrinterIsPaused) {
  const bool paused = GetParam();
  // P1 starts out paused, so only the false row has to change the printer.
  if (!paused) server.Run("cupsenable", {"P1"});  // held jobs stay queued all the same
  CatchUpWithServers();
  const QStringList tree = TreeTexts(*main);
  Run(0, main->DeleteAllJobsMenu);
  EXPECT_TRUE(ServerIds("P1").isEmpty());
  EXPECT_EQ(PrinterEnabled(server, "P1"), !paused);
  EXPECT_TRUE(PrinterAccepting(server, "P1"));
  EXPECT_EQ(ServerIds("P2"), QStringList{p2}) << "the other queue keeps its job";
  EXPECT_EQ(TreeTexts(*main), (QStringList{"P1", "P2", tree[5]})) << "the queue is re-read, empty";
  // gtest evaluates the streamed text only when the check fails, so element 0 is read only if
  // there is a box.
  EXPECT_TRUE(AfterMenu().empty()) << AfterMenu()[0].text.toStdString();
  EXPECT_FALSE(main->MenuOpen);
}

INSTANTIATE_TEST_SUITE_P(Printers, IppDeleteAllJobs, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& p) {
  return std::string(p.param ? "Paused" : "NotPaused");
});

enum class Switch { CanSubmit, Paused };

struct SwitchCase {
  const char* name;
  Switch which;
  // The sense follows `which`: true means accepting for CanSubmit but paused for Paused. The
  // command must turn it into its opposite.
  bool before;  // accepting jobs, or paused
};

class IppQueueSwitches : public IppQueueCommands, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(IppQueueSwitches, TurnThePrinterOverOnTheServerAndLeaveTheTreeAlone) {
  const SwitchCase& c = GetParam();
  const bool canSubmit = c.which == Switch::CanSubmit;
  if (canSubmit) {
    server.Run(c.before ? "cupsaccept" : "cupsreject", {"P1"});
  } else {
    server.Run(c.before ? "cupsdisable" : "cupsenable", {"P1"});
  }
  CatchUpWithServers();
  // Asks the server anew at each call. Paused is the negation of enabled, so both switches compare
  // directly with `before`.
  const auto state = [&] { return canSubmit ? PrinterAccepting(server, "P1") : !PrinterEnabled(server, "P1"); };
  // The later checks expect !c.before, which means a change only if the server really started from
  // c.before.
  ASSERT_EQ(state(), c.before);
  const QStringList tree = TreeTexts(*main);
  QAction* item = canSubmit ? main->QueueMenu_CanSubmitJobs_Menu : main->QueueMenu_HoldQueue_Menu;
  Run(0, item);
  EXPECT_EQ(state(), !c.before);
  EXPECT_EQ(item->isChecked(), !c.before);
  // The other switch, and the other printer, stay as they were.
  if (canSubmit) {
    // These rows never enable P1, so it must still be paused as it was at the start.
    EXPECT_FALSE(PrinterEnabled(server, "P1"));
  } else {
    EXPECT_TRUE(PrinterAccepting(server, "P1"));
  }
  EXPECT_FALSE(PrinterEnabled(server, "P2"));
  EXPECT_TRUE(PrinterAccepting(server, "P2"));
  EXPECT_EQ(ServerIds("P1"), p1);
  EXPECT_EQ(TreeTexts(*main), tree);
  EXPECT_TRUE(AfterMenu().empty()) << AfterMenu()[0].text.toStdString();
  EXPECT_FALSE(main->MenuOpen);
}

INSTANTIATE_TEST_SUITE_P(Switches, IppQueueSwitches,
                         ::testing::Values(SwitchCase{"RejectJobs", Switch::CanSubmit, true},
                                           SwitchCase{"AcceptJobs", Switch::CanSubmit, false},
                                           SwitchCase{"Pause", Switch::Paused, false},
                                           SwitchCase{"Resume", Switch::Paused, true}),
                         testing_support::RowName());

struct StoppedCase {
  const char* name;
  // A pointer to member, because the table is made before any main window exists; the test binds
  // it to its own window.
  QAction* TMain::*item;
  const char* caption;
  const char* before;  // what the box says before the server's message
};

class IppStoppedServer : public IppQueueCommands, public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(IppStoppedServer, ACommandChosenAfterTheServerStoppedShowsTheServersMessage) {
  const StoppedCase& c = GetParam();
  // The server stops while the menu is open, after the queue was shown but before the command
  // runs.
  ChooseFromMenu(*main, answers, Queue(0), (*main).*c.item, [&] { server.Stop(); });
  const auto after = AfterMenu();
  ASSERT_EQ(after.size(), 1U);
  EXPECT_EQ(after[0].kind, ui::ModalKind::MessageBox);
  EXPECT_EQ(after[0].caption, QString::fromUtf8(c.caption));
  // The space after the server's name makes the name match whole: a tree ending in port 6310 would
  // otherwise also match 63101.
  EXPECT_TRUE(after[0].text.startsWith(QString::fromUtf8(c.before) + "The print server " + server.Tree() + " "))
      << after[0].text.toStdString();
  EXPECT_EQ(after[0].icon, ui::Icon::Error);
  EXPECT_FALSE(main->MenuOpen);
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 2) << "the next pass, not the command, takes the queue out";
}

INSTANTIATE_TEST_SUITE_P(Commands, IppStoppedServer,
                         ::testing::Values(StoppedCase{"DeleteAllJobs", &TMain::DeleteAllJobsMenu, "Spoolwarden :P1",
                                                       "Could not delete all print jobs because:"},
                                           StoppedCase{"CanSubmit", &TMain::QueueMenu_CanSubmitJobs_Menu, "P1", ""},
                                           StoppedCase{"Paused", &TMain::QueueMenu_HoldQueue_Menu, "P1", ""}),
                         testing_support::RowName());

TEST_F(IppQueueCommands, TheMenuShowsThePrintersStateAndNames) {
  server.Run("cupsreject", {"P1"});
  CatchUpWithServers();
  // Each starts as the opposite of what is expected, so the test fails if the callback never runs.
  bool accepting = true, paused = false, showJobs = false;
  QString host, description;
  ChooseFromMenu(*main, answers, Queue(0), nullptr, [&] {
    accepting = main->QueueMenu_CanSubmitJobs_Menu->isChecked();
    paused = main->QueueMenu_HoldQueue_Menu->isChecked();
    showJobs = main->QueueMenu_ShowExpanded->isChecked();
    description = main->QueueMenu_Info_Description->text();
    host = main->QueueMenu_Info_Server->text();
  });
  EXPECT_FALSE(accepting);
  EXPECT_TRUE(paused);
  EXPECT_TRUE(showJobs);
  EXPECT_EQ(description, "Description:\tP1 printer");
  // The private server listens on a port other than 631, so its tree is named with the port, and
  // so is the host server.
  ASSERT_NE(server.Port(), 631);
  EXPECT_EQ(host, "Server:\t" + server.Tree());
}

TEST_F(IppQueueCommands, RemoveQueueTakesOnlyTheNodeAway) {
  const QStringList tree = TreeTexts(*main);
  Run(0, main->DeleteThisQueueMenu);
  // Dropping the first four lines removes P1 with its three jobs and leaves P2 with its one.
  EXPECT_EQ(TreeTexts(*main), tree.mid(4));
  EXPECT_EQ(ServerIds("P1"), p1) << "the queue on the server is untouched";
  EXPECT_TRUE(server.Run("lpstat", {"-p", "P1"}).contains("P1"));
  EXPECT_FALSE(main->MenuOpen);
}

TEST_F(IppQueueCommands, MoveQueueToTopPutsTheSecondQueueFirstAndReadsItAfresh) {
  const QStringList tree = TreeTexts(*main);
  // Submitted after `tree` was saved, so the new job's line must be derived below: tree[5] with
  // "(Plan)" replaced by "(Plan B)".
  const QString plan = server.SubmitHeld("P2", QStringLiteral("Plan B"));
  CatchUpWithServers();
  Run(1, main->MoveThisQueueToTheTopMenu);
  EXPECT_EQ(TreeTexts(*main).mid(0, 3), (QStringList{"P2", tree[5], QString(tree[5]).replace("(Plan)", "(Plan B)")}));
  EXPECT_EQ(TreeTexts(*main).mid(3), tree.mid(0, 4));
  EXPECT_EQ(ShownIds(Queue(0)), (QStringList{p2, plan}));
  EXPECT_EQ(TMain::QueueData(Queue(0))->FullName, QueuePath(server, "P2"));
  EXPECT_EQ(ServerIds("P1"), p1);
  EXPECT_FALSE(main->MenuOpen);
}

TEST_F(IppQueueCommands, ClearingShowJobsCollapsesTheQueueAndSettingItShowsThemAgain) {
  Run(0, main->QueueMenu_ShowExpanded);
  EXPECT_FALSE(Queue(0)->isExpanded());
  EXPECT_EQ(Queue(0)->text(0), "P1 (3)");
  // Cancelled while the queue is collapsed: if expanding merely showed the old nodes again, three
  // jobs would appear instead of two.
  server.Run("cancel", {"P1-" + p1[2]});
  CatchUpWithServers();
  Run(0, main->QueueMenu_ShowExpanded);
  EXPECT_TRUE(Queue(0)->isExpanded());
  EXPECT_EQ(Queue(0)->text(0), "P1");
  EXPECT_EQ(ShownIds(Queue(0)), p1.mid(0, 2)) << "the queue is read afresh";
  EXPECT_EQ(ServerIds("P1"), p1.mid(0, 2));
}

}  // namespace
