// The tree's expand and collapse events keep a queue's wish to show its jobs, and re-read it.

#include "tests/support/tree_clicks.h"
#include "tests/support/window_test.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using simnet::Operation;

// Clicks the button beside Q1 in a shown main window and checks the node, its queue record and the
// number of job reads the simulated network counted. SetUp starts with Q1 open and showing three
// jobs, so a test's first click collapses and its second expands. Changes to the simulated queue
// reach the tree only through a read, which is how the tests tell whether one took place.
class TreeEventsTest : public FixtureWindowTest {
 protected:
  void SetUp() override {
    FixtureWindowTest::SetUp();
    Start({kQ1, kQ2});
    ShowMainWindow(*main);
  }
  TTreeNode* Q1Node() const { return main->TreeView1->TopNode(0); }
  void ClickButton() { ClickTree(*main, Qt::LeftButton, PointOn(*main, Q1Node(), ui::Hit::OnButton)); }
};

TEST_F(TreeEventsTest, TheExpandButtonTurnsTheWishOverAndReReadsTheQueue) {
  ASSERT_TRUE(Q1Node()->isExpanded());
  const int reads = net->Calls(Operation::Jobs);
  ClickButton();
  EXPECT_FALSE(Q1Node()->isExpanded());
  EXPECT_FALSE(TMain::QueueData(Q1Node())->Expanded);
  EXPECT_EQ(Q1Node()->text(0), "Q1 (3)");
  EXPECT_EQ(net->Calls(Operation::Jobs), reads + 1);

  // Takes a job away on the server side only, so the count of 2 below can come from nothing but a
  // new read.
  net->FindQueue(kQ1)->jobs.pop_back();
  ClickButton();
  EXPECT_TRUE(Q1Node()->isExpanded());
  EXPECT_TRUE(TMain::QueueData(Q1Node())->Expanded);
  EXPECT_EQ(Q1Node()->text(0), "Q1");
  EXPECT_EQ(Q1Node()->childCount(), 2) << "the expansion re-read the queue";
  EXPECT_EQ(net->Calls(Operation::Jobs), reads + 2) << "the read's own expansion does not read again";
}

TEST_F(TreeEventsTest, DuringAHaltTheWishChangesAtOnceAndTheReadWaitsForTheHaltsEnd) {
  ClickButton();
  // Set after the collapse, so only the expansion meets the halt: Expanded turns true while the
  // three old nodes stay.
  main->MenuOpen = true;
  net->FindQueue(kQ1)->jobs.pop_back();
  const int reads = net->Calls(Operation::Jobs);
  ClickButton();
  EXPECT_TRUE(TMain::QueueData(Q1Node())->Expanded);
  EXPECT_EQ(Q1Node()->childCount(), 3);
  EXPECT_EQ(net->Calls(Operation::Jobs), reads);
  main->UpdateButtonClick(main->UpdateButton);
  EXPECT_EQ(Q1Node()->childCount(), 2);
  EXPECT_EQ(Q1Node()->text(0), "Q1");
}

TEST_F(TreeEventsTest, ACollapseWhoseReadFailsTakesTheQueueOut) {
  // Only Q1's reads fail, so Q2 moves up to top position 0.
  net->Fail(Operation::Jobs, QStringLiteral("gone"), kQ1);
  ClickButton();
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  EXPECT_EQ(main->TreeView1->TopNode(0)->text(0), "Q2");
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(answers.Seen()[0].text, "Could not read Queue because:\rgone");
}

}  // namespace
