// The queue menu's commands: their effect on the queue in the network and on the tree, their
// boxes, and where each ends the halt.

#include "platform/ui/modal_windows.h"
#include "tests/monitor/commands/command_fixture.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/named_cases.h"

#include <QAction>
#include <QMenu>
#include <QTimer>


namespace {

using namespace testing_support;
using simnet::Operation;
using testing_support::PrintTo;

// Chooses commands in the queue menu and checks the queue in the network, the nodes of the tree,
// the windows and MenuOpen, the flag of the halt. Run opens the menu on a queue's node, and its
// callback prepares failures and answers while the menu is open. A box's answer can note in
// haltedDuringBox whether the halt was still on, which tells whether a command ended it before or
// after the box. The last test opens the menu without Run, because there the menu has to stay open
// until the warning closes it.
class QueueCommandTest : public CommandFixture {
 protected:
  // A null item opens the menu and chooses nothing, which lets inside look at the menu's marks.
  void Run(int queue, QAction* item, const std::function<void()>& inside = {}) {
    ChooseFromMenu(*main, answers, Queue(queue), item, inside);
  }
  // Answers the next box, taking note of the halt while it shows.
  void AnswerBoxNotingTheHalt() {
    answers.Then([this](const ui::ModalWindow& window) {
      haltedDuringBox = main->MenuOpen;
      ModalAnswerer::Dismiss(window);
    });
  }

  bool haltedDuringBox = false;
};

struct DeleteAllCase {
  const char* name;
  bool hasJobs;
  bool paused;
};

class DeleteAllJobs : public QueueCommandTest, public ::testing::WithParamInterface<DeleteAllCase> {};

TEST_P(DeleteAllJobs, EmptiesTheQueueAndKeepsItsPausedState) {
  const DeleteAllCase& c = GetParam();
  if (!c.hasJobs) Q(kQ1).jobs.clear();
  Q(kQ1).paused = c.paused;
  // Brings the tree into line with the changed network before the menu is opened.
  main->UpdateQ();
  Run(0, main->DeleteAllJobsMenu);
  EXPECT_TRUE(Q(kQ1).jobs.empty());
  EXPECT_EQ(Q(kQ1).paused, c.paused);
  // An empty queue is sent no removal, yet its state is still set: the case Empty makes no
  // RemoveAllJobs and one ResumeQueue.
  EXPECT_EQ(net->Calls(Operation::RemoveAllJobs), c.hasJobs ? 1 : 0);
  // The command sends only the call that matches the state it found: a paused queue gets one
  // PauseQueue and no ResumeQueue, a running one the reverse, so a running queue is not paused for
  // the removal.
  EXPECT_EQ(net->Calls(Operation::PauseQueue), c.paused ? 1 : 0);
  EXPECT_EQ(net->Calls(Operation::ResumeQueue), c.paused ? 0 : 1);
  EXPECT_EQ(Queue(0)->childCount(), 0) << "the queue is re-read";
  EXPECT_EQ(Q(kQ2).jobs.size(), 1U);
  EXPECT_TRUE(AfterMenu().empty());
  EXPECT_FALSE(main->MenuOpen);
}

INSTANTIATE_TEST_SUITE_P(Queues, DeleteAllJobs,
                         ::testing::Values(DeleteAllCase{"Empty", false, false}, DeleteAllCase{"Paused", true, true},
                                           DeleteAllCase{"NotPaused", true, false}),
                         testing_support::RowName());

struct QueueFailureCase {
  const char* name;
  int command;        // 0 Delete all Jobs, 1 Users Can Submit Jobs, 2 Queue is Paused
  Operation failing;  // Operation::Queue: the control has no queue selected, so its name cannot be read
  const char* caption;
  const char* text;
  bool haltedDuringBox;
  std::size_t jobsLeft;
};

class FailingQueueCommands : public QueueCommandTest, public ::testing::WithParamInterface<QueueFailureCase> {};

TEST_P(FailingQueueCommands, ShowTheirBoxUnderTheirCaptionAndEndTheHaltAfterwards) {
  const QueueFailureCase& c = GetParam();
  // The order follows the numbers of QueueFailureCase::command.
  QAction* items[] = {main->DeleteAllJobsMenu, main->QueueMenu_CanSubmitJobs_Menu, main->QueueMenu_HoldQueue_Menu};
  Run(0, items[c.command], [&] {
    if (c.failing == Operation::Queue) {
      // Clears the control's name after the menu has opened, so that the command itself meets the
      // error when it asks for the name.
      main->NWQ->SetFullName(QString());
    } else {
      net->Fail(c.failing, QStringLiteral("Access denied."));
    }
    AnswerBoxNotingTheHalt();
  });
  EXPECT_EQ(Q(kQ1).jobs.size(), c.jobsLeft);
  const auto after = AfterMenu();
  ASSERT_EQ(after.size(), 1U);
  EXPECT_EQ(after[0].kind, ui::ModalKind::MessageBox);
  EXPECT_EQ(after[0].caption, QString::fromUtf8(c.caption));
  EXPECT_EQ(after[0].text, QString::fromUtf8(c.text));
  EXPECT_EQ(after[0].icon, ui::Icon::Error);
  EXPECT_EQ(haltedDuringBox, c.haltedDuringBox);
  EXPECT_FALSE(main->MenuOpen);
  // The queue starts out accepting and not paused, so a failed switch must leave both values as
  // they were.
  EXPECT_TRUE(Q(kQ1).accepting);
  EXPECT_FALSE(Q(kQ1).paused);
}

// In DeleteAllResuming the removal has already gone through, so no job is left, and the halt is
// over before the box shows; in the other rows it still holds. Delete puts the queue's name after
// a colon, and with no name to read the caption stops there. The two switches use the bare name,
// which then leaves an empty caption.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailingQueueCommands,
    ::testing::Values(QueueFailureCase{"DeleteAllRemoving", 0, Operation::RemoveAllJobs, "Spoolwarden :Q1",
                                       "Could not delete all print jobs because:Access denied.", true, 3},
                      QueueFailureCase{"DeleteAllResuming", 0, Operation::ResumeQueue, "Spoolwarden :Q1",
                                       "Could not delete all print jobs because:Access denied.", false, 0},
                      QueueFailureCase{"DeleteAllNaming", 0, Operation::Queue, "Spoolwarden :",
                                       "Could not delete all print jobs because:No print queue is selected.", true, 3},
                      QueueFailureCase{"CanSubmit", 1, Operation::SetAccepting, "Q1", "Access denied.", true, 3},
                      QueueFailureCase{"CanSubmitNaming", 1, Operation::Queue, "", "No print queue is selected.", true,
                                       3},
                      QueueFailureCase{"Pause", 2, Operation::PauseQueue, "Q1", "Access denied.", true, 3}),
    testing_support::RowName());

TEST_F(QueueCommandTest, AFailedSwitchTurnsTheCanSubmitMarkOverButNotThePausedMark) {
  Run(0, main->QueueMenu_CanSubmitJobs_Menu, [&] { net->Fail(Operation::SetAccepting, QStringLiteral("no")); });
  // The mark was set for an accepting queue and is now cleared although the network refused the
  // change; the pause mark, clear at the start, stays clear.
  EXPECT_FALSE(main->QueueMenu_CanSubmitJobs_Menu->isChecked());
  Run(0, main->QueueMenu_HoldQueue_Menu, [&] { net->Fail(Operation::PauseQueue, QStringLiteral("no")); });
  EXPECT_FALSE(main->QueueMenu_HoldQueue_Menu->isChecked());
  net->ClearFailures();
  bool accepting = false;
  Run(0, nullptr, [&] { accepting = main->QueueMenu_CanSubmitJobs_Menu->isChecked(); });
  EXPECT_TRUE(accepting) << "the next opening shows what the control reports";
}

struct SwitchCase {
  const char* name;
  int command;  // 1 Users Can Submit Jobs, 2 Queue is Paused
  bool before;
};

class QueueSwitches : public QueueCommandTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(QueueSwitches, TurnTheQueueOverAndLeaveTheTreeAlone) {
  const SwitchCase& c = GetParam();
  // A reference into the simulated queue, so it shows the value after the command as well.
  bool& state = c.command == 1 ? Q(kQ1).accepting : Q(kQ1).paused;
  QAction* item = c.command == 1 ? main->QueueMenu_CanSubmitJobs_Menu : main->QueueMenu_HoldQueue_Menu;
  state = c.before;
  const QStringList tree = TreeTexts(*main);
  const auto reads = net->reads.size();
  Run(0, item);
  EXPECT_EQ(state, !c.before);
  EXPECT_EQ(item->isChecked(), !c.before);
  // The switch that was not chosen keeps its starting value: not paused, or accepting.
  EXPECT_EQ(c.command == 1 ? Q(kQ1).paused : Q(kQ1).accepting, c.command == 1 ? false : true);
  EXPECT_EQ(Q(kQ2).accepting && !Q(kQ2).paused, true);
  EXPECT_EQ(TreeTexts(*main), tree);
  EXPECT_EQ(net->reads.size(), reads) << "the queue is not re-read";
  EXPECT_FALSE(main->MenuOpen);
}

INSTANTIATE_TEST_SUITE_P(Switches, QueueSwitches,
                         ::testing::Values(SwitchCase{"CloseForJobs", 1, true}, SwitchCase{"OpenForJobs", 1, false},
                                           SwitchCase{"Pause", 2, false}, SwitchCase{"Resume", 2, true}),
                         testing_support::RowName());

TEST_F(QueueCommandTest, RemoveQueueTakesOnlyTheNodeAway) {
  Run(0, main->DeleteThisQueueMenu);
  EXPECT_EQ(TreeTexts(*main), (QStringList{"Q2", "  ADA.ACME  (Plan)"}));
  EXPECT_EQ(Q(kQ1).jobs.size(), 3U) << "the queue on the server is untouched";
  EXPECT_FALSE(main->MenuOpen);
}

struct MoveCase {
  const char* name;
  int queue;
  bool expanded;
  QStringList tree;
};

class MoveQueueToTop : public QueueCommandTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveQueueToTop, HandsTheRecordToTheNewFirstNodeAndReadsItAfresh) {
  const MoveCase& c = GetParam();
  // Kept to show below that the same object hangs on the first node after the move; the node may
  // be a new one, the record's address must not change.
  TQueueNodeData* record = TMain::QueueData(Queue(c.queue));
  record->Expanded = c.expanded;
  record->UseDefaults = false;
  if (!c.expanded) Queue(c.queue)->setExpanded(false);
  Run(c.queue, main->MoveThisQueueToTheTopMenu);
  EXPECT_EQ(TreeTexts(*main), c.tree);
  EXPECT_EQ(TMain::QueueData(Queue(0)), record) << "the record moves, it is not copied";
  EXPECT_FALSE(record->UseDefaults);
  EXPECT_EQ(record->Expanded, c.expanded);
  EXPECT_EQ(Queue(0)->isExpanded(), c.expanded);
  EXPECT_EQ(Queue(0)->ImageIndex(), 0);
  // A node left behind at the old place would make this 3.
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 2);
  EXPECT_FALSE(main->MenuOpen);
}

// A collapsed queue shows its number of jobs behind the name, as in Q2 (1), and TreeTexts lists
// its jobs all the same. AlreadyFirst checks that moving the first queue keeps the order of the
// two.
INSTANTIATE_TEST_SUITE_P(
    Queues, MoveQueueToTop,
    ::testing::Values(MoveCase{"Expanded",
                               1,
                               true,
                               {"Q2", "  ADA.ACME  (Plan)", "Q1", "  JSMITH.SALES.ACME  (Report)",
                                "  LCHEN.SALES.ACME  (Letter)", "  MBROWN.SALES.ACME  (Invoice)"}},
                      MoveCase{"Collapsed",
                               1,
                               false,
                               {"Q2 (1)", "  ADA.ACME  (Plan)", "Q1", "  JSMITH.SALES.ACME  (Report)",
                                "  LCHEN.SALES.ACME  (Letter)", "  MBROWN.SALES.ACME  (Invoice)"}},
                      MoveCase{"AlreadyFirst",
                               0,
                               false,
                               {"Q1 (3)", "  JSMITH.SALES.ACME  (Report)", "  LCHEN.SALES.ACME  (Letter)",
                                "  MBROWN.SALES.ACME  (Invoice)", "Q2", "  ADA.ACME  (Plan)"}}),
    testing_support::RowName());

TEST_F(QueueCommandTest, ClearingShowJobsCollapsesTheQueueAndReadsItTwice) {
  const auto reads = net->reads.size();
  Run(0, main->QueueMenu_ShowExpanded);
  EXPECT_FALSE(TMain::QueueData(Queue(0))->Expanded);
  EXPECT_FALSE(Queue(0)->isExpanded());
  EXPECT_EQ(Queue(0)->text(0), "Q1 (3)");
  EXPECT_EQ(net->reads.size(), reads + 2);
  EXPECT_FALSE(main->QueueMenu_ShowExpanded->isChecked());
  EXPECT_FALSE(main->MenuOpen);

  // Choosing the item again turns it back: the count behind the name goes and the node opens.
  Run(0, main->QueueMenu_ShowExpanded);
  EXPECT_TRUE(TMain::QueueData(Queue(0))->Expanded);
  EXPECT_TRUE(Queue(0)->isExpanded());
  EXPECT_EQ(Queue(0)->text(0), "Q1");
}

TEST_F(QueueCommandTest, ClearingShowJobsOfAQueueThatCannotBeReadTakesItOutOnce) {
  // Clearing the mark reads a queue twice, as the test above counts; here the failure takes the
  // node out, and it must be reported just once.
  net->Fail(Operation::Jobs, QStringLiteral("gone"), kQ1);
  Run(0, main->QueueMenu_ShowExpanded);
  EXPECT_EQ(TreeTexts(*main), (QStringList{"Q2", "  ADA.ACME  (Plan)"}));
  EXPECT_EQ(AfterMenu().size(), 1U) << "one read error box";
}

// The halt warning's pass runs while a menu is open and points the control at every queue in
// turn. The warning closes the menu, so that no command chosen afterwards can act on the queue
// the control was left at.
TEST_F(QueueCommandTest, TheHaltWarningClosesAnOpenMenu) {
  // Starts the halt count high, so the warning comes soon after the timer starts.
  main->Schedule->HaltedTicks = 11;
  bool stillOpenLater = false;
  // This answers the menu itself: it chooses nothing at first and only starts the timer, leaving
  // the menu open for the warning.
  answers.Then([&](const ui::ModalWindow& window) {
    auto* menu = qobject_cast<QMenu*>(window.widget);
    main->Timer1->SetInterval(20);
    // Should the menu survive the warning, a command is chosen in it.
    QTimer::singleShot(1500, menu, [&stillOpenLater, menu, this] {
      // Meant for a menu still open 1500 ms on, which leaves many 20 ms ticks for the warning to
      // come first. The item pauses a queue, so a choice made here would also show in the checks
      // of paused below.
      stillOpenLater = true;
      ui::ChooseMenuItem(*menu, main->QueueMenu_HoldQueue_Menu);
    });
  });
  ClickTree(*main, Qt::RightButton, PointOn(*main, Queue(0), ui::Hit::OnLabel));
  // The menu and the warning, and nothing after them.
  ASSERT_EQ(answers.Seen().size(), 2U);
  EXPECT_EQ(answers.Seen()[1].caption, "Spoolwarden: Warning");
  EXPECT_FALSE(stillOpenLater);
  EXPECT_FALSE(main->QueueMenu->isVisible());
  EXPECT_FALSE(main->MenuOpen);
  EXPECT_FALSE(Q(kQ1).paused);
  EXPECT_FALSE(Q(kQ2).paused);
}

}  // namespace
