// The job menu's commands and dropping a job, chosen in the main window while it watches queues
// of a private cupsd; the server's own job list is read after each.

#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/named_cases.h"

#include <cups/cups.h>

#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// A command of the job menu: its item in the main window.
struct Command {
  const char* name;
  // A pointer to member, because these constants exist before a test has a window; Run applies it
  // to the window of the current test with `.*`.
  QAction* TMain::*item;
};

const Command kDelete{"Delete", &TMain::JobMenuDelete};
const Command kInfo{"Info", &TMain::JobMenuInfo};
const Command kRelease{"Release", &TMain::JobMenuRelease};
const Command kHold{"Hold", &TMain::JobMenuHold};

// Shared by the plain and the parameterised tests below. Jobs are named by their index in P1, the
// first queue of the tree, which serves both for the node and for the id in `p1`.
class IppJobCommands : public IppWindowFixture {
 protected:
  // `inside` is handed on to ChooseFromMenu; the tests below use it to change the server while the
  // menu is open, after the job was picked but before the command acts on it.
  void Run(const Command& command, int job, const std::function<void()>& inside = {}) {
    ChooseFromMenu(*main, answers, Job(0, job), (*main).*command.item, inside);
  }
  // Releases P1's job on the server and shows it in the tree, as a pending job.
  void MakePending(int job) {
    // The change goes to the server directly, not through the program, so the tree has to be
    // brought up to date afterwards or a following command would start from a node still shown as
    // held.
    server.Run("lp", {"-i", p1[job], "-H", "resume"});
    CatchUpWithServers();
    main->UpdateQ();
    ASSERT_EQ(State(p1[job]), IPP_JSTATE_PENDING);
  }
};

TEST_F(IppJobCommands, TheTreeShowsEachJobsOwnerTitleAndState) {
  MakePending(1);
  const QString user = QString::fromUtf8(cupsUser());
  EXPECT_EQ(TreeTexts(*main), (QStringList{"P1", "  " + user + "  (Report)", "  " + user + "  (Letter)",
                                           "  " + user + "  (Invoice)", "P2", "  " + user + "  (Plan)"}));
  EXPECT_EQ(ShownIds(Queue(0)), p1);
  EXPECT_EQ(Job(0, 0)->ImageIndex(), 3) << "held";
  EXPECT_EQ(Job(0, 1)->ImageIndex(), 2) << "pending";
}

TEST_F(IppJobCommands, DeleteCancelsTheJobOnTheServerAndShowsTheQueueWithoutIt) {
  // The middle job is the one taken, so a wrong neighbour or a changed order would show in the ids
  // that remain; as a pending job it also differs from the held ones around it.
  MakePending(1);
  Run(kDelete, 1);
  EXPECT_EQ(ServerIds("P1"), (QStringList{p1[0], p1[2]}));
  EXPECT_EQ(ShownIds(Queue(0)), (QStringList{p1[0], p1[2]}));
  EXPECT_EQ(ServerIds("P2"), QStringList{p2});
  EXPECT_TRUE(AfterMenu().empty());
  EXPECT_FALSE(main->MenuOpen);
}

struct SwitchCase {
  const char* name;
  Command command;
  bool pendingBefore;  // the job was released before the command; else it is held
  int stateAfter;      // on the server
  int pictureAfter;    // of the job's node after the re-read
  // Must not be null: the test reads its first character to tell whether a notice is expected.
  const char* notice;  // shown when the server would not change the job; empty for none
};

class IppJobSwitches : public IppJobCommands, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(IppJobSwitches, ChangeTheJobOnTheServerOrShowTheNotice) {
  const SwitchCase& c = GetParam();
  if (c.pendingBefore) MakePending(0);
  Run(c.command, 0);
  EXPECT_EQ(State(p1[0]), c.stateAfter);
  EXPECT_EQ(State(p1[1]), IPP_JSTATE_HELD) << "the other jobs stay as they were";
  EXPECT_EQ(Job(0, 0)->ImageIndex(), c.pictureAfter) << "the queue is re-read after the command";
  const auto after = AfterMenu();
  // With a notice exactly one dialog must follow the menu, and the text may stand in any of its
  // labels, so they are joined before the search.
  if (*c.notice) {
    ASSERT_EQ(after.size(), 1U);
    EXPECT_EQ(after[0].kind, ui::ModalKind::Dialog);
    EXPECT_EQ(after[0].caption, "Spoolwarden");
    QStringList shown;
    for (const QLabel* label : after[0].widget->findChildren<QLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.join('\n').contains(QString::fromUtf8(c.notice))) << shown.join('\n').toStdString();
  } else {
    // The streamed text is evaluated only when the check fails, so `after[0]` is read only if
    // there is an entry.
    EXPECT_TRUE(after.empty()) << after[0].text.toStdString();
  }
  EXPECT_EQ(main->StatusBar->currentMessage(), "") << "no failure";
  EXPECT_FALSE(main->MenuOpen);
}

// ReleaseHeld and HoldPending change the state: the first goes from held to pending and ends with
// picture 2, the second is made pending first and ends with picture 3. The other two ask for the
// state the job already has; releasing a pending job must bring the notice, while holding a held
// one passes silently.
INSTANTIATE_TEST_SUITE_P(HoldAndRelease, IppJobSwitches,
                         ::testing::Values(SwitchCase{"ReleaseHeld", kRelease, false, IPP_JSTATE_PENDING, 2, ""},
                                           SwitchCase{"ReleasePending", kRelease, true, IPP_JSTATE_PENDING, 2,
                                                      "Could not Resume Job"},
                                           SwitchCase{"HoldPending", kHold, true, IPP_JSTATE_HELD, 3, ""},
                                           SwitchCase{"HoldHeld", kHold, false, IPP_JSTATE_HELD, 3, ""}),
                         testing_support::RowName());

TEST_F(IppJobCommands, InfoShowsWhatTheServerKnowsOfTheJob) {
  const QStringList lines = InfoLines(*main, answers, Job(0, 2));
  ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], "Owner:\t\t" + QString::fromUtf8(cupsUser()));
  EXPECT_EQ(lines[1], "Description:\t" + ActiveJobs(server, "P1")[2].title);
  EXPECT_EQ(lines[2], "Banner:\t\tnone");
  EXPECT_EQ(lines[3], "Size:\t\t1024");
  // The label with its two tabs takes 8 characters, so a length above 12 asks for at least five
  // characters of value. The value itself is not compared.
  EXPECT_TRUE(lines[4].startsWith("Entry:\t\t") && lines[4].size() > 12) << lines[4].toStdString();
  EXPECT_EQ(lines[5], "Flags:\t\tUser Hold");
  EXPECT_EQ(ServerIds("P1"), p1) << "reading changes nothing";
  EXPECT_FALSE(main->MenuOpen);
}

class IppEveryJobCommand : public IppJobCommands, public ::testing::WithParamInterface<Command> {};

TEST_P(IppEveryJobCommand, AJobCancelledSinceTheMenuOpenedIsOnlyReportedAndReRead) {
  // The tree still holds the node of the cancelled job when the command runs, so the command meets
  // an id that is no longer active.
  Run(GetParam(), 0, [&] { server.Run("cancel", {"P1-" + p1[0]}); });
  EXPECT_EQ(main->StatusBar->currentMessage(), "Job " + p1[0] + " not available. Try again !");
  EXPECT_TRUE(AfterMenu().empty());
  EXPECT_EQ(ShownIds(Queue(0)), (QStringList{p1[1], p1[2]}));
  // The command must not fall on one of the neighbours instead.
  for (const QString& id : {p1[1], p1[2]}) EXPECT_EQ(State(id), IPP_JSTATE_HELD);
  EXPECT_FALSE(main->MenuOpen);
}

TEST_P(IppEveryJobCommand, AServerStoppedWhileTheMenuIsOpenReachesTheGeneralReportWithItsMessage) {
  Run(GetParam(), 0, [&] { server.Stop(); });
  const auto after = AfterMenu();
  ASSERT_EQ(after.size(), 1U);
  EXPECT_EQ(after[0].caption, "Spoolwarden");
  EXPECT_TRUE(after[0].text.startsWith("The print server " + server.Tree() + " ")) << after[0].text.toStdString();
  EXPECT_TRUE(main->MenuOpen) << "the halt stays, as for every failing look-up";
  // With the server gone nothing new can be read, so the tree keeps the three jobs it showed
  // before.
  EXPECT_EQ(ShownIds(Queue(0)), p1);
}

INSTANTIATE_TEST_SUITE_P(Commands, IppEveryJobCommand, ::testing::Values(kDelete, kInfo, kRelease, kHold),
                         testing_support::RowName());

struct DropCase {
  const char* name;
  int dragged;
  int onto;
  // For example {1, 2, 0} means the job submitted first now stands last.
  std::vector<int> order;  // P1's jobs afterwards, by submission index
  int changed;             // jobs whose priority the move changes
  int priority = 0;        // every job's priority before the drop; 0 leaves the server's default
};

// Holds the drag and drop steps apart from the parameterised cases, so that a plain test can use
// them with its own `before`.
class IppDropTest : public IppWindowFixture {
 protected:
  // Drags the job onto the other one: the drag selects it, the drop lands on the target's label.
  void Drop(int dragged, int onto) {
    main->TreeView1->SetSelected(Job(0, dragged));
    // The point is taken before `before` runs, so the drop lands where the target stood during the
    // drag even if the server's queue has changed since.
    const QPoint at = PointOn(*main, Job(0, onto), ui::Hit::OnLabel);
    EXPECT_TRUE(main->TreeView1DragOver(at));
    // Empty unless a test sets it, and calling an empty std::function would throw.
    if (before) before();
    main->TreeView1DragDrop(at);
  }
  std::function<void()> before;  // runs between the drag and the drop
};

class IppDrops : public IppDropTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(IppDrops, MoveTheJobToTheTargetsPlaceOnTheServer) {
  const DropCase& c = GetParam();
  // Giving all three jobs the same priority at an end of the range leaves no room on one side; the
  // tree must know these values before the drag.
  if (c.priority) {
    for (const QString& id : p1) server.Run("lp", {"-i", id, "-q", QString::number(c.priority)});
    CatchUpWithServers();
    main->UpdateQ();
  }
  // Keyed by job id, since the drop changes the positions and a comparison by place would match
  // different jobs.
  std::map<int, int> priorities;
  for (const ServerJob& job : ActiveJobs(server, "P1")) priorities[job.id] = job.priority;
  Drop(c.dragged, c.onto);
  EXPECT_TRUE(answers.Seen().empty()) << answers.Seen()[0].text.toStdString();
  QStringList expected;
  for (int index : c.order) expected << p1[index];
  EXPECT_EQ(ServerIds("P1"), expected);
  EXPECT_EQ(ShownIds(Queue(0)), expected) << "the tree shows the server's new order at once";
  for (const QString& id : p1) EXPECT_EQ(State(id), IPP_JSTATE_HELD);
  int changed = 0;
  // Each comparison adds 1 for a job whose priority differs from the one noted before the drop.
  for (const ServerJob& job : ActiveJobs(server, "P1")) changed += job.priority != priorities[job.id];
  EXPECT_EQ(changed, c.changed) << "only the priorities the new order needs change";
}

// Moving the first job last normally takes one change: its own priority goes below the others. At
// priority 1 it can't go lower, so the two others must rise above it, which makes two changes. At
// 100 the last job can't rise, so the two others must go down.
INSTANTIATE_TEST_SUITE_P(Moves, IppDrops,
                         ::testing::Values(DropCase{"FirstOntoLast", 0, 2, {1, 2, 0}, 1},
                                           DropCase{"LastOntoFirst", 2, 0, {2, 0, 1}, 1},
                                           DropCase{"MiddleOntoFirst", 1, 0, {1, 0, 2}, 1},
                                           DropCase{"OntoItself", 1, 1, {0, 1, 2}, 0},
                                           // No priority is left below or above: the others move.
                                           DropCase{"FirstOntoLastAtTheLowestPriority", 0, 2, {1, 2, 0}, 2, 1},
                                           DropCase{"LastOntoFirstAtTheHighestPriority", 2, 0, {2, 0, 1}, 2, 100}),
                         testing_support::RowName());

TEST_F(IppDropTest, AJobCancelledBeforeTheDropIsReportedByTheMoveBox) {
  // Here the dragged job itself disappears, after the drag was accepted and before the drop asks
  // for the move.
  before = [&] { server.Run("cancel", {"P1-" + p1[0]}); };
  Drop(0, 1);
  // No menu was opened, so the whole list of seen boxes counts, without leaving out a menu entry
  // as the command tests do.
  ASSERT_EQ(answers.Seen().size(), 1U);
  const QString text = answers.Seen()[0].text;
  EXPECT_TRUE(text.startsWith("Could not move job because\n")) << text.toStdString();
  EXPECT_EQ(ServerIds("P1"), (QStringList{p1[1], p1[2]}));
  EXPECT_EQ(ShownIds(Queue(0)), (QStringList{p1[1], p1[2]})) << "the queue is re-read";
}

}  // namespace
