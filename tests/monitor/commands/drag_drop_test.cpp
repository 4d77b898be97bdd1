// Moving a job within its queue by dropping it onto another job: which drops are accepted, what
// a drop asks of the network, and the re-read after the drop's box.

#include "tests/monitor/commands/command_fixture.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/named_cases.h"

namespace {

using namespace testing_support;
using simnet::Operation;
using testing_support::PrintTo;

// Calls the tree's drag-over and drop handlers directly and checks the answer, the move sent to
// the network, the boxes and the reads that follow. The handlers receive only a point, so a test
// first selects the node to be dragged and then works out the point from the target node. Results
// are compared on both sides, in the network's job order and in the tree. Some tests change the
// network between selection and drop, or while the drop's box is open.
class DragDropTest : public CommandFixture {
 protected:
  void Drag(TTreeNode* node) { main->TreeView1->SetSelected(node); }
};

// RightOfJobLabel and SameQueueJob aim at the same node, Q1's third job, and differ only in the
// part that is hit.
enum class Onto { SameQueueJob, RightOfJobLabel, QueueNode, OtherQueueJob, EmptySpace };

struct RefusalCase {
  const char* name;
  bool dragQueue;  // the queue node is dragged instead of a job
  Onto onto;
};

class RefusedDrops : public DragDropTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedDrops, AreRefusedWhileDraggingAndABoxWhenDroppedAnyway) {
  const RefusalCase& c = GetParam();
  Drag(c.dragQueue ? Queue(0) : Job(0, 0));
  // The last branch catches EmptySpace and whatever else is not named before it, so a new Onto
  // value needs a branch of its own.
  const QPoint at = c.onto == Onto::QueueNode         ? PointOn(*main, Queue(0), ui::Hit::OnLabel)
                    : c.onto == Onto::OtherQueueJob   ? PointOn(*main, Job(1, 0), ui::Hit::OnLabel)
                    : c.onto == Onto::RightOfJobLabel ? PointOn(*main, Job(0, 2), ui::Hit::OnRight)
                    : c.onto == Onto::SameQueueJob    ? PointOn(*main, Job(0, 2), ui::Hit::OnLabel)
                                                      : PointBelowLastNode(*main);
  EXPECT_FALSE(main->TreeView1DragOver(at));
  // Counted after the drag-over, so the comparison below speaks for the drop alone.
  const auto reads = net->reads.size();
  main->TreeView1DragDrop(at);
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(answers.Seen()[0].text, "Cannot move Jobs to another Queue");
  EXPECT_EQ(answers.Seen()[0].caption, "Spoolwarden");
  EXPECT_EQ(answers.Seen()[0].icon, ui::Icon::Error);
  EXPECT_TRUE(net->moves.empty());
  EXPECT_EQ(net->reads.size(), reads);
  EXPECT_EQ(Ids(kQ1), (QStringList{"101", "102", "103"}));
}

// The last row drops on the label of job 103, a place that accepts job 101 in FirstOntoLast, so
// the dragged queue node alone is the cause of the refusal.
INSTANTIATE_TEST_SUITE_P(Targets, RefusedDrops,
                         ::testing::Values(RefusalCase{"OntoQueueNode", false, Onto::QueueNode},
                                           RefusalCase{"OntoOtherQueuesJob", false, Onto::OtherQueueJob},
                                           RefusalCase{"OntoEmptySpace", false, Onto::EmptySpace},
                                           RefusalCase{"RightOfTheLabel", false, Onto::RightOfJobLabel},
                                           RefusalCase{"QueueOntoJob", true, Onto::SameQueueJob}),
                         testing_support::RowName());

// dragged and onto are rows of Q1 before the move, while order lists the identifiers expected
// after it.
struct MoveCase {
  const char* name;
  int dragged;
  int onto;
  ui::Hit part;
  QStringList order;
};

class AcceptedDrops : public DragDropTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(AcceptedDrops, MoveTheJobToTheTargetsPlaceAndReReadTheQueue) {
  const MoveCase& c = GetParam();
  // Both identifiers are read before the drop, because afterwards the same rows can hold other
  // jobs: in FirstOntoLast row 0 goes from 101 to 102.
  const QString draggedId = TMain::JobData(Job(0, c.dragged))->JobID;
  const QString targetId = TMain::JobData(Job(0, c.onto))->JobID;
  Drag(Job(0, c.dragged));
  const QPoint at = PointOn(*main, Job(0, c.onto), c.part);
  EXPECT_TRUE(main->TreeView1DragOver(at));
  main->TreeView1DragDrop(at);
  EXPECT_TRUE(answers.Seen().empty());
  ASSERT_EQ(net->moves.size(), 1U);
  EXPECT_EQ(net->moves[0], std::make_pair(draggedId, targetId));
  EXPECT_EQ(Ids(kQ1), c.order);
  QStringList shown;
  for (int row = 0; row < Queue(0)->childCount(); ++row) shown << TMain::JobData(Job(0, row))->JobID;
  EXPECT_EQ(shown, c.order) << "the tree shows the new order at once";
}

// The dragged job takes the target's row and the others close up: 101 dropped on 103 ends in row 2
// and gives 102, 103, 101, while 103 dropped on 101 ends in row 0. Dropping 102 on itself still
// sends one move, 102 to 102, and leaves the order as it was.
INSTANTIATE_TEST_SUITE_P(Moves, AcceptedDrops,
                         ::testing::Values(MoveCase{"FirstOntoLast", 0, 2, ui::Hit::OnLabel, {"102", "103", "101"}},
                                           MoveCase{"LastOntoFirst", 2, 0, ui::Hit::OnIcon, {"103", "101", "102"}},
                                           MoveCase{"OntoItself", 1, 1, ui::Hit::OnLabel, {"101", "102", "103"}}),
                         testing_support::RowName());

TEST_F(DragDropTest, WithoutASelectedNodeEverythingIsAcceptedAndTheDropDoesNothing) {
  main->TreeView1->SetSelected(nullptr);
  // A queue's label refuses a dragged job, so acceptance here comes from the missing selection.
  const QPoint at = PointOn(*main, Queue(0), ui::Hit::OnLabel);
  EXPECT_TRUE(main->TreeView1DragOver(at));
  const auto reads = net->reads.size();
  main->TreeView1DragDrop(at);
  EXPECT_TRUE(answers.Seen().empty());
  EXPECT_TRUE(net->moves.empty());
  EXPECT_EQ(net->reads.size(), reads);
}

TEST_F(DragDropTest, AFailedMoveShowsItsBoxThenReReadsTheQueue) {
  net->Fail(Operation::MoveJob, QStringLiteral("The job is printing."));
  Drag(Job(0, 0));
  main->TreeView1DragDrop(PointOn(*main, Job(0, 1), ui::Hit::OnLabel));
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(answers.Seen()[0].text, "Could not move job because\nThe job is printing.");
  EXPECT_EQ(answers.Seen()[0].caption, "Spoolwarden");
  EXPECT_EQ(net->reads.last(), kQ1);
}

TEST_F(DragDropTest, AJobGoneBeforeTheDropIsReportedByTheMoveBox) {
  Drag(Job(0, 0));
  const QPoint at = PointOn(*main, Job(0, 1), ui::Hit::OnLabel);
  // Job 101 goes from the network only; its node stays selected in the tree, so the drop still
  // asks for the move.
  net->FindQueue(kQ1)->jobs.erase(net->FindQueue(kQ1)->jobs.begin());
  main->TreeView1DragDrop(at);
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_TRUE(answers.Seen()[0].text.startsWith("Could not move job because\n"));
  EXPECT_EQ(Queue(0)->childCount(), 2) << "the queue is re-read";
}

// Updates go on during the drop's box and may delete the dragged node, or its queue's node.
struct DuringBoxCase {
  const char* name;
  bool queueFails;
  QStringList tree;
};

class UpdatesDuringTheDropsBox : public DragDropTest, public ::testing::WithParamInterface<DuringBoxCase> {};

TEST_P(UpdatesDuringTheDropsBox, LeaveTheReReadToAQueueThatStillStands) {
  const DuringBoxCase& c = GetParam();
  net->Fail(Operation::MoveJob, QStringLiteral("locked"));
  Drag(Job(0, 2));
  answers.Then([&](const ui::ModalWindow& window) {
    // Only 101 is left, so the node of the dragged job 103 goes with the next update.
    net->FindQueue(kQ1)->jobs.resize(1);
    if (c.queueFails) net->Fail(Operation::Jobs, QStringLiteral("gone"), kQ1);
    // The shortened queue and the failure are in place before the timer starts. Two more reads, as
    // many as there are queues, let the updates get past Q1 before the box closes.
    const auto reads = net->reads.size();
    main->Timer1->SetInterval(20);
    ASSERT_TRUE(PumpUntil([&] { return net->reads.size() >= reads + 2; }));
    ModalAnswerer::Dismiss(window);
  });
  main->TreeView1DragDrop(PointOn(*main, Job(0, 0), ui::Hit::OnLabel));
  // Set back before the checks, so that further timer updates do not add reads behind the drop's
  // own.
  main->Timer1->SetInterval(0);
  EXPECT_EQ(TreeTexts(*main), c.tree);
  EXPECT_EQ(net->reads.last(), c.queueFails ? kQ2 : kQ1) << "only a queue still in the tree is re-read";
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatesDuringTheDropsBox,
                         ::testing::Values(DuringBoxCase{"JobNodeGone",
                                                         false,
                                                         {"Q1", "  JSMITH.SALES.ACME  (Report)", "Q2",
                                                          "  ADA.ACME  (Plan)"}},
                                           DuringBoxCase{"QueueNodeGone", true, {"Q2", "  ADA.ACME  (Plan)"}}),
                         testing_support::RowName());

}  // namespace
