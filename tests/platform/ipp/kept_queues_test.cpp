// What a watcher keeps of its queues: a read begun earlier never overwrites a later one, a
// failure is raised once unless a later read succeeded, and a queue comes due for a whole read
// after its interval.

#include "platform/ipp/job_reading.h"
#include "platform/ipp/kept_queues.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using ipp::Clock;
using testing_support::PrintTo;

// Drives ipp::KeptQueues by hand, with no server behind it. A test watches a queue, draws a ticket
// for each read and hands in what the read found together with that ticket; the tickets, not the
// order of the calls, decide which read is the later one. Time is passed in too, as offsets from
// this one moment, so no test has to wait. The later tests follow what else rests on the kept
// reads: shared job details, the reads older than a subscription and the ends of jobs that left.
const Clock::time_point kStart = Clock::now();

network::QueueState StateSaying(const QString& description) {
  network::QueueState state;
  state.description = description;
  return state;
}

// The id is the same each time, so two such lists differ in their description alone.
std::vector<network::Job> JobsSaying(const QString& description) {
  network::Job job;
  job.id = QStringLiteral("1");
  job.description = description;
  return {job};
}

// Reads of a watched queue that began in the order of their tickets, as the letters name them
// (a, b, c), and end in the order of the row: each step keeps what its read found. 's' a state,
// 'j' jobs, 'f' a failure; "sb ja" is the state of read b kept, then the jobs of read a.
struct OrderCase {
  const char* name;
  // Three characters a step: the kind, the read's letter and a space, which the last step lacks.
  std::string steps;
  // Stays "watched", the text given at the start, when no state read of the row was kept.
  const char* state;  // the read whose state is kept
  const char* jobs;   // the read whose jobs are kept
  bool fails;         // the next read raises a failure
};

class ReadsInAnyOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ReadsInAnyOrder, KeepWhatTheLatestBegunFound) {
  const OrderCase& c = GetParam();
  ipp::KeptQueues kept(QStringLiteral("me"));
  // The state and jobs kept at the start take their tickets before read a, so each of the reads a,
  // b and c counts as later than they do.
  kept.Watch(QStringLiteral("P1"), StateSaying(QStringLiteral("watched")), kept.Ticket(), kStart);
  kept.KeepJobs(QStringLiteral("P1"), JobsSaying(QStringLiteral("watched")), kept.Ticket());
  // Read a has this ticket, and the two drawn next and not stored belong to b and c. The loop
  // works them out again by counting on from the first, which relies on tickets rising by one.
  const quint64 first = kept.Ticket();
  kept.Ticket();
  kept.Ticket();
  // For "sb ja", five characters long, the steps start at 0 and 3. The next start, 6, is past the
  // end.
  for (std::size_t step = 0; step + 1 < c.steps.size(); step += 3) {
    // The letter's distance from 'a' gives the ticket: c is first + 2.
    const quint64 ticket = first + static_cast<quint64>(c.steps[step + 1] - 'a');
    const QString read(QChar::fromLatin1(c.steps[step + 1]));
    // The queue is named p1 here and P1 for the jobs, and both must reach the same one.
    if (c.steps[step] == 's') kept.KeepState(QStringLiteral("p1"), StateSaying(read), ticket);
    if (c.steps[step] == 'j') kept.KeepJobs(QStringLiteral("P1"), JobsSaying(read), ticket);
    if (c.steps[step] == 'f') kept.KeepFailure(QStringLiteral("p1"), "failed " + read, ticket);
  }
  // State and jobs are looked at before the failure is taken, because taking it ends the watch and
  // leaves nothing to look up.
  EXPECT_EQ(kept.State(QStringLiteral("P1"))->description, QString::fromLatin1(c.state));
  EXPECT_EQ(kept.Jobs(QStringLiteral("P1")).value()->front().description, QString::fromLatin1(c.jobs));
  const auto failure = kept.TakeFailure(QStringLiteral("P1"));
  EXPECT_EQ(failure.has_value(), c.fails);
  if (c.fails) {
    EXPECT_FALSE(kept.TakeFailure(QStringLiteral("P1"))) << "raised once";
    EXPECT_TRUE(kept.Empty()) << "no longer watched";
  }
}

// State and jobs are each compared with their own last read: in "sb ja" the jobs of a are kept
// although the state of b is later. A failure is weighed against both kinds, so in "fa jb" the
// jobs of b cancel the failure of a. In "fb sa" the state of a is newer than the one from the
// start and is kept, yet the failure of b is later still and is raised.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadsInAnyOrder,
    ::testing::Values(OrderCase{"StatesInOrder", "sa sb", "b", "watched", false},
                      OrderCase{"AnEarlierStateLast", "sb sa", "b", "watched", false},
                      OrderCase{"AnEarlierJobsReadLast", "jc ja jb", "watched", "c", false},
                      OrderCase{"AStateAndJobsEachTheirOwn", "sb ja", "b", "a", false},
                      OrderCase{"AFailureOfTheLatest", "sa fb", "a", "watched", true},
                      OrderCase{"AFailureOfAnEarlierReadLast", "sb fa", "b", "watched", false},
                      OrderCase{"AFailureThenALaterSuccess", "fa jb", "watched", "b", false},
                      OrderCase{"ALaterFailureThenAnEarlierSuccess", "fb sa", "a", "watched", true},
                      OrderCase{"AnEarlierFailureAfterALaterOne", "fb fa", "watched", "watched", true}),
    testing_support::RowName());

// When a queue watched at `watchedMs` and read whole at `readWholeMs` (if at all) comes due for a
// whole read again, at the program's own interval.
struct DueCase {
  const char* name;
  // Seconds after kStart; empty when there was no whole read, and the interval then runs from the
  // start of the watch.
  std::optional<int> readWholeS;
  int nowS;
  bool due;
};

class WholeReads : public ::testing::TestWithParam<DueCase> {};

TEST_P(WholeReads, ComeDueOnceTheirIntervalHasPassed) {
  const DueCase& c = GetParam();
  ipp::KeptQueues kept(QStringLiteral("me"));
  kept.Watch(QStringLiteral("P1"), {}, kept.Ticket(), kStart);
  if (c.readWholeS) kept.ReadWhole(QStringLiteral("P1"), kStart + std::chrono::seconds(*c.readWholeS));
  // The interval is the default of ipp::Pacing, which the rows take to be 120 seconds. After a
  // whole read at 60, the queue is not due at 179, when 119 have passed, but is at 180.
  const auto due = kept.DueWhole(kStart + std::chrono::seconds(c.nowS), ipp::Pacing{}.fullReadEvery);
  EXPECT_EQ(due, c.due ? std::set<QString>{QStringLiteral("p1")} : std::set<QString>{});
}

INSTANTIATE_TEST_SUITE_P(Rows, WholeReads,
                         ::testing::Values(DueCase{"JustWatched", {}, 0, false},
                                           DueCase{"WithinTwoMinutesOfWatching", {}, 119, false},
                                           DueCase{"TwoMinutesAfterWatching", {}, 120, true},
                                           DueCase{"WithinTwoMinutesOfAWholeRead", 60, 179, false},
                                           DueCase{"TwoMinutesAfterAWholeRead", 60, 180, true}),
                         testing_support::RowName());

TEST(KeptQueues, GoByTheNameInAnyCaseAndTellTheServersOwnSpelling) {
  ipp::KeptQueues kept(QStringLiteral("me"));
  network::QueueState state;
  state.name = QStringLiteral("Laser");
  // True tells that the watch is new; the same name in other letters then gives false.
  EXPECT_TRUE(kept.Watch(QStringLiteral("LASER"), state, kept.Ticket(), kStart));
  EXPECT_FALSE(kept.Watch(QStringLiteral("laser"), state, kept.Ticket(), kStart)) << "watched already";
  EXPECT_EQ(kept.Watched(), std::set<QString>{QStringLiteral("laser")});
  EXPECT_EQ(kept.NameOf(QStringLiteral("laser")), QStringLiteral("Laser"));
  // A queue that is not watched has no known spelling, so the name comes back as it was asked.
  EXPECT_EQ(kept.NameOf(QStringLiteral("Other")), QStringLiteral("Other"));
  kept.Forget(QStringLiteral("Laser"));
  EXPECT_TRUE(kept.Empty());
  EXPECT_FALSE(kept.State(QStringLiteral("laser")));
}

TEST(KeptQueues, TheSameJobsStayTheSameReadAndAQueueNotWatchedKeepsNone) {
  ipp::KeptQueues kept(QStringLiteral("me"));
  kept.Watch(QStringLiteral("P1"), {}, kept.Ticket(), kStart);
  EXPECT_FALSE(kept.Jobs(QStringLiteral("P1"))) << "no jobs read yet";
  const network::JobsRead read = kept.KeepJobs(QStringLiteral("P1"), JobsSaying(QStringLiteral("a")), kept.Ticket());
  // A later ticket with equal jobs gives back the read already kept, so a caller can tell by
  // comparing reads that nothing changed.
  EXPECT_EQ(kept.KeepJobs(QStringLiteral("P1"), JobsSaying(QStringLiteral("a")), kept.Ticket()), read);
  EXPECT_NE(kept.KeepJobs(QStringLiteral("P1"), JobsSaying(QStringLiteral("b")), kept.Ticket()), read);

  // The caller still gets the jobs of a queue that is not watched, but nothing is stored for it.
  const network::JobsRead other = kept.KeepJobs(QStringLiteral("P2"), JobsSaying(QStringLiteral("c")), kept.Ticket());
  EXPECT_EQ(other->front().description, QStringLiteral("c"));
  EXPECT_FALSE(kept.Jobs(QStringLiteral("P2")));
}

// A Get-Jobs answer of jobs 1 and 2 held by these owners, read as a watcher reads it: the jobs of
// one answer share their owners' texts and their details.
std::vector<network::Job> ReadOwnedBy(const char* first, const char* second, const char* holdSecond = "no-hold") {
  std::unique_ptr<ipp_t, decltype(&ippDelete)> answer(ippNew(), &ippDelete);
  int id = 0;
  // Job 1 is always "no-hold"; only the second job's hold can be varied, so a test can change one
  // job and leave its neighbour as it was.
  for (const auto& [owner, hold] : {std::pair{first, "no-hold"}, std::pair{second, holdSecond}}) {
    ippAddSeparator(answer.get());
    ippAddInteger(answer.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", ++id);
    ippAddString(answer.get(), IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, owner);
    ippAddString(answer.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, hold);
  }
  return ipp::ReadJobs(answer.get(), QStringLiteral("T"));
}

TEST(KeptQueues, JobsReadAgainFromAnotherAnswerAreTheKeptReadAndAChangeOfOneLeavesTheOthersAlone) {
  ipp::KeptQueues kept(QStringLiteral("me"));
  kept.Watch(QStringLiteral("P1"), {}, kept.Ticket(), kStart);
  const network::JobsRead first = kept.KeepJobs(QStringLiteral("P1"), ReadOwnedBy("ann", "ann"), kept.Ticket());
  ASSERT_TRUE(first->at(0).details.SameAs(first->at(1).details)) << "the jobs of one answer share";
  EXPECT_EQ(kept.KeepJobs(QStringLiteral("P1"), ReadOwnedBy("ann", "ann"), kept.Ticket()), first)
      << "texts of their own, the same jobs";

  // Only the owner of job 2 changes. That makes a new read, while the earlier one must go on
  // saying ann for it.
  const network::JobsRead owner = kept.KeepJobs(QStringLiteral("P1"), ReadOwnedBy("ann", "bob"), kept.Ticket());
  ASSERT_NE(owner, first);
  EXPECT_EQ(owner->at(0).owner, QStringLiteral("NDS:\\\\T\\ann"));
  EXPECT_EQ(owner->at(1).owner, QStringLiteral("NDS:\\\\T\\bob"));
  EXPECT_EQ(first->at(1).owner, QStringLiteral("NDS:\\\\T\\ann")) << "the read the window may still show";

  // The hold is part of the details that jobs may share, so a change written into a shared copy
  // would show in job 1 or in the read before; the checks below look at both.
  const network::JobsRead held = kept.KeepJobs(QStringLiteral("P1"), ReadOwnedBy("ann", "bob", "indefinite"),
                                               kept.Ticket());
  ASSERT_NE(held, owner);
  EXPECT_EQ(held->at(0).details->holdUntil, QStringLiteral("no-hold"));
  EXPECT_EQ(held->at(1).details->holdUntil, QStringLiteral("indefinite"));
  EXPECT_EQ(owner->at(1).details->holdUntil, QStringLiteral("no-hold"));
}

// Reads that began before a subscription was made may have missed its first events.
TEST(KeptQueues, TellWhichQueuesWereLastReadBeforeATicket) {
  ipp::KeptQueues kept(QStringLiteral("me"));
  kept.Watch(QStringLiteral("P1"), {}, kept.Ticket(), kStart);
  kept.KeepJobs(QStringLiteral("P1"), {}, kept.Ticket());
  kept.Watch(QStringLiteral("P2"), {}, kept.Ticket(), kStart);
  const quint64 subscribed = kept.Ticket();
  kept.KeepJobs(QStringLiteral("P2"), {}, kept.Ticket());
  // P2 has had its jobs read since the ticket, but its state dates from the watch before it. One
  // old read of the two is enough to be listed, and the state kept next takes P2 off the list.
  EXPECT_EQ(kept.ReadBefore(subscribed), (std::set<QString>{QStringLiteral("p1"), QStringLiteral("p2")}));
  kept.KeepState(QStringLiteral("P2"), {}, kept.Ticket());
  EXPECT_EQ(kept.ReadBefore(subscribed), std::set<QString>{QStringLiteral("p1")});
}

TEST(KeptQueues, HandTheEndingsOfTheirJobsWithTheirStateAndAskAfterTheUsersOwnOnce) {
  ipp::KeptQueues kept(QStringLiteral("me"));
  kept.Watch(QStringLiteral("P1"), {}, kept.Ticket(), kStart);
  network::Job mine;
  mine.id = QStringLiteral("7");
  mine.owner = QStringLiteral("NDS:\\\\T\\me");
  kept.KeepJobs(QStringLiteral("P1"), {mine}, kept.Ticket());
  // Job 7 is gone from this list with no end told, and it is the user's own, so it is now to be
  // asked after.
  kept.KeepJobs(QStringLiteral("P1"), {}, kept.Ticket());
  EXPECT_EQ(kept.TakeUnsettled(), std::make_optional(std::make_pair(QStringLiteral("p1"), QStringLiteral("7"))));
  EXPECT_FALSE(kept.TakeUnsettled());

  // Ends come in two ways: one at a time through Ended, and by queue in a set of changes. Both
  // land in the same list, in the order they were told.
  kept.Ended(QStringLiteral("p1"), {QStringLiteral("7"), QStringLiteral("Completed"), {}, {}});
  ipp::Changes changes;
  changes.ended[QStringLiteral("p1")] = {{QStringLiteral("8"), QStringLiteral("Aborted"), {}, {}}};
  // No queue of this name is watched, so its end must be passed over without harm to that of p1.
  changes.ended[QStringLiteral("gone")] = {{QStringLiteral("9"), QStringLiteral("Aborted"), {}, {}}};
  kept.KeepEndings(changes);
  const std::vector<network::JobEnd> ended = kept.State(QStringLiteral("P1"))->endedJobs;
  ASSERT_EQ(ended.size(), 2U);
  EXPECT_EQ(ended[0].id, QStringLiteral("7"));
  EXPECT_EQ(ended[1].id, QStringLiteral("8"));
}

}  // namespace
