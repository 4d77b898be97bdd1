// Tree nodes: the next sibling after the tree has changed under a node, references that go on to
// a following node once theirs is deleted, the record a node carries, children that show their
// parent's rows; the drop highlight's repaint; batches of removals, which set the expanded nodes
// aside meanwhile.

#include "platform/ui/tree_view.h"
#include "text/safe_text.h"
#include "text/shown_text.h"
#include "tests/support/named_cases.h"

#include <QApplication>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using ui::NodeRef;
using ui::TTreeNode;

// A tree of top-level nodes, or of the children of one top-level node.
class Siblings : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the level under test: true puts the five nodes under one parent, false
  // puts them at the top. The helpers below hide the difference, so each test runs unchanged on
  // both.
  void SetUp() override {
    if (GetParam()) {
      parent_ = new TTreeNode;
      tree_.addTopLevelItem(parent_);
    }
    for (int i = 0; i < 5; ++i) Append();
  }

  bool Children() const { return GetParam(); }
  int Count() const { return Children() ? parent_->childCount() : tree_.topLevelItemCount(); }
  // Qt hands back its own item type; the cast holds because Insert and SetUp put only TTreeNodes
  // into this tree. A row out of range gives null.
  TTreeNode* At(int row) const {
    return static_cast<TTreeNode*>(Children() ? parent_->child(row) : tree_.topLevelItem(row));
  }
  // The tree or the parent owns the node from here on. Tests may still delete it directly, since a
  // QTreeWidgetItem takes itself out of its tree when destroyed.
  TTreeNode* Insert(int row) {
    auto* node = new TTreeNode;
    if (Children()) {
      parent_->insertChild(row, node);
    } else {
      tree_.insertTopLevelItem(row, node);
    }
    return node;
  }
  TTreeNode* Append() { return Insert(Count()); }

  // Walks the siblings by NextSibling from the first and checks that it meets each in order.
  void ExpectWalkMatchesTree() const {
    TTreeNode* node = At(0);
    for (int row = 0; row < Count(); ++row) {
      // An assertion, not an expectation: it leaves the walk before a null or wrong node is
      // followed any further.
      ASSERT_EQ(node, At(row)) << "row " << row;
      node = node->NextSibling();
    }
    EXPECT_EQ(node, nullptr);
  }

  ui::TTreeView tree_;
  TTreeNode* parent_ = nullptr;
};

TEST_P(Siblings, NextSiblingFollowsTheTreeWhereverNodesWereInsertedOrDeleted) {
  ExpectWalkMatchesTree();  // every node now remembers its place
  // Two nodes in front move the five others from rows 0-4 to rows 2-6, so a place remembered in
  // the first walk is now off by two.
  Insert(0);
  Insert(0);
  ExpectWalkMatchesTree();
  // Row 3 goes before row 0, so both numbers refer to the tree as the last walk saw it, and the
  // nodes behind them move up by one or by two.
  delete At(3);
  delete At(0);
  ExpectWalkMatchesTree();
  Insert(2);
  Append();
  // The next to last of seven goes, so the node just appended moves from row 6 to row 5 and its
  // neighbour must find it there.
  delete At(Count() - 2);
  ExpectWalkMatchesTree();
  // A node whose place was never asked for, behind one that was.
  TTreeNode* late = Insert(1);
  EXPECT_EQ(At(0)->NextSibling(), late);
  EXPECT_EQ(late->NextSibling(), At(2));
  EXPECT_EQ(At(Count() - 1)->NextSibling(), nullptr);
}

TEST_P(Siblings, AReferenceGoesOnToTheFirstStandingNodeOfThoseThatFollowedIt) {
  // Taken as pointers before anything is deleted, because the rows shift with each deletion. The
  // reference starts at row 1; with row 2 deleted first, the node from row 3 is the next one
  // standing.
  TTreeNode* second = At(1);
  TTreeNode* fourth = At(3);
  TTreeNode* fifth = At(4);
  const NodeRef ref(second);
  EXPECT_EQ(ref.Standing(), second);
  delete At(2);  // a node after it goes first
  delete second;
  // The two readings part here: get tells only of the node itself, while Standing goes on to the
  // one that followed.
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(ref.Standing(), fourth);
  delete fourth;
  EXPECT_EQ(ref.Standing(), fifth);
  delete At(0);  // one before it changes nothing
  EXPECT_EQ(ref.Standing(), fifth);
  delete fifth;
  EXPECT_EQ(ref.Standing(), nullptr) << "it was the last";
}

INSTANTIATE_TEST_SUITE_P(TopLevelAndChildren, Siblings, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& which) {
                           return which.param ? "Children" : "TopLevel";
                         });

TEST(TreeNodes, NodesDeletedWithTheirTreeLeaveReferencesWithNone) {
  auto tree = std::make_unique<ui::TTreeView>();
  auto* queue = new TTreeNode;
  tree->addTopLevelItem(queue);
  auto* job = new TTreeNode;
  queue->addChild(job);
  queue->addChild(new TTreeNode);
  tree->addTopLevelItem(new TTreeNode);
  const NodeRef queueRef(queue);
  const NodeRef jobRef(job);
  // Both nodes have a sibling behind them, but it dies in the same sweep. A reference must end
  // with none and not rest on a node that is about to be deleted.
  tree.reset();
  EXPECT_EQ(queueRef.Standing(), nullptr);
  EXPECT_EQ(jobRef.Standing(), nullptr);
}

// Records of two kinds, as the main window's queue and job nodes carry.
struct QueueRecord {
  int jobs = 0;
};
// It has the same shape as QueueRecord, so only the type given to SetData can tell the two apart.
struct JobRecord {
  int id = 0;
};

TEST(TreeNodes, ARecordReadsOnlyAsTheTypeItWasAttachedAs) {
  TTreeNode node;
  EXPECT_EQ(node.Data<QueueRecord>(), nullptr) << "none attached";
  QueueRecord queue;
  // The node keeps the caller's address, not a copy, as the comparison with &queue shows; whoever
  // attaches a record has to keep it alive.
  node.SetData(&queue);
  EXPECT_EQ(node.Data<QueueRecord>(), &queue);
  EXPECT_EQ(node.Data<JobRecord>(), nullptr);
  JobRecord job;
  node.SetData(&job);
  EXPECT_EQ(node.Data<JobRecord>(), &job);
  EXPECT_EQ(node.Data<QueueRecord>(), nullptr);
  // The type is spelled out because a bare nullptr gives the template nothing to deduce it from.
  node.SetData<JobRecord>(nullptr);
  EXPECT_EQ(node.Data<JobRecord>(), nullptr);
}

TEST(TreeNodes, ANodeInNoTreeHasNoNextSibling) {
  TTreeNode alone;
  EXPECT_EQ(alone.NextSibling(), nullptr);
  EXPECT_EQ(NodeRef().Standing(), nullptr);
}

// Rows from a list of texts: picture and description by the place, a tooltip on the first row.
class ListedRows : public ui::RowSource {
 public:
  explicit ListedRows(QStringList texts) : texts_(std::move(texts)) {}
  // QStringList::value gives an empty string for a row past the end, where operator[] would be out
  // of bounds; a node may have more children than the source has texts.
  QString Text(int row) const override { return texts_.value(row); }
  int Image(int row) const override { return row < texts_.size() ? row : -1; }
  QString Description(int row) const override { return QStringLiteral("row %1").arg(row); }
  QString ToolTip(int row) const override { return row == 0 ? QStringLiteral("the first") : QString(); }

 private:
  QStringList texts_;
};

// One top-level node with three children that have no text of their own, so whatever Texts reads
// from them comes from the source given to ShowRows.
class ShownRows : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = new TTreeNode;
    parent_->SetText(QStringLiteral("Queue"));
    tree_.addTopLevelItem(parent_);
    for (int i = 0; i < 3; ++i) parent_->addChild(new TTreeNode);
  }
  QStringList Texts() const {
    QStringList texts;
    for (int row = 0; row < parent_->childCount(); ++row) texts << parent_->Child(row)->text(0);
    return texts;
  }

  ui::TTreeView tree_;
  TTreeNode* parent_ = nullptr;
};

TEST_F(ShownRows, ChildrenShowTheRowOfTheirPlaceMadeSafeAndTheirParentKeepsItsOwn) {
  // Holds a control character and U+202E, which turns the direction of the text after it. The
  // source gives both as they are, so making them harmless is left to the nodes.
  const QString unsafe = QStringLiteral("Bell\x07 \u202Eevil");
  parent_->ShowRows(std::make_shared<ListedRows>(QStringList{"A", unsafe}));
  EXPECT_EQ(Texts(), (QStringList{"A", text::ShownLine(text::SafeText(unsafe)), ""}))
      << "a row past the source shows nothing";
  // The expected text above is made with the same two functions the nodes should apply, so this
  // line makes sure that they changed something.
  EXPECT_NE(parent_->Child(1)->text(0), unsafe);
  EXPECT_EQ(parent_->Child(1)->ImageIndex(), 1);
  EXPECT_EQ(parent_->Child(2)->ImageIndex(), -1);
  EXPECT_EQ(parent_->Child(1)->data(0, Qt::AccessibleDescriptionRole).toString(), "row 1");
  EXPECT_EQ(parent_->Child(0)->data(0, Qt::ToolTipRole).toString(), "the first");
  // An invalid value, not an empty string, is what lets the view fall back on another tooltip.
  EXPECT_FALSE(parent_->Child(1)->data(0, Qt::ToolTipRole).isValid()) << "an empty tooltip leaves the tree's";
  EXPECT_EQ(parent_->text(0), "Queue");
  EXPECT_EQ(parent_->ImageIndex(), -1);
}

TEST_F(ShownRows, ANewSourceChangesEveryChildInOneSignalAndEachSourceIsFreedWhenLeft) {
  auto first = std::make_shared<ListedRows>(QStringList{"A", "B", "C"});
  const std::weak_ptr<ListedRows> firstKept = first;
  // Moved in, so the test holds no share of its own and the weak pointer expires as soon as the
  // node lets go of the source.
  parent_->ShowRows(std::move(first));
  // Attached after the first source is shown, so the count covers the change of source alone.
  QSignalSpy changed(tree_.model(), &QAbstractItemModel::dataChanged);
  parent_->ShowRows(std::make_shared<ListedRows>(QStringList{"B", "C", "D"}));
  EXPECT_EQ(Texts(), (QStringList{"B", "C", "D"}));
  ASSERT_EQ(changed.count(), 1);
  // Arguments 0 and 1 of dataChanged are the first and last index changed: rows 0 to 2 under the
  // queue, told in one signal and not in three.
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
  EXPECT_EQ(changed[0][0].toModelIndex().parent().row(), 0) << "the children of the queue";
  EXPECT_TRUE(firstKept.expired());
  auto last = std::make_shared<ListedRows>(QStringList{});
  const std::weak_ptr<ListedRows> lastKept = last;
  parent_->ShowRows(std::move(last));
  // Deleting the node also takes it out of tree_, so the tree does not free it again; parent_ must
  // not be used after this.
  delete parent_;
  EXPECT_TRUE(lastKept.expired()) << "freed with its node";
}

// Collects what the view is asked to repaint.
class PaintedRegion : public QObject {
 public:
  QRegion region;

 protected:
  // Adds up the regions of all paint events seen and returns false, so the view still gets each
  // event and paints as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

TEST(TreeView, MovingTheDropHighlightRepaintsTheRowItLeavesAndTheRowItReaches) {
  ui::TTreeView tree;
  for (int i = 0; i < 4; ++i) tree.addTopLevelItem(new TTreeNode);
  tree.resize(200, 200);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  tree.SetDropTarget(tree.TopNode(1));
  // Lets the repaint for the first highlight happen before the filter listens; otherwise row 1
  // would be in the region whether or not the move repaints it.
  QApplication::processEvents();
  PaintedRegion painted;
  tree.viewport()->installEventFilter(&painted);
  tree.SetDropTarget(tree.TopNode(3));
  QApplication::processEvents();
  // QRegion::contains is true for a rectangle that the region merely overlaps, so this asks that
  // the row was touched by a repaint, not that it was covered whole.
  EXPECT_TRUE(painted.region.contains(tree.visualItemRect(tree.TopNode(1))));
  EXPECT_TRUE(painted.region.contains(tree.visualItemRect(tree.TopNode(3))));
  EXPECT_EQ(tree.DropTarget(), tree.TopNode(3));
}

// A shown tree of expanded nodes with children, as a site's queues with their jobs.
class Batches : public ::testing::Test {
 protected:
  static constexpr int kNodes = 8;
  static constexpr int kChildren = 3;

  void SetUp() override {
    for (int n = 0; n < kNodes; ++n) {
      auto* node = new TTreeNode;
      tree_.addTopLevelItem(node);
      for (int c = 0; c < kChildren; ++c) node->addChild(new TTreeNode);
      node->setExpanded(true);
    }
    tree_.resize(200, 800);
    tree_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree_));
    // The spies start only once the nodes are expanded and shown, so their counts hold nothing
    // from the setup.
    expanded_ = std::make_unique<QSignalSpy>(&tree_, &QTreeWidget::itemExpanded);
    collapsed_ = std::make_unique<QSignalSpy>(&tree_, &QTreeWidget::itemCollapsed);
  }
  // Deletes the last child of each of the nodes from `first` on, as a pass where a job of each of
  // those queues ends.
  void RemoveLastChildFrom(int first) {
    for (int n = first; n < tree_.topLevelItemCount(); ++n) {
      TTreeNode* node = tree_.TopNode(n);
      // takeChild hands the child over to the caller, hence the delete. Nodes that have run out of
      // children are passed over, so the helper can be called repeatedly.
      if (node->childCount() > 0) delete node->takeChild(node->childCount() - 1);
    }
  }

  ui::TTreeView tree_;
  // Declared after tree_ so that both spies are destroyed before the tree they listen to.
  std::unique_ptr<QSignalSpy> expanded_;
  std::unique_ptr<QSignalSpy> collapsed_;
};

struct BatchCase {
  const char* name;
  // What else happens in the batch after its first removals; gives the node expected collapsed
  // at the end, or -1.
  std::function<int(ui::TTreeView&)> meanwhile;
  int collapseEvents = 0;  // those that what happened meanwhile raises in any tree
  int expandEvents = 0;
};
using testing_support::PrintTo;

// Batches is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class BatchCases : public Batches, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchCases, EveryNodeEndsAsItWasOrAsAskedMeanwhileAndOnlyWhatWasAskedRaisesEvents) {
  int collapsed = -1;
  {
    // The inner block is the batch: its end is where the expanded nodes must be back, so the
    // checks on the widget's own state come after it.
    const ui::TTreeView::Batch batch(tree_);
    RemoveLastChildFrom(0);
    // Inside the batch only IsExpanded is asked, since the widget's own isExpanded may differ
    // while nodes are set aside. Once the batch is over, the two must agree.
    for (int n = 0; n < tree_.topLevelItemCount(); ++n) EXPECT_TRUE(tree_.TopNode(n)->IsExpanded()) << n;
    collapsed = GetParam().meanwhile(tree_);
    // The second round takes the children from two to one per node, which is the single child
    // looked for at the end.
    RemoveLastChildFrom(0);
  }
  for (int n = 0; n < tree_.topLevelItemCount(); ++n) {
    EXPECT_EQ(tree_.TopNode(n)->isExpanded(), n != collapsed) << n;
    EXPECT_EQ(tree_.TopNode(n)->IsExpanded(), n != collapsed) << n;
  }
  EXPECT_EQ(collapsed_->count(), GetParam().collapseEvents);
  EXPECT_EQ(expanded_->count(), GetParam().expandEvents);
  // The view lays the rows out as the nodes say: the last node's one child has its row.
  QApplication::processEvents();
  TTreeNode* last = tree_.TopNode(tree_.topLevelItemCount() - 1);
  ASSERT_EQ(last->childCount(), 1);
  EXPECT_TRUE(tree_.visualItemRect(last->Child(0)).isValid());
}

// A row gives the node left collapsed, or -1, and then the collapse and expand events expected.
// Collapsing node 5 and expanding it again leaves nothing changed at the end, yet must raise one
// event of each kind, as it would outside a batch.
INSTANTIATE_TEST_SUITE_P(Rows, BatchCases,
                         ::testing::Values(BatchCase{"NothingElse", [](ui::TTreeView&) { return -1; }},
                                           BatchCase{"ANodeCollapsed",
                                                     [](ui::TTreeView& tree) {
                                                       tree.TopNode(5)->SetExpanded(false);
                                                       return 5;
                                                     },
                                                     1, 0},
                                           BatchCase{"ANodeCollapsedAndExpandedAgain",
                                                     [](ui::TTreeView& tree) {
                                                       tree.TopNode(5)->SetExpanded(false);
                                                       tree.TopNode(5)->SetExpanded(true);
                                                       return -1;
                                                     },
                                                     1, 1},
                                           BatchCase{"ANodeDeleted",
                                                     [](ui::TTreeView& tree) {
                                                       delete tree.TopNode(2);
                                                       return -1;
                                                     }},
                                           BatchCase{"TheTreeLaidOut",
                                                     [](ui::TTreeView& tree) {
                                                       // Asking for a row's rectangle makes the view lay
                                                       // itself out in mid-batch, and the answer must still
                                                       // be that of an expanded node.
                                                       EXPECT_TRUE(
                                                           tree.visualItemRect(tree.TopNode(7)->Child(0)).isValid());
                                                       return -1;
                                                     }}),
                         testing_support::RowName());

// The removal that sets the expanded nodes aside may be the deletion of one of them: the node is
// then still whole while the view hears of it, and nothing of it is kept once it is gone.
TEST_F(Batches, ANodeWhoseDeletionSetsTheOthersAsideIsNotKeptAside) {
  {
    const ui::TTreeView::Batch batch(tree_);
    for (int n = 0; n < 3; ++n) delete tree_.TopNode(n)->takeChild(0);
    delete tree_.TopNode(4);
    // Row 4 is now the node that stood at row 5; it must not take over anything remembered for the
    // deleted one.
    EXPECT_TRUE(tree_.TopNode(4)->IsExpanded());
  }
  ASSERT_EQ(tree_.topLevelItemCount(), kNodes - 1);
  for (int n = 0; n < tree_.topLevelItemCount(); ++n) EXPECT_TRUE(tree_.TopNode(n)->isExpanded()) << n;
  QApplication::processEvents();
  // One of the eight nodes is gone, so the last is at row 6.
  EXPECT_TRUE(tree_.visualItemRect(tree_.TopNode(kNodes - 2)->Child(0)).isValid());
}

struct AppendCase {
  const char* name;
  bool inBatch;
  bool removalFirst;  // the batch takes a node out before the append
  bool collapsed;     // the node appended to is collapsed
};

class Appends : public Batches, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(Appends, LeaveTheNodeAsItWasTheSelectionWhereItWasAndTheNewRowsWhereTheyShow) {
  TTreeNode* node = tree_.TopNode(3);
  if (GetParam().collapsed) {
    node->setExpanded(false);
    // Drops the event raised by the setup line above, so the later sum of zero speaks for the
    // append alone.
    collapsed_->clear();
  }
  // Lies below the node appended to, so its row moves down by two when that node is expanded; the
  // selection must follow the node and not the row.
  TTreeNode* selected = tree_.TopNode(6)->Child(0);
  tree_.SetSelected(selected);
  // The row the new ones should follow, measured before anything changes: the node's last child,
  // or the node itself when it is collapsed.
  const QRect lastRow = tree_.visualItemRect(GetParam().collapsed ? node : node->Child(kChildren - 1));
  // An optional lets the batch be started by condition in this scope and ended by reset, ahead of
  // the checks.
  std::optional<ui::TTreeView::Batch> batch;
  if (GetParam().inBatch) batch.emplace(tree_);
  // Node 7 is below both the append and the selection, so losing a child there leaves lastRow
  // valid.
  if (GetParam().removalFirst) delete tree_.TopNode(7)->takeChild(0);
  auto* added = new TTreeNode;
  tree_.AppendChildren(node, {added, new TTreeNode});
  batch.reset();
  EXPECT_EQ(node->childCount(), kChildren + 2);
  EXPECT_EQ(node->isExpanded(), !GetParam().collapsed);
  EXPECT_EQ(tree_.Selected(), selected);
  EXPECT_EQ(expanded_->count() + collapsed_->count(), 0);
  QApplication::processEvents();
  if (GetParam().collapsed) {
    EXPECT_FALSE(tree_.visualItemRect(added).isValid());
    // The new children take up no space under a collapsed node, so node 4 still comes right below
    // it.
    EXPECT_EQ(tree_.visualItemRect(tree_.TopNode(4)).top(), lastRow.bottom() + 1);
    return;
  }
  const QRect row = tree_.visualItemRect(added);
  EXPECT_EQ(row.top(), lastRow.bottom() + 1);
  // A real click at the middle of the new row shows that finding a node by position agrees with
  // where the rows are drawn.
  QTest::mouseClick(tree_.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  EXPECT_EQ(tree_.Selected(), added);
}

INSTANTIATE_TEST_SUITE_P(Rows, Appends,
                         ::testing::Values(AppendCase{"Alone", false, false, false},
                                           AppendCase{"FirstInABatch", true, false, false},
                                           AppendCase{"AfterARemovalInABatch", true, true, false},
                                           AppendCase{"ToACollapsedNode", false, false, true}),
                         testing_support::RowName());

// The same tree in a TTreeView and in a plain QTreeWidget, for removals that must leave the first
// as the view's own handling leaves the second.
class Removals : public ::testing::TestWithParam<struct RemovalCase> {
 protected:
  // Takes the base class so that the same code builds both trees, which makes any later difference
  // the work of the view.
  static void Fill(QTreeWidget& tree) {
    for (int n = 0; n < 5; ++n) {
      auto* node = new TTreeNode;
      tree.addTopLevelItem(node);
      for (int c = 0; c < 4; ++c) {
        auto* child = new TTreeNode;
        child->MarkLeaf();
        node->addChild(child);
      }
      // Node 4 alone stays collapsed, for the removal of a leaf that has no row on screen.
      node->setExpanded(n != 4);
    }
    // A child with children of its own, as a directory's.
    auto* inner = new TTreeNode;
    // Lands at row 4, behind the four leaves; the case AChildWithChildren takes it out by that
    // number.
    tree.topLevelItem(1)->addChild(inner);
    inner->addChild(new TTreeNode);
    inner->setExpanded(true);
    tree.resize(200, 800);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // Leaf 1 of node 2 is current because the cases about the current leaf remove just that one,
    // and the two trees must then agree on the item that becomes current.
    tree.setCurrentItem(tree.topLevelItem(2)->child(1));
  }
  // Each shown row's place and the current item's, as texts.
  static QStringList Shown(QTreeWidget& tree) {
    // Lets delayed layout work finish first, so the positions read are settled ones.
    QApplication::processEvents();
    QStringList rows;
    // itemBelow steps through shown rows only, so children of collapsed nodes are left out. A text
    // starts with parent/row: 2/1 is child 1 of node 2 and -1/2 is top-level node 2. The child of
    // the inner node also gets -1, as its parent is not a top-level node, but its position
    // differs.
    for (QTreeWidgetItem* item = tree.topLevelItem(0); item; item = tree.itemBelow(item)) {
      QTreeWidgetItem* up = item->parent();
      const int row = up ? up->indexOfChild(item) : tree.indexOfTopLevelItem(item);
      rows << QStringLiteral("%1/%2 at %3%4%5")
                  .arg(up ? tree.indexOfTopLevelItem(up) : -1)
                  .arg(row)
                  .arg(tree.visualItemRect(item).top())
                  .arg(item->isExpanded() ? QStringLiteral(" expanded") : QString())
                  .arg(tree.currentItem() == item ? QStringLiteral(" current") : QString());
    }
    return rows;
  }
};

// Already named in the base of Removals, where a declaration is enough; it has to be complete only
// here, before GetParam is used.
struct RemovalCase {
  const char* name;
  std::function<void(QTreeWidget&)> remove;
  bool inBatchAfterAnother = false;
};
using testing_support::PrintTo;

TEST_P(Removals, LeaveTheTreeAsTheViewsOwnHandlingDoes) {
  QTreeWidget plain;
  ui::TTreeView tree;
  Fill(plain);
  Fill(tree);
  // Without an equal start, a difference at the end would say nothing about the removal.
  ASSERT_EQ(Shown(tree), Shown(plain));
  GetParam().remove(plain);
  {
    std::optional<ui::TTreeView::Batch> batch;
    if (GetParam().inBatchAfterAnother) {
      batch.emplace(tree);
      // An earlier removal in the same batch, so the one under test is not the first the view
      // handles. The plain tree loses the same leaf to stay comparable.
      delete tree.topLevelItem(4)->takeChild(0);
      delete plain.topLevelItem(4)->takeChild(0);
    }
    GetParam().remove(tree);
  }
  EXPECT_EQ(Shown(tree), Shown(plain));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Removals,
    ::testing::Values(
        RemovalCase{"TheLastLeaf", [](QTreeWidget& tree) { delete tree.topLevelItem(2)->takeChild(3); }},
        RemovalCase{"AMiddleLeaf", [](QTreeWidget& tree) { delete tree.topLevelItem(0)->takeChild(1); }},
        RemovalCase{"TheCurrentLeaf", [](QTreeWidget& tree) { delete tree.topLevelItem(2)->takeChild(1); }},
        RemovalCase{"TheCurrentLeafAsTheLastOfItsNode",
                    [](QTreeWidget& tree) {
                      // Leaves 3 and 2 go first, so the current leaf 1 is the last child when its
                      // turn comes, with only leaf 0 left in its node.
                      delete tree.topLevelItem(2)->takeChild(3);
                      delete tree.topLevelItem(2)->takeChild(2);
                      delete tree.topLevelItem(2)->takeChild(1);
                    }},
        RemovalCase{"AllLeaves", [](QTreeWidget& tree) { qDeleteAll(tree.topLevelItem(3)->takeChildren()); }},
        RemovalCase{"ALeafOfACollapsedNode", [](QTreeWidget& tree) { delete tree.topLevelItem(4)->takeChild(2); }},
        RemovalCase{"AChildWithChildren", [](QTreeWidget& tree) { delete tree.topLevelItem(1)->takeChild(4); }},
        RemovalCase{"ATopLevelNode", [](QTreeWidget& tree) { delete tree.takeTopLevelItem(0); }},
        RemovalCase{"ALeafAfterAnotherRemovalInABatch",
                    [](QTreeWidget& tree) { delete tree.topLevelItem(2)->takeChild(3); }, true}),
    testing_support::RowName());

TEST_F(Batches, AClickWhileTheNodesAreSetAsideFindsTheRowWhereItIsShown) {
  TTreeNode* target = tree_.TopNode(4)->Child(1);
  // Taken before the batch, as a user would aim at the row seen on screen.
  const QPoint at = tree_.visualItemRect(target).center();
  const ui::TTreeView::Batch batch(tree_);
  // Removals below the target leave its row where it is.
  RemoveLastChildFrom(5);
  RemoveLastChildFrom(5);
  QTest::mouseClick(tree_.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(tree_.Selected(), target);
  // The widget's own flag, read while the batch is still open: after the click the node has to be
  // expanded in fact, not only reported so by IsExpanded.
  EXPECT_TRUE(tree_.TopNode(4)->isExpanded());
}

}  // namespace
