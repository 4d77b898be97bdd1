// The queue tree: queue nodes with their jobs, read in place by position, and what a failing read
// leaves behind.

#include "text/nds_utils.h"
#include "tests/support/named_cases.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/window_test.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace testing_support;
using simnet::Operation;
using testing_support::PrintTo;

// Drives the main window's queue tree against a simulated network and checks what each read leaves
// in the nodes and in the records behind them. A typical test sets up the simulated queues, opens
// the window with Start, changes the simulated jobs and runs UpdateQ. What the first read must see
// has to stand before Start, and a later change shows only after another UpdateQ. Boxes that open
// on the way are collected by answers, so a handler has to be queued before the call that opens
// its box. The last tests look at the painted colour as well as the stored one.
const QString kUser = QStringLiteral("NDS:\\\\T\\ACME\\SALES\\");

class QueueListTest : public FixtureWindowTest {};

TEST_F(QueueListTest, QueuesNamedOnTheCommandLineAppearInOrderWithTheirJobs) {
  // One queue is named in dotted form and one by its full path. The typed leading dot survives in
  // DottedName, while the path gives "Q2.ACME" without one.
  Start({QStringLiteral(".Q1.SALES.ACME"), kQ2});
  // The two leading spaces of a job line are added by TreeTexts to show its depth; the node's own
  // text starts with the owner.
  EXPECT_EQ(TreeTexts(*main), (QStringList{"Q1", "  JSMITH.SALES.ACME  (Report)", "  LCHEN.SALES.ACME  (Letter)",
                                           "  MBROWN.SALES.ACME  (Invoice)", "Q2"}));
  EXPECT_TRUE(answers.Seen().empty());
  const TQueueNodeData* q1 = TMain::QueueData(Queue(0));
  EXPECT_EQ(q1->DottedName, ".Q1.SALES.ACME");
  EXPECT_EQ(q1->FullName, kQ1);
  EXPECT_EQ(q1->DisplayName, "Q1");
  EXPECT_TRUE(q1->Expanded && q1->UseDefaults && !q1->Busy);
  EXPECT_TRUE(Queue(0)->isExpanded());
  EXPECT_EQ(TMain::QueueData(Queue(1))->DottedName, "Q2.ACME");
  EXPECT_EQ(Queue(0)->ImageIndex(), 0);
  EXPECT_EQ(TMain::JobData(Queue(0)->Child(2))->JobID, "103");
}

TEST_F(QueueListTest, TheControlKeepsItsOwnSpellingOfTheFullName) {
  // Both names are typed in lower case. FullName takes the network's spelling, but DottedName
  // keeps the typed case: the path loses its tree part "t" and is turned round, so t, acme, q2
  // becomes "q2.acme".
  Start({QStringLiteral("q1.sales.acme"), QStringLiteral("nds:\\\\t\\acme\\q2")});
  // The checks below reach into the second queue, so the test has to stop here if it was not
  // added.
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 2);
  EXPECT_EQ(TMain::QueueData(Queue(0))->FullName, kQ1);
  EXPECT_EQ(TMain::QueueData(Queue(0))->DottedName, "q1.sales.acme");
  EXPECT_EQ(TMain::QueueData(Queue(1))->FullName, kQ2);
  EXPECT_EQ(TMain::QueueData(Queue(1))->DottedName, "q2.acme");
}

struct PictureCase {
  const char* status;
  int picture;
};
// Names the case by its status in a failure message. GoogleTest finds this overload through the
// argument's type, so it must stay in the namespace of PictureCase.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << '"' << c.status << '"'; }

class JobPictures : public QueueListTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(JobPictures, FollowTheStatusWithPrintBeforeReadyBeforeHold) {
  Q1().jobs = {MakeJob("1", kUser + "A", "x", QString::fromUtf8(GetParam().status))};
  Start({kQ1});
  EXPECT_EQ(Queue(0)->Child(0)->ImageIndex(), GetParam().picture);
}

// Mixed statuses pin the order of the checks: "Print on Hold" gives 1 and "Ready to Hold" gives 2,
// although both contain "Hold". Lower-case "ready" gives 4 like an unknown status, so the match
// minds case.
INSTANTIATE_TEST_SUITE_P(
    Statuses, JobPictures,
    ::testing::Values(PictureCase{"Printing", 1}, PictureCase{"Ready", 2}, PictureCase{"User Hold", 3},
                      PictureCase{"Operator Hold", 3}, PictureCase{"Waiting", 4}, PictureCase{"Print on Hold", 1},
                      PictureCase{"Ready to Hold", 2}, PictureCase{"ready", 4}, PictureCase{"", 4}),
    [](const auto& param) {
      // GoogleTest accepts no spaces and no empty string in a test name, hence the underscores and
      // "Empty". "Ready" and "ready" remain two distinct names because they differ in case.
      const std::string status = QString::fromUtf8(param.param.status).replace(' ', '_').toStdString();
      return status.empty() ? std::string("Empty") : status;
    });

TEST_F(QueueListTest, JobTextsKeepEmptyOwnersAndLongIdentifiersAreCut) {
  // An identifier of 40 digits is stored as its first 30. With no owner, the text still keeps the
  // two spaces that would follow one.
  Q1().jobs = {MakeJob(QString(40, QLatin1Char('9')), QString(), "Untitled")};
  Start({kQ1});
  EXPECT_EQ(Queue(0)->Child(0)->text(0), "  (Untitled)");
  EXPECT_EQ(TMain::JobData(Queue(0)->Child(0))->JobID, QString(30, QLatin1Char('9')));
}

TEST_F(QueueListTest, ACollapsedQueueShowsItsJobCount) {
  Start({kQ1, kQ2});
  // Only the record is changed here, not the tree node, so the two disagree until a read. The read
  // takes the job count in the text from the record: "Q1 (3)" for three jobs, and plain "Q2" for
  // none.
  TMain::QueueData(Queue(0))->Expanded = false;
  TMain::QueueData(Queue(1))->Expanded = false;
  main->UpdateQ();
  EXPECT_EQ(Queue(0)->text(0), "Q1 (3)");
  EXPECT_EQ(Queue(1)->text(0), "Q2");
  EXPECT_TRUE(Queue(0)->isExpanded()) << "a read never collapses a queue";
  Q1().jobs.clear();
  main->UpdateQ();
  EXPECT_EQ(Queue(0)->text(0), "Q1");
  EXPECT_FALSE(Queue(0)->isExpanded());
  EXPECT_FALSE(TMain::QueueData(Queue(0))->Expanded);
}

TEST_F(QueueListTest, AnEmptiedQueueStaysMarkedToShowItsJobs) {
  Start({kQ1});
  Q1().jobs.clear();
  main->UpdateQ();
  EXPECT_FALSE(Queue(0)->isExpanded());
  // The record keeps the wish to show jobs while the node has none to show. That is what lets the
  // node open again below when job 7 arrives, without the user doing anything.
  EXPECT_TRUE(TMain::QueueData(Queue(0))->Expanded);
  Q1().jobs = {MakeJob("7", kUser + "A", "back")};
  main->UpdateQ();
  EXPECT_TRUE(Queue(0)->isExpanded());
}

TEST_F(QueueListTest, FewerJobsRewriteTheFirstNodesAndDeleteTheRest) {
  Start({kQ1});
  // The node pointers are kept to prove reuse: the same two objects must afterwards carry other
  // jobs.
  TTreeNode* first = Queue(0)->Child(0);
  TTreeNode* second = Queue(0)->Child(1);
  main->TreeView1->SetSelected(second);
  Q1().jobs.erase(Q1().jobs.begin());  // 101 leaves: 102 and 103 move up
  // Counted after Start, so that only nodes created by the next read would make a difference.
  // Deleting and rebuilding the list would show up here even if the texts came out right.
  const auto created = TTreeNode::CreatedCount();
  main->UpdateQ();
  ASSERT_EQ(Queue(0)->childCount(), 2);
  EXPECT_EQ(Queue(0)->Child(0), first);
  EXPECT_EQ(Queue(0)->Child(1), second);
  EXPECT_EQ(TTreeNode::CreatedCount(), created);
  EXPECT_EQ(first->text(0), "LCHEN.SALES.ACME  (Letter)");
  // Text, record and picture must move together. The first node showed job 101 and now stands for
  // 102 in all three.
  EXPECT_EQ(TMain::JobData(first)->JobID, "102");
  EXPECT_EQ(first->ImageIndex(), 1);
  EXPECT_EQ(TMain::JobData(second)->JobID, "103");
  // The selected node showed job 102 before the read and shows 103 after it, since selection
  // belongs to the node and not to the job.
  EXPECT_EQ(main->TreeView1->Selected(), second) << "the selection stays on its position";
}

TEST_F(QueueListTest, APassWhereAJobOfEachOfManyQueuesEndsLeavesEachQueueAsItWas) {
  QStringList paths;
  for (int q = 0; q < 8; ++q) {
    paths << QStringLiteral("NDS:\\\\T\\ACME\\M%1").arg(q);
    simnet::SimQueue& queue = net->AddQueue(paths.last());
    // Identifiers are unique across the queues: queue 0 has 0 to 2, queue 7 has 70 to 72.
    for (int j = 0; j < 3; ++j) queue.jobs.push_back(MakeJob(QString::number(q * 10 + j), kUser + "U", "Doc"));
  }
  // Queue 2 starts with one job, so taking one from each queue empties this one while the others
  // go from three to two.
  net->FindQueue(paths[2])->jobs.resize(1);
  Start(paths);
  ShowMainWindow(*main);
  // The second of three nodes is chosen because it survives the loss of the last job, so the
  // selection must survive too.
  TTreeNode* selected = Queue(6)->Child(1);
  main->TreeView1->SetSelected(selected);
  for (const QString& path : paths) net->FindQueue(path)->jobs.pop_back();
  main->UpdateQ();
  for (int q = 0; q < 8; ++q) {
    EXPECT_EQ(Queue(q)->childCount(), q == 2 ? 0 : 2) << q;
    EXPECT_EQ(Queue(q)->isExpanded(), q != 2) << q;
    // This holds for queue 2 as well: its node is closed for want of jobs, but its record still
    // asks for them to be shown.
    EXPECT_TRUE(TMain::QueueData(Queue(q))->Expanded) << q;
  }
  EXPECT_EQ(main->TreeView1->Selected(), selected);
  // The rows stand where the user sees them.
  TTreeNode* last = Queue(7)->Child(1);
  ClickTree(*main, Qt::LeftButton, PointOn(*main, last, ui::Hit::OnLabel));
  EXPECT_EQ(main->TreeView1->Selected(), last);
  // The emptied queue shows its jobs again when one arrives.
  net->FindQueue(paths[2])->jobs.push_back(MakeJob("99", kUser + "U", "Doc"));
  main->UpdateQ();
  EXPECT_TRUE(Queue(2)->isExpanded());
}

// Reads that change a queue's jobs in different ways, shown by position: the nodes that stand
// keep their places (and the selection its node), each shows the job now at its place, and its
// record names that job.
struct ReadCase {
  const char* name;
  std::vector<QStringList> reads;  // the jobs' identifiers, read one after the other
};

class JobsByPosition : public FixtureWindowTest, public ::testing::WithParamInterface<ReadCase> {
 protected:
  // Owner and title are both built from the identifier, so a node that mixes two jobs gives itself
  // away. Identifier "3" must read "U3.SALES.ACME  (Doc 3)".
  static std::vector<network::Job> Jobs(const QStringList& ids) {
    std::vector<network::Job> jobs;
    for (const QString& id : ids) jobs.push_back(MakeJob(id, kUser + "U" + id, "Doc " + id));
    return jobs;
  }
};

TEST_P(JobsByPosition, EachNodeShowsTheJobAtItsPlace) {
  Q1().jobs = Jobs({"1", "2", "3", "4", "5", "6"});
  Start({kQ1});
  std::vector<TTreeNode*> nodes;
  for (int row = 0; row < Queue(0)->childCount(); ++row) nodes.push_back(Queue(0)->Child(row));
  main->TreeView1->SetSelected(nodes[2]);
  std::size_t standing = nodes.size();  // the first nodes, never deleted by a read so far
  for (const QStringList& ids : GetParam().reads) {
    Q1().jobs = Jobs(ids);
    main->UpdateQ();
    // Stops the test on a wrong count, because the loop below asks for a node at each place.
    ASSERT_EQ(Queue(0)->childCount(), ids.size());
    // Only ever shrinks. In the case where job 3 leaves and comes back, the counts are 6, 5, 6 but
    // this stays at 5: the sixth node was deleted, and the one now in its place is new.
    standing = std::min(standing, static_cast<std::size_t>(ids.size()));
    for (int row = 0; row < ids.size(); ++row) {
      TTreeNode* node = Queue(0)->Child(row);
      EXPECT_EQ(node->text(0), "U" + ids[row] + ".SALES.ACME  (Doc " + ids[row] + ")") << "row " << row;
      EXPECT_EQ(TMain::JobData(node)->JobID, ids[row]) << "row " << row;
      // Pointers past this limit belong to deleted nodes, so they are not compared; a new node
      // could even have the same address.
      if (static_cast<std::size_t>(row) < standing) {
        EXPECT_EQ(node, nodes[row]) << "row " << row;
      }
    }
    // The selected node is the third, so it still exists only while at least three nodes have
    // stood through all reads. Otherwise nodes[2] must not be used.
    if (standing > 2) {
      EXPECT_EQ(main->TreeView1->Selected(), nodes[2]);
      EXPECT_TRUE(nodes[2]->isSelected());
    }
  }
}

// The outer braces hold the list of reads and the inner ones the identifiers of one read. In
// "AllEndAndTwoArrive" the first read is empty, so no original node stands and only the new texts
// and records are checked.
INSTANTIATE_TEST_SUITE_P(Reads, JobsByPosition,
                         ::testing::Values(ReadCase{"TwoEndAtTheFront", {{"3", "4", "5", "6"}}},
                                           ReadCase{"OneEndsInTheMiddle", {{"1", "2", "4", "5", "6"}}},
                                           ReadCase{"OneLeavesAndComesBackAtTheEnd",
                                                    {{"1", "2", "4", "5", "6"}, {"1", "2", "4", "5", "6", "3"}}},
                                           ReadCase{"AllEndAndTwoArrive", {{}, {"7", "8"}}},
                                           ReadCase{"ThreeArrive", {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}}},
                                           ReadCase{"ReadAgainUnchanged",
                                                    {{"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4", "5", "6"}}}),
                         RowName());

TEST_F(QueueListTest, MoreJobsAppendNodesAndTheLastAppendedShowsTheDropMark) {
  Q1().jobs.resize(2);
  Start({kQ1});
  TTreeNode* first = Queue(0)->Child(0);
  TTreeNode* second = Queue(0)->Child(1);
  // Start itself appended both nodes, so the mark is already on the second before any later read.
  EXPECT_EQ(main->TreeView1->DropTarget(), second);
  Q1().jobs.push_back(MakeJob("104", kUser + "NEW", "Added"));
  Q1().jobs.push_back(MakeJob("105", kUser + "NEW", "Added too"));
  main->UpdateQ();
  ASSERT_EQ(Queue(0)->childCount(), 4);
  EXPECT_EQ(Queue(0)->Child(0), first);
  EXPECT_EQ(Queue(0)->Child(1), second);
  EXPECT_EQ(main->TreeView1->DropTarget(), Queue(0)->Child(3));
  main->UpdateQ();
  EXPECT_EQ(main->TreeView1->DropTarget(), Queue(0)->Child(3)) << "an unchanged read moves nothing";
}

TEST_F(QueueListTest, AFailingReadRemovesTheQueueWithOneOwnerlessBoxAndThePassGoesOn) {
  // The failing queue stands between two entries for Q1. Cutting Q1 to one job shows that both
  // were read in this pass, the one after the failure included.
  Start({kQ1, QStringLiteral(".Q2.ACME"), kQ1});
  net->Fail(Operation::Jobs, QStringLiteral("The file server is down."), kQ2);
  Q1().jobs.resize(1);
  main->UpdateQ();
  ASSERT_EQ(answers.Seen().size(), 1u);
  const ui::ModalWindow& box = answers.Seen()[0];
  EXPECT_EQ(box.kind, ui::ModalKind::OwnerlessBox);
  // The caption uses the name as it was typed, leading dot included.
  EXPECT_EQ(box.caption, ".Q2.ACME");
  EXPECT_EQ(box.text, "Could not read Queue because:\rThe file server is down.");
  EXPECT_EQ(box.icon, ui::Icon::Error);
  EXPECT_EQ(TreeTexts(*main),
            (QStringList{"Q1", "  JSMITH.SALES.ACME  (Report)", "Q1", "  JSMITH.SALES.ACME  (Report)"}));
  // The time of the update is written even though one of the reads failed.
  EXPECT_TRUE(main->InfoLabel->text().startsWith("Last updated: "));
}

TEST_F(QueueListTest, AQueueThatCannotBeSelectedIsNotAdded) {
  // Here the failure comes while the queue is being added, not in a later pass. The caption shows
  // the typed name and the message the full path, and Q2 is still added after it.
  Start({QStringLiteral(".NOPE.ACME"), kQ2});
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].kind, ui::ModalKind::OwnerlessBox);
  EXPECT_EQ(answers.Seen()[0].caption, ".NOPE.ACME");
  EXPECT_EQ(answers.Seen()[0].text,
            "Could not read Queue because:\rThe print queue NDS:\\\\T\\ACME\\NOPE does not exist.");
  EXPECT_EQ(TreeTexts(*main), QStringList{"Q2"});
}

TEST_F(QueueListTest, AnEmptyNameReachesTheControlAsTheEmptyFullName) {
  Start({QString()});
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].text, "Could not read Queue because:\rNo print queue is selected.");
  EXPECT_EQ(answers.Seen()[0].caption, "");
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 0);
}

TEST_F(QueueListTest, WithAMenuOpenThePassChangesNothing) {
  Start({kQ1});
  main->InfoLabel->setText(QStringLiteral("before"));
  Q1().jobs.clear();
  // Start has already made calls, so the counts are noted here and compared after the pass.
  const int reads = net->Calls(Operation::Jobs);
  const int selections = net->Calls(Operation::Queue);
  main->MenuOpen = true;
  main->UpdateQ();
  EXPECT_EQ(Queue(0)->childCount(), 3);
  EXPECT_EQ(main->InfoLabel->text(), "before");
  EXPECT_TRUE(main->UpdateButton->isEnabled());
  // Null means there is no next queue to go on with. A busy queue differs: it is skipped, and the
  // one after it is returned.
  EXPECT_EQ(main->RefreshQueue(Queue(0)), nullptr);
  EXPECT_EQ(net->Calls(Operation::Jobs), reads);
  EXPECT_EQ(net->Calls(Operation::Queue), selections) << "the control is not touched";
}

TEST_F(QueueListTest, ABusyQueueIsNotReadAgain) {
  Start({kQ1, kQ2});
  TMain::QueueData(Queue(0))->Busy = true;
  const int reads = net->Calls(Operation::Jobs);
  // Calls RefreshQueue directly to see its result: the busy queue yields its successor, with no
  // jobs read for it.
  EXPECT_EQ(main->RefreshQueue(Queue(0)), Queue(1));
  EXPECT_EQ(net->Calls(Operation::Jobs), reads);
  TMain::QueueData(Queue(0))->Busy = false;
}

// While the box of a failed read is open the main window stays usable, and other code may remove
// queues. The pass that showed the box must go on with a queue that still stands.
TEST_F(QueueListTest, APassGoesOnWithAStandingQueueWhenTheNextWasRemovedDuringItsBox) {
  Start({kQ2, kQ1, kQ1, kQ2});
  net->Fail(Operation::Jobs, QStringLiteral("gone"), kQ2);
  Q1().jobs.resize(1);
  // Queued before UpdateQ, because the box opens inside that call and this handler runs while the
  // pass is still under way.
  answers.Then([this](const ui::ModalWindow& box) {
    // The first queue failed; remove the next one (the first Q1) while its box is open.
    net->ClearFailures();
    // The jobs change while the box is open, so finding LATE in the tree proves that the remaining
    // Q1 was read after the box and not before.
    Q1().jobs.resize(0);
    Q1().jobs.push_back(MakeJob("9", kUser + "LATE", "after"));
    // The failed queue has already left the tree, so position 0 is the first Q1. Four queues less
    // the failed and the removed one leave Q1 and Q2.
    main->RemoveQueue(main->TreeView1->TopNode(0));
    ui::PressBoxButton(box.widget, ui::Answer::Ok);
  });
  main->UpdateQ();
  EXPECT_EQ(TreeTexts(*main), (QStringList{"Q1", "  LATE.SALES.ACME  (after)", "Q2"}));
}

TEST_F(QueueListTest, APassEndsCleanlyWhenEveryLaterQueueWasRemovedDuringItsBox) {
  Start({kQ2, kQ1, kQ1});
  net->Fail(Operation::Jobs, QStringLiteral("gone"), kQ2);
  // Removes everything that is left while the pass waits on the box, so the pass has no queue to
  // return to. It must still finish and enable the button again.
  answers.Then([this](const ui::ModalWindow& box) {
    while (main->TreeView1->topLevelItemCount() > 0) main->RemoveQueue(main->TreeView1->TopNode(0));
    ui::PressBoxButton(box.widget, ui::Answer::Ok);
  });
  main->UpdateQ();
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 0);
  EXPECT_TRUE(main->UpdateButton->isEnabled());
}

TEST_F(QueueListTest, RemoveQueueGivesTheNextQueueAndNoneForNone) {
  Start({kQ1, kQ2});
  EXPECT_EQ(main->RemoveQueue(nullptr), nullptr);
  // Fetched before the removal, since afterwards the same node stands at position 0.
  TTreeNode* second = Queue(1);
  EXPECT_EQ(main->RemoveQueue(Queue(0)), second);
  EXPECT_EQ(main->RemoveQueue(second), nullptr);
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 0);
}

// Run under the sanitizer build, this shows every record freed by the code that deletes its node.
TEST_F(QueueListTest, ClosingFreesEveryQueueAndJob) {
  Start({kQ1, kQ1, kQ2});
  // The shorter read deletes job nodes while the window is open; the rest go when it closes. Q1 is
  // listed twice so that two nodes with their own records show the same queue.
  Q1().jobs.resize(1);
  main->UpdateQ();
  main->close();
  main.reset();
  SUCCEED();
}

// A queue's row in the colour of the most serious of its printer's reasons, read after the
// reasons changed, as the window paints it: an error's beside a warning, a warning's alone or for a
// low supply, plain for a reason that only reports.
struct ToneCase {
  const char* name;
  QStringList reasons;
  std::vector<network::Supply> supplies;
  ui::Tone tone;
  QStringList reasonsAfter;  // read by the next pass
  ui::Tone toneAfter;
};

class QueueTones : public FixtureWindowTest, public ::testing::WithParamInterface<ToneCase> {
 protected:
  // The colour of the queue's label as painted, its picture left out: that of the pixel most
  // unlike the base, where a stroke of the text covers it whole (the rest blends into the base).
  QColor LabelColour() {
    ui::TTreeView& tree = *main->TreeView1;
    tree.clearSelection();  // a selected row takes the selection's colours
    tree.setCurrentItem(nullptr);
    const QImage shot = tree.viewport()->grab().toImage();
    const QRect row = tree.visualItemRect(Queue(0));
    const QColor base = tree.palette().color(QPalette::Base);
    // Starts at the base with distance 0, so if nothing is painted on the label the base colour
    // itself is returned and matches no text colour.
    QColor most = base;
    // Begins at a point on the label and goes right only as long as the hit test still reports the
    // label, which keeps the picture's colours out.
    for (int x = PointOn(*main, Queue(0), ui::Hit::OnLabel).x();
         x < row.right() && tree.HitTestAt({x, row.center().y()}) == ui::Hit::OnLabel; ++x)
      for (int y = row.top(); y <= row.bottom(); ++y)
        if (const QColor pixel = shot.pixelColor(x, y); Distance(pixel, base) > Distance(most, base)) most = pixel;
    return most;
  }
  // The largest difference in any one channel, not a sum: (200, 0, 0) against (180, 30, 0) gives
  // 30.
  static int Distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
  }
  void ExpectPainted(ui::Tone tone) {
    const QPalette& palette = main->TreeView1->palette();
    const QColor painted = LabelColour();
    // Checks the other tones too: the painted colour must lie within 40 of the expected one and at
    // least 40 from the rest. Tones too alike to tell apart would therefore fail as well.
    for (const ui::Tone in : {ui::Tone::Plain, ui::Tone::Warning, ui::Tone::Error}) {
      const QColor colour = in == ui::Tone::Plain ? palette.color(QPalette::Text) : ui::ToneColour(in, palette);
      EXPECT_EQ(Distance(painted, colour) < 40, in == tone)
          << painted.name().toStdString() << " against " << colour.name().toStdString();
    }
  }
};

TEST_P(QueueTones, FollowTheMostSeriousOfThePrintersReasons) {
  const ToneCase& row = GetParam();
  Q1().stateReasons = row.reasons;
  // Supplies are set once and stay for the second pass; only the reasons change. In the supply row
  // the low toner is thus still there when the door error outranks it.
  Q1().supplies = row.supplies;
  Start({kQ1});
  ShowMainWindow(*main);
  // The stored tone is checked apart from the painted one, so a failure tells whether the read or
  // the painting went wrong.
  EXPECT_EQ(Queue(0)->TextTone(), row.tone);
  ExpectPainted(row.tone);
  Q1().stateReasons = row.reasonsAfter;
  main->UpdateQ();
  EXPECT_EQ(Queue(0)->TextTone(), row.toneAfter);
  ExpectPainted(row.toneAfter);
  EXPECT_EQ(Queue(0)->text(0), "Q1") << "the text stays as it is";
}

// With 4 against 10 this supply is enough for the Warning tone, without any reason from the
// printer.
const network::Supply kLowToner{QStringLiteral("Black toner"), 4, 10};

// A keyword without a severity ending is not plain by itself: "connecting-to-device" only reports,
// while the unknown "com-example-flux" counts as an error. The two rows with both an error and a
// warning list them in opposite orders, so the place in the list must not matter.
INSTANTIATE_TEST_SUITE_P(
    Rows, QueueTones,
    ::testing::Values(
        ToneCase{"AnErrorSetAndCleared", {"media-empty-error"}, {}, ui::Tone::Error, {}, ui::Tone::Plain},
        ToneCase{"AWarningSetAndCleared", {"toner-low-warning"}, {}, ui::Tone::Warning, {}, ui::Tone::Plain},
        ToneCase{"AnErrorBesideAWarningThenTheWarningAlone",
                 {"toner-low-warning", "media-jam-error"},
                 {},
                 ui::Tone::Error,
                 {"toner-low-warning"},
                 ui::Tone::Warning},
        ToneCase{"AnErrorComingBesideAWarning",
                 {"toner-low-warning"},
                 {},
                 ui::Tone::Warning,
                 {"media-empty-error", "toner-low-warning"},
                 ui::Tone::Error},
        ToneCase{"AReportOnly",
                 {"connecting-to-device"},
                 {},
                 ui::Tone::Plain,
                 {"cups-waiting-for-job-completed"},
                 ui::Tone::Plain},
        ToneCase{"ASupplyBelowItsLowLevel", {}, {kLowToner}, ui::Tone::Warning, {"door-open-error"}, ui::Tone::Error},
        ToneCase{"AnUnknownKeywordIsAnError", {"com-example-flux"}, {}, ui::Tone::Error, {}, ui::Tone::Plain}),
    testing_support::RowName());

}  // namespace
