// How the watcher learns how jobs ended: from the job-completed events of a server written for the
// tests, handed over with the queue's state; and what it keeps of them, bounded.

#include "platform/ipp/ipp_network.h"
#include "platform/ipp/job_endings.h"
#include "tests/servers/fake_ipp_server.h"
#include "tests/servers/server_view.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::FakeIppServer;
using testing_support::PrintTo;

// Tests how jobs' ends are learned, at two levels. The parameterised test runs the whole path: a
// fake server that takes subscriptions, the installed network watching its queue, a job added and
// then removed with a final state, and the end read back from the queue's endedJobs. It catches up
// with the servers between these steps, as each builds on the one before. The plain test drives
// ipp::JobEndings alone through Ended, Read, TakeUnsettled and Kept.
struct EndCase {
  const char* name;
  int state;
  const char* status;
};

class EndedOnAWatchedServer : public ::testing::TestWithParam<EndCase> {
 protected:
  // Runs after the test body, also when an ASSERT has left it early, so no row starts with the
  // network of the one before.
  void TearDown() override { network::InstallNetwork(nullptr); }
};

TEST_P(EndedOnAWatchedServer, IsHandedOverWithTheQueuesState) {
  FakeIppServer::Behaviour subscribing;
  subscribing.subscriptions = true;
  FakeIppServer server(subscribing);
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(server.Port());
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, tree}}));
  const QString queue = "NDS:\\\\" + tree + "\\P1";
  network::Network().Queue(queue, network::Reading::Kept);
  network::Network().Jobs(queue, network::Reading::Kept);
  testing_support::CatchUpWithServers();  // subscribed
  const int id = server.AddJob();
  // The job's arrival is taken in first, so that its removal below is a change of its own.
  testing_support::CatchUpWithServers();
  server.RemoveJob(id, 0, 0, GetParam().state);
  testing_support::CatchUpWithServers();
  const std::vector<network::JobEnd> ended = network::Network().Queue(queue, network::Reading::Kept).endedJobs;
  ASSERT_EQ(ended.size(), 1U);
  EXPECT_EQ(ended[0], (network::JobEnd{QString::number(id), GetParam().status, {}, {}}));
  const auto jobs = network::Network().Jobs(queue, network::Reading::Kept);
  EXPECT_TRUE(
      std::none_of(jobs->begin(), jobs->end(), [&](const network::Job& job) { return job.id == QString::number(id); }));
  // Told by the event: nothing is asked after it.
  const auto requests = server.Requests();
  EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const std::string& request) {
    return request.find("Get-Job-Attributes") != std::string::npos;
  }));
}

INSTANTIATE_TEST_SUITE_P(FakeServer, EndedOnAWatchedServer,
                         ::testing::Values(EndCase{"Aborted", IPP_JSTATE_ABORTED, "Aborted"},
                                           EndCase{"Cancelled", IPP_JSTATE_CANCELED, "Cancelled"},
                                           EndCase{"Printed", IPP_JSTATE_COMPLETED, "Completed"}),
                         testing_support::RowName());

// The owner carries the tree in front, as in NDS:\\T\me, while Read is given the bare user name.
network::Job JobOf(const QString& id, const QString& user) {
  network::Job job;
  job.id = id;
  job.owner = "NDS:\\\\T\\" + user;
  return job;
}

// Only the user's own jobs that left without an end known are asked after, each once; what is
// kept is bounded, the newest kept.
TEST(JobEndings, AskAfterTheUsersOwnJobsThatLeftOnceAndKeepTheNewestEnds) {
  ipp::JobEndings endings;
  endings.Ended({"1", "Completed", {}, {}});
  // The lists are the jobs before and after. Job 1 left with its end known, 3 belongs to another
  // user and 4 is still there, which leaves only 2 to ask after.
  endings.Read({JobOf("1", "me"), JobOf("2", "me"), JobOf("3", "other"), JobOf("4", "me")}, {JobOf("4", "me")}, "me");
  endings.Read({JobOf("2", "me")}, {}, "me");  // already to be asked after
  EXPECT_EQ(endings.TakeUnsettled(), std::optional<QString>("2"));
  EXPECT_EQ(endings.TakeUnsettled(), std::nullopt);

  endings.Read({JobOf("5", "me")}, {}, "me");
  endings.Ended({"5", "Aborted", {"aborted-by-system"}, {}});  // told meanwhile: not asked after
  EXPECT_EQ(endings.TakeUnsettled(), std::nullopt);

  // These ends fill all the room there is, so those of jobs 1 and 5 told above have to give way:
  // the ids left run from 10 to 9 + kMostKept.
  for (int id = 10; id < 10 + static_cast<int>(ipp::JobEndings::kMostKept); ++id)
    endings.Ended({QString::number(id), "Completed", {}, {}});
  const std::vector<network::JobEnd> kept = endings.Kept();
  ASSERT_EQ(kept.size(), ipp::JobEndings::kMostKept);
  EXPECT_EQ(kept.front().id, "10");
  EXPECT_EQ(kept.back().id, QString::number(9 + static_cast<int>(ipp::JobEndings::kMostKept)));

  std::vector<network::Job> many;
  // Twice as many jobs leave at once as may wait to be asked after; the surplus is dropped.
  for (int id = 100; id < 100 + 2 * static_cast<int>(ipp::JobEndings::kMostUnsettled); ++id)
    many.push_back(JobOf(QString::number(id), "me"));
  endings.Read(many, {}, "me");
  std::size_t asked = 0;
  while (endings.TakeUnsettled()) ++asked;
  EXPECT_EQ(asked, ipp::JobEndings::kMostUnsettled);
}

}  // namespace
