// The live simulation: print servers print ready jobs page by page, paused queues wait, held jobs
// stay, and what they printed stays in their history.

#include "platform/network/job_status.h"
#include "platform/simnet/sim_printing.h"
#include "tests/support/fixture_network.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using testing_support::MakeJob;

// Steps a one-queue simulated network beat by beat and checks what its job list and history then
// show. LiveWith fills the queue of a still network and hands that network to a live one; the
// tests call Beat themselves and read back through Jobs and EndedJobs. Loops that wait for a job
// to finish have an upper bound of beats, so a stuck job fails an expectation instead of hanging
// the run.
const QString kQueue = QStringLiteral("NDS:\\\\T\\ACME\\Q");

std::unique_ptr<simnet::LiveNetwork> LiveWith(std::vector<network::Job> jobs, bool paused = false) {
  auto still = std::make_unique<simnet::SimNetwork>();
  // The reference points into the network `still` owns, so the queue is filled before that network
  // is moved into the live one.
  simnet::SimQueue& queue = still->AddQueue(kQueue, {}, QStringLiteral("NDS:\\\\T\\ACME\\FS1"));
  queue.jobs = std::move(jobs);
  queue.paused = paused;
  queue.accepting = false;  // no new arrivals: the test watches the jobs it gave
  return std::make_unique<simnet::LiveNetwork>(std::move(still), 1000000);
}

QStringList Statuses(simnet::LiveNetwork& net) {
  QStringList statuses;
  const network::JobsRead jobs = net.Jobs(kQueue, network::Reading::Kept);
  for (const network::Job& job : *jobs) statuses << job.id + ":" + job.details->status;
  return statuses;
}

TEST(LiveNetwork, PrintsTheFirstReadyJobUntilItIsDoneAndSkipsHeldOnes) {
  auto net = LiveWith(
      {MakeJob("1", {}, "held", "User Hold", network::kUserHold), MakeJob("2", {}, "a"), MakeJob("3", {}, "b")});
  net->Beat();
  EXPECT_EQ(Statuses(*net), (QStringList{"1:User Hold", "2:Printing", "3:Ready"}));
  // Stops at the beat that takes job 2 off the list, so the next check also shows that job 3 has
  // not started in that same beat.
  for (int beat = 0; beat < 8 && Statuses(*net).size() == 3; ++beat) net->Beat();
  EXPECT_EQ(Statuses(*net), (QStringList{"1:User Hold", "3:Ready"}));
}

TEST(LiveNetwork, APausedQueuePrintsNothing) {
  auto net = LiveWith({MakeJob("1", {}, "a")}, true);
  for (int beat = 0; beat < 10; ++beat) net->Beat();
  EXPECT_EQ(Statuses(*net), QStringList{"1:Ready"});
}

TEST(LiveNetwork, NewJobsArriveWhileTheQueueTakesThem) {
  auto net = LiveWith({}, true);
  // LiveWith turned arrivals off; the queue stays paused so that what arrives is not printed away
  // before the check.
  net->FindQueue(kQueue)->accepting = true;
  for (int beat = 0; beat < 60; ++beat) net->Beat();
  const auto jobs = *net->Jobs(kQueue, network::Reading::Kept);
  ASSERT_FALSE(jobs.empty());
  EXPECT_TRUE(jobs[0].owner.startsWith("NDS:\\\\T\\ACME\\")) << "users live beside the print server";
}

TEST(LiveNetwork, AQueueStartsWithAHistoryAndAPrintedJobJoinsItNewestFirstWithItsPages) {
  auto net = LiveWith({MakeJob("1", {}, "a")});
  // Read before the first beat and compared at the end with size() + 1, so this reading must not
  // grow with the history.
  const network::EndedRead history = *net->EndedJobs(kQueue);
  ASSERT_FALSE(history->empty()) << "the demo's window is filled from the start";
  for (std::size_t at = 1; at < history->size(); ++at) EXPECT_GE((*history)[at - 1].ended, (*history)[at].ended);
  net->Beat();
  // A copy, since its page count is still needed after the job has left the queue.
  const network::Job printing = net->Jobs(kQueue, network::Reading::Kept)->front();
  EXPECT_EQ(printing.details->status, network::status::kPrinting);
  EXPECT_EQ(printing.details->impressionsCompleted, 1);
  EXPECT_GT(printing.details->impressions, 1);
  for (int beat = 0; beat < 8 && !net->Jobs(kQueue, network::Reading::Kept)->empty(); ++beat) net->Beat();
  const network::EndedJob done = (*net->EndedJobs(kQueue))->front();
  EXPECT_EQ(done.id, "1");
  EXPECT_EQ(done.status, network::status::kCompleted);
  EXPECT_EQ(done.pages, printing.details->impressions);
  EXPECT_TRUE(done.preserved);
  EXPECT_EQ((*net->EndedJobs(kQueue))->size(), history->size() + 1);
}

}  // namespace
