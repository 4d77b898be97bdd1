// The directory browse tree: what it lists and hides, node texts, data and pictures by class,
// listing anew on every expansion, clicks, the full name, sorting, and a component that goes away.

#include "platform/nwlib/nw_tree_view.h"
#include "tests/platform/nwlib/browse_tree_probe.h"
#include "tests/support/fixture_network.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace testing_support;
using network::ObjectClass;
using nwlib::TNWTreeView;

// Drives a real tree widget over a simulated directory. The fixture fills the network, makes a
// component, hands it to the tree and sets this filter, which gives the top level; deeper levels
// are listed only when their parent is expanded. Tests therefore open a path from the top before
// they look for a node in it. Objects added later show once their level is listed again, by a new
// expansion or by setting the filter again. Clicks and keys go through QTest, so they take the
// same way through the widget as a user's.
const nwlib::TNWDSObjSet kBrowseFilter{ObjectClass::Country, ObjectClass::Organization, ObjectClass::OrganizationalUnit,
                                       ObjectClass::Queue};

// ADD_FAILURE records the missing path without ending the test, so the caller still gets null
// after the message.
QTreeWidgetItem* Find(const QTreeWidget& tree, const QStringList& names) {
  QTreeWidgetItem* node = FindNode(tree, names);
  if (!node) ADD_FAILURE() << "no node " << names.join('/').toStdString();
  return node;
}

class BrowseTreeTest : public ::testing::Test {
 protected:
  // FS1, ADMIN, JSMITH, HP4 and PS1 are of classes the filter leaves out and must not show, while
  // q0, EMPTY and DE pass it. The network is filled before the tree gets its component and filter,
  // so the first listing already has DE in it. The tree is shown because clicks and label
  // positions depend on its layout.
  void SetUp() override {
    net = &InstallFixtureNetwork();
    net->AddObject(kAcme, QStringLiteral("FS1"), ObjectClass::NcpServer);
    net->AddObject(kAcme, QStringLiteral("ADMIN"), ObjectClass::User);
    net->AddObject(kSales, QStringLiteral("JSMITH"), ObjectClass::User);
    net->AddObject(kSales, QStringLiteral("HP4"), ObjectClass::Printer);
    net->AddObject(kSales, QStringLiteral("PS1"), ObjectClass::PrintServer);
    net->AddObject(kSales, QStringLiteral("q0"), ObjectClass::Queue);
    net->AddObject(kAcme, QStringLiteral("EMPTY"), ObjectClass::OrganizationalUnit);
    net->AddObject(QStringLiteral("NDS:\\\\T"), QStringLiteral("DE"), ObjectClass::Country);
    net->AddObject(QStringLiteral("NDS:\\\\T\\DE"), QStringLiteral("GLOBEX_GMBH"), ObjectClass::Organization);
    base = std::make_unique<nwlib::TNWBase>();
    tree.resize(300, 400);
    tree.SetNWBase(base.get());
    tree.SetShowObjFilter(kBrowseFilter);
    tree.show();
  }
  void Click(QTreeWidgetItem* node) { QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, node)); }

  simnet::SimNetwork* net = nullptr;
  std::unique_ptr<nwlib::TNWBase> base;
  // Declared after base, so it is destroyed first, while its component still exists.
  TNWTreeView tree;
};

TEST_F(BrowseTreeTest, ListsOnlyTheFilteredClassesAtEveryLevel) {
  EXPECT_EQ(BrowseLines(tree), (QStringList{"ACME", "DE"}));
  Find(tree, {"ACME"})->setExpanded(true);
  Find(tree, {"ACME", "SALES"})->setExpanded(true);
  Find(tree, {"DE"})->setExpanded(true);
  EXPECT_EQ(BrowseLines(tree),
            (QStringList{"ACME", "  SALES", "    Q1", "    q0", "  Q2", "  EMPTY", "DE", "  GLOBEX_GMBH"}));
}

// Each object is named by its ordinal, so O3 is of class 3 and the expected value can be read from
// the node's text, whatever the order of the nodes.
TEST_F(BrowseTreeTest, NodesCarryTheirClassOrdinalAsDataAndPicture) {
  simnet::SimNetwork& every = InstallEmptyNetwork();
  every.AddTree(QStringLiteral("ALL"));
  nwlib::TNWDSObjSet all;
  for (int c = 0; c < network::kObjectClassCount; ++c) {
    every.AddObject(QStringLiteral("NDS:\\\\ALL"), QStringLiteral("O%1").arg(c), static_cast<ObjectClass>(c));
    all.Add(static_cast<ObjectClass>(c));
  }
  // Made only now because a component is bound to its tree when it is made. It goes before the
  // fixture's tree does, which the tree allows for by dropping a destroyed component.
  nwlib::TNWBase in_all;
  tree.SetNWBase(&in_all);
  tree.SetShowObjFilter(all);
  // All classes are in the filter, so a smaller count would mean that one was hidden.
  ASSERT_EQ(tree.topLevelItemCount(), network::kObjectClassCount);
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    const ui::TTreeNode* node = tree.TopNode(i);
    const int ordinal = node->text(0).mid(1).toInt();
    EXPECT_EQ(static_cast<int>(TNWTreeView::NodeClass(node)), ordinal) << node->text(0).toStdString();
    // Picture and class share one number, so the pictures must keep the order of the ObjectClass
    // values.
    EXPECT_EQ(node->ImageIndex(), ordinal) << node->text(0).toStdString();
  }
}

// The name is built from the selected node outwards through its parents, so Q1 below SALES below
// ACME reads Q1.SALES.ACME. With nothing selected it is empty.
TEST_F(BrowseTreeTest, TextIsTheSelectedNodesDottedNameWithoutALeadingDot) {
  EXPECT_EQ(tree.Text(), "");
  Find(tree, {"ACME"})->setExpanded(true);
  Find(tree, {"ACME", "SALES"})->setExpanded(true);
  tree.SetSelected(static_cast<ui::TTreeNode*>(Find(tree, {"ACME", "SALES", "Q1"})));
  EXPECT_EQ(tree.Text(), "Q1.SALES.ACME");
  tree.SetSelected(static_cast<ui::TTreeNode*>(Find(tree, {"ACME"})));
  EXPECT_EQ(tree.Text(), "ACME");
}

// A new expansion replaces the nodes below, so pointers to them taken earlier must not be used
// afterwards; the expanded node itself stays. The queue added to SALES does not show, as only ACME
// is opened again.
TEST_F(BrowseTreeTest, EveryExpansionListsTheSubordinatesAnew) {
  QTreeWidgetItem* acme = Find(tree, {"ACME"});
  acme->setExpanded(true);
  Find(tree, {"ACME", "SALES"})->setExpanded(true);
  acme->setExpanded(false);
  net->AddObject(kAcme, QStringLiteral("NEW_Q"), ObjectClass::Queue);
  net->AddObject(kSales, QStringLiteral("NEW_Q"), ObjectClass::Queue);
  acme->setExpanded(true);
  // Listed anew: the new queue is there, and SALES is a fresh node that has not been listed yet.
  EXPECT_EQ(BrowseLines(tree), (QStringList{"ACME", "  SALES", "  Q2", "  EMPTY", "  NEW_Q", "DE"}));
}

// A container gets its button before anyone knows what it holds, and a queue gets none. The first
// expansion of EMPTY finds nothing to show, so the node closes again, loses the button and raises
// no event.
TEST_F(BrowseTreeTest, AContainerWithNothingToShowLosesItsButton) {
  Find(tree, {"ACME"})->setExpanded(true);
  QTreeWidgetItem* empty = Find(tree, {"ACME", "EMPTY"});
  EXPECT_EQ(empty->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_EQ(Find(tree, {"ACME", "Q2"})->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
  int expansions = 0;
  // Set after ACME was expanded, so that the count covers EMPTY and SALES alone.
  tree.OnExpanded = [&](ui::TTreeNode*) { ++expansions; };
  empty->setExpanded(true);
  EXPECT_FALSE(empty->isExpanded());
  EXPECT_EQ(empty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
  Find(tree, {"ACME", "SALES"})->setExpanded(true);
  EXPECT_EQ(expansions, 1) << "only an expansion that shows something is raised";
}

TEST_F(BrowseTreeTest, AClickOnTheLabelTogglesTheNodeAndIsRaised) {
  int clicks = 0;
  tree.OnClick = [&] { ++clicks; };
  QTreeWidgetItem* acme = Find(tree, {"ACME"});
  Click(acme);
  EXPECT_TRUE(acme->isExpanded());
  EXPECT_EQ(tree.Selected(), acme);
  // ACME, its children SALES, Q2 and EMPTY, and DE.
  EXPECT_EQ(BrowseLines(tree).size(), 5);
  Click(acme);
  EXPECT_FALSE(acme->isExpanded());
  // Right of the label the click selects and is raised, but toggles nothing.
  const QRect row = tree.visualItemRect(Find(tree, {"DE"}));
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, {row.right() - 2, row.center().y()});
  EXPECT_FALSE(Find(tree, {"DE"})->isExpanded());
  EXPECT_EQ(tree.Text(), "DE");
  // Two clicks on the label and one beside it.
  EXPECT_EQ(clicks, 3);
}

TEST_F(BrowseTreeTest, ADoubleClickIsRaisedOnceAndIsNoFurtherClick) {
  int clicks = 0;
  int doubles = 0;
  tree.OnClick = [&] { ++clicks; };
  tree.OnDblClick = [&] { ++doubles; };
  QTreeWidgetItem* acme = Find(tree, {"ACME"});
  const QPoint at = LabelPoint(tree, acme);
  // The events come as a user's double click sends them: a full click, then the double click and
  // its release. That last release must not count as a second click, or the node would be toggled
  // shut again.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(doubles, 1);
  EXPECT_TRUE(acme->isExpanded()) << "the first click expanded it, the double click leaves it";
}

// The right arrow key expands a closed node in a Qt tree, so this shows that listing hangs on the
// expansion and not on the click.
TEST_F(BrowseTreeTest, TheKeyboardExpandsAndListsToo) {
  tree.setFocus();
  tree.SetSelected(static_cast<ui::TTreeNode*>(Find(tree, {"DE"})));
  QTest::keyClick(&tree, Qt::Key_Right);
  EXPECT_EQ(BrowseLines(tree), (QStringList{"ACME", "DE", "  GLOBEX_GMBH"}));
}

TEST_F(BrowseTreeTest, AlphaSortOrdersEveryLevelAndKeepsExpandedNodes) {
  net->AddObject(kAcme, QStringLiteral("accounts"), ObjectClass::OrganizationalUnit);
  Find(tree, {"ACME"})->setExpanded(true);
  Find(tree, {"ACME", "SALES"})->setExpanded(true);
  tree.AlphaSort();
  // The nodes are reordered where they are, so SALES stays open with its own children sorted too.
  // Letters count before case: accounts comes before EMPTY, and q0 before Q1.
  EXPECT_EQ(BrowseLines(tree),
            (QStringList{"ACME", "  accounts", "  EMPTY", "  Q2", "  SALES", "    q0", "    Q1", "DE"}));
  EXPECT_TRUE(Find(tree, {"ACME", "SALES"})->isExpanded());
}

TEST_F(BrowseTreeTest, SortedByTextEveryListingComesInOrder) {
  tree.SetSortByText(true);
  net->AddObject(QStringLiteral("NDS:\\\\T"), QStringLiteral("academy"), ObjectClass::Organization);
  // Setting the same filter again lists the top level anew, which brings in academy. No call to
  // AlphaSort is needed while sorting by text is on.
  tree.SetShowObjFilter(kBrowseFilter);
  EXPECT_EQ(BrowseLines(tree), (QStringList{"academy", "ACME", "DE"}));
  Find(tree, {"ACME"})->setExpanded(true);
  EXPECT_EQ(BrowseLines(tree), (QStringList{"academy", "ACME", "  EMPTY", "  Q2", "  SALES", "DE"}));
}

// Nodes already listed outlive the component: acme can still be expanded but gets no children.
// Setting the filter then clears the top level as well.
TEST_F(BrowseTreeTest, AComponentThatIsDestroyedIsDroppedAndListsNothing) {
  QTreeWidgetItem* acme = Find(tree, {"ACME"});
  base.reset();
  EXPECT_EQ(tree.NWBase(), nullptr);
  acme->setExpanded(true);
  EXPECT_EQ(acme->childCount(), 0);
  tree.SetShowObjFilter(kBrowseFilter);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// The nodes listed during SetUp must go too when the tree is given a component that reaches no
// directory.
TEST_F(BrowseTreeTest, WithoutADirectoryTheTreeStaysEmpty) {
  net->SetDirectoryAvailable(false);
  nwlib::TNWBase unreachable;
  tree.SetNWBase(&unreachable);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
}

}  // namespace
