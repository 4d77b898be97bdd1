// The print queue control: a cursor on one queue, its job snapshot and its failures.

#include "control/NWPrtQAdmLib_TLB.h"
#include "tests/support/fixture_network.h"
#include "tests/support/failure_of.h"
#include "tests/support/qt_print.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace NWPrtQAdmLib_TLB;
using namespace testing_support;
using simnet::Operation;

class PrintControl : public ::testing::Test {
 protected:
  // Members are made in the order they are declared, and the control's constructor throws when no
  // network is installed, so the network has to stay first.
  simnet::SimNetwork& net = InstallFixtureNetwork();
  TNWPrtQAdm control;
};

TEST_F(PrintControl, SelectingAQueueGivesItsPropertiesInTheNetworksSpelling) {
  // Typed in lower case on purpose: the name read back must be the directory's spelling, not the
  // text that was passed in.
  control.SetFullName(QStringLiteral("nds:\\\\t\\acme\\sales\\q1"));
  EXPECT_EQ(control.FullName(), kQ1);
  EXPECT_EQ(control.QueueName(), "Q1");
  EXPECT_EQ(control.Description(), "Sales printer");
  EXPECT_EQ(control.HostServer(), "NDS:\\\\T\\ACME\\FS1");
  EXPECT_EQ(control.IsHeld(), kOleFalse);
  EXPECT_EQ(control.CanSubmitJobs(), kOleTrue);
}

TEST_F(PrintControl, ReadsWithNothingSelectedFailClearly) {
  control.SetFullName(kQ1);
  // An empty name clears the selection. Selecting a queue first shows that the old one's
  // properties are really gone, not just never read.
  control.SetFullName(QString());
  const std::vector<std::function<void()>> reads = {
      [&] { control.FullName(); },      [&] { control.QueueName(); },  [&] { control.Description(); },
      [&] { control.PrintJobs(); },     [&] { control.HostServer(); }, [&] { control.IsHeld(); },
      [&] { control.CanSubmitJobs(); }, [&] { control.HoldQueue(); },  [&] { control.SetCanSubmitJobs(kOleTrue); }};
  // The two calls that change the queue are held to the same message as the reads.
  for (const auto& read : reads) EXPECT_EQ(FailureOf(read), "No print queue is selected.");
}

TEST_F(PrintControl, AnUnknownQueueOrTreeFailsWithAMessageThatNamesIt) {
  EXPECT_EQ(FailureOf([&] { control.SetFullName(QStringLiteral("NDS:\\\\T\\ACME\\Q9")); }),
            "The print queue NDS:\\\\T\\ACME\\Q9 does not exist.");
  EXPECT_EQ(FailureOf([&] { control.SetFullName(QStringLiteral("NDS:\\\\OTHER\\ACME\\Q2")); }),
            "The directory tree OTHER cannot be found.");
  EXPECT_EQ(FailureOf([&] { control.SetFullName(QStringLiteral("NDS:\\\\T\\ACME\\SALES")); }),
            "The print queue NDS:\\\\T\\ACME\\SALES does not exist.")
      << "a container is no queue";
  EXPECT_EQ(FailureOf([&] { control.SetFullName(QStringLiteral("Q1.SALES.ACME")); }),
            "Not a print queue name: Q1.SALES.ACME");
  EXPECT_EQ(FailureOf([&] { control.QueueName(); }), "No print queue is selected.")
      << "a failed selection leaves nothing selected";
}

TEST_F(PrintControl, TheJobCollectionIsOneSnapshotReadByPositionOrIdentifier) {
  control.SetFullName(kQ1);
  // The count is taken after the selection and compared as a difference, so reads made while
  // selecting do not matter.
  const int reads = net.Calls(Operation::Jobs);
  const auto jobs = control.PrintJobs();
  net.FindQueue(kQ1)->jobs.clear();  // later changes do not reach a collection already taken
  EXPECT_EQ(net.Calls(Operation::Jobs), reads + 1);
  ASSERT_EQ(jobs->Count(), 3);
  // Positions start at 0, so 1 is the second of the jobs 101, 102 and 103.
  const INWPrintJob second = jobs->Item(1);
  EXPECT_EQ(second.ID(), "102");
  EXPECT_EQ(second.Owner().Name(), "NDS:\\\\T\\ACME\\SALES\\LCHEN");
  EXPECT_EQ(second.Description(), "Letter");
  EXPECT_EQ(second.Status(), "Printing");
  // A string is taken as a job identifier and a number as a position; "103" would be far out of
  // range as a position.
  EXPECT_EQ(jobs->Item(QStringLiteral("103")).Flags(), network::kUserHold);
  EXPECT_EQ(FailureOf([&] { jobs->Item(3); }), "There is no job at position 3 in the print queue.");
  EXPECT_EQ(FailureOf([&] { jobs->Item(QStringLiteral("999")); }), "There is no job 999 in the print queue.");
  // The empty identifier leaves two blanks in the message.
  EXPECT_EQ(FailureOf([&] { jobs->Item(QString()); }), "There is no job  in the print queue.");
}

TEST_F(PrintControl, JobActionsReachTheNetwork) {
  control.SetFullName(kQ1);
  auto jobs = control.PrintJobs();
  EXPECT_EQ(jobs->Item(0).Hold(), kOleTrue);
  EXPECT_EQ(jobs->Item(1).Hold(), kOleFalse) << "a job being printed cannot be paused";
  EXPECT_EQ(jobs->Item(2).Resume(), kOleTrue);
  EXPECT_EQ(jobs->Item(QStringLiteral("102")).Resume(), kOleFalse) << "a job that was not held";
  // Job 103 takes the place of 101, which gives 103, 101, 102; removing 102 then leaves 103 and
  // 101. The old collection still serves for these calls, as its items name jobs by identifier,
  // but the outcome has to be read from a new one.
  jobs->Item(QStringLiteral("103")).Move(QVariant(QStringLiteral("101")));
  jobs->Remove(QStringLiteral("102"));
  const auto after = control.PrintJobs();
  ASSERT_EQ(after->Count(), 2);
  EXPECT_EQ(after->Item(0).ID(), "103");
  // Job 103 was on user hold and became ready through Resume, while 101 is now held through the
  // first call above.
  EXPECT_EQ(after->Item(0).Status(), "Ready");
  EXPECT_EQ(after->Item(1).ID(), "101");
  EXPECT_EQ(after->Item(1).Status(), "User Hold");
  after->RemoveAll();
  EXPECT_EQ(control.PrintJobs()->Count(), 0);
}

TEST_F(PrintControl, QueueSwitchesReachTheNetworkAndReadBack) {
  control.SetFullName(kQ2);
  control.HoldQueue();
  control.SetCanSubmitJobs(0);
  EXPECT_TRUE(net.FindQueue(kQ2)->paused);
  EXPECT_FALSE(net.FindQueue(kQ2)->accepting);
  // Selecting nothing and then the queue again starts from a new selection, so the values below
  // are not just what the setters left in the control.
  control.SetFullName(QString());
  control.SetFullName(kQ2);
  // Compared with 0 because just zero or not zero counts as the answer here.
  EXPECT_NE(control.IsHeld(), 0);
  EXPECT_EQ(control.CanSubmitJobs(), 0);
  control.SetCanSubmitJobs(5);  // any value but 0 is true
  control.ReleaseQueue();
  EXPECT_TRUE(net.FindQueue(kQ2)->accepting);
  EXPECT_FALSE(net.FindQueue(kQ2)->paused);
}

TEST_F(PrintControl, ScriptedFailuresCarryTheirMessage) {
  control.SetFullName(kQ1);
  net.Fail(Operation::RemoveAllJobs, QStringLiteral("No rights to this queue."));
  EXPECT_EQ(FailureOf([&] { control.PrintJobs()->RemoveAll(); }), "No rights to this queue.");
  // A failed removal must leave the three jobs in place.
  EXPECT_EQ(net.FindQueue(kQ1)->jobs.size(), 3u);
}

TEST(PrintControlCreation, FailsWithoutANetwork) {
  // Takes away the network an earlier test may have left; the fixture above installs a new one for
  // each of its tests.
  network::InstallNetwork(nullptr);
  EXPECT_THROW(TNWPrtQAdm(), EPrintQueueError);
}

}  // namespace
