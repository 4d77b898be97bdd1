// When a watcher looks at its server, told the time: one round before each pass, at once when
// asked, never while it rests after a failure; and which round a pass waits for.

#include "platform/ipp/round_schedule.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using ipp::Clock;
using std::chrono::milliseconds;
using testing_support::PrintTo;

const Clock::time_point kStart = Clock::now();
Clock::time_point At(int ms) { return kStart + milliseconds(ms); }

// A round that began at `beganMs` and, unless it is still under way, ended at `endedMs`; Pass
// runs it.
struct PastRound {
  int beganMs;
  std::optional<int> endedMs;
  bool failed = false;
};

void Pass(ipp::RoundSchedule& schedule, const std::optional<PastRound>& round) {
  if (!round) return;
  schedule.Begin(At(round->beganMs));
  if (round->endedMs) schedule.End(At(*round->endedMs), round->failed);
}

// Failures (F) and successes (S) of rounds in a row, each begun as soon as it was due, and the
// rest that follows the last of them.
struct RestCase {
  const char* name;
  std::string outcomes;
  milliseconds rest;
};

class BackOffs : public ::testing::TestWithParam<RestCase> {};

// The rounds' rest and the event side's are one back-off.
TEST_P(BackOffs, BeginAtOneSecondDoubleUpToThirtyAndEndWithASuccess) {
  const ipp::Pacing pacing;
  ipp::BackOff back(pacing);
  ipp::RoundSchedule schedule(pacing);
  Clock::time_point now = kStart;
  for (const char outcome : GetParam().outcomes) {
    const auto due = schedule.Next(now);
    if (due) now = std::max(now, *due);
    schedule.Begin(now);
    schedule.End(now, outcome == 'F');
    if (outcome == 'F') back.Failed(now);
    else back.Succeeded();
    schedule.Ask();
  }
  EXPECT_EQ(std::max(back.Until(), now) - now, GetParam().rest);
  EXPECT_EQ(schedule.Next(now), now + GetParam().rest) << "the next round asked for";
  EXPECT_EQ(back.Resting(now), GetParam().rest > 0ms);
}

INSTANTIATE_TEST_SUITE_P(Rows, BackOffs,
                         ::testing::Values(RestCase{"OneFailure", "F", 1s}, RestCase{"ThreeInARow", "FFF", 4s},
                                           RestCase{"SixInARow", "FFFFFF", 30s},
                                           RestCase{"TenInARow", "FFFFFFFFFF", 30s}, RestCase{"ASuccess", "FFFFS", 0s},
                                           RestCase{"AFailureAfterASuccess", "FFFFFSF", 1s}),
                         testing_support::RowName());

// A pass expected at `passMs` (none: passes come only when asked for), a round asked for or not,
// and when the next round is due seen at `nowMs`.
struct NextCase {
  const char* name;
  std::optional<int> passMs;
  std::optional<PastRound> round;
  bool asked;
  int nowMs;
  std::optional<int> dueMs;
};

class NextRounds : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextRounds, ComeOnceBeforeEachPassAtOnceWhenAskedAndNeverWhileResting) {
  const NextCase& c = GetParam();
  ipp::RoundSchedule schedule{ipp::Pacing{}};
  Pass(schedule, c.round);
  if (c.passMs) schedule.ExpectPass(At(*c.passMs));
  if (c.asked) schedule.Ask();
  const auto due = schedule.Next(At(c.nowMs));
  if (c.dueMs) EXPECT_EQ(due, At(*c.dueMs));
  else EXPECT_EQ(due, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NextRounds,
    ::testing::Values(NextCase{"NothingWithoutPasses", {}, {}, false, 0, {}},
                      NextCase{"TheShortestLeadBeforeAPass", 2000, {}, false, 0, 1900},
                      // The lead is the time the latest round took, and a margin.
                      NextCase{"AsLongBeforeAsTheLatestRoundTook", 4000, PastRound{0, 200}, false, 300, 3700},
                      NextCase{"AtMostTheLongestLeadBefore", 4000, PastRound{0, 1000}, false, 1100, 3650},
                      NextCase{"OneForEachPass", 2000, PastRound{1900, 1950}, false, 1960, {}},
                      NextCase{"TheNextPassesRound", 4000, PastRound{1900, 1950}, false, 1960, 3850},
                      NextCase{"AtOnceWhenAsked", {}, PastRound{0, 100}, true, 500, 500},
                      NextCase{"AskedAfterAFailureOnceRested", {}, PastRound{0, 100, true}, true, 200, 1100},
                      NextCase{"APassesRoundAfterAFailureOnceRested", 800, PastRound{0, 100, true}, false, 200, 1100}),
    testing_support::RowName());

// Which round a pass waits for so that what is kept shows the server as it was at `sinceMs`,
// asked at `nowMs`: none when what is kept will do, or when no round can be waited for.
struct SinceCase {
  const char* name;
  std::optional<PastRound> round;
  int sinceMs;
  int nowMs;
  std::optional<quint64> wait;
};

class RoundsSince : public ::testing::TestWithParam<SinceCase> {};

TEST_P(RoundsSince, AreWaitedForUnlessWhatIsKeptWillDoOrNoneCanBe) {
  const SinceCase& c = GetParam();
  ipp::RoundSchedule schedule{ipp::Pacing{}};
  Pass(schedule, c.round);
  const auto wait = schedule.Since(At(c.sinceMs), At(c.nowMs));
  EXPECT_EQ(wait, c.wait);
  if (wait) {
    EXPECT_EQ(schedule.Next(At(c.nowMs)), At(c.nowMs)) << "the round waited for is due";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundsSince,
                         ::testing::Values(SinceCase{"TheFirstRound", {}, 0, 0, 1},
                                           SinceCase{"NoneWhenTheLatestBeganSince", PastRound{100, 150}, 100, 160, {}},
                                           SinceCase{"TheNextWhenTheLatestBeganBefore", PastRound{0, 50}, 10, 60, 2},
                                           SinceCase{"TheOneUnderWayWhenItBeganSince", PastRound{100, {}}, 50, 200, 1},
                                           SinceCase{"TheNextWhenTheOneUnderWayBeganBefore", PastRound{0, {}}, 100,
                                                     1000, 2},
                                           SinceCase{"NoneWhenTheOneUnderWayHasHung", PastRound{0, {}}, 100, 1600, {}},
                                           SinceCase{"NoneWhileResting", PastRound{0, 100, true}, 500, 600, {}},
                                           SinceCase{"TheNextOnceRested", PastRound{0, 100, true}, 500, 1200, 2}),
                         testing_support::RowName());

TEST(RoundSchedule, APassWaitsNoMoreOnceItsRoundIsDoneOrTheRoundsRest) {
  ipp::RoundSchedule schedule{ipp::Pacing{}};
  const quint64 round = schedule.Ask();
  EXPECT_FALSE(schedule.Done(round, At(0)));
  EXPECT_EQ(schedule.Begin(At(0)), round);
  EXPECT_FALSE(schedule.Done(round, At(10)));
  schedule.End(At(20), false);
  EXPECT_TRUE(schedule.Done(round, At(20)));

  const quint64 next = schedule.Ask();
  schedule.Begin(At(30));
  schedule.End(At(40), true);
  EXPECT_TRUE(schedule.Done(next + 1, At(50))) << "resting";
  EXPECT_FALSE(schedule.Done(next + 1, At(1040))) << "rested";
}

// What tests and benchmarks ask to catch up with the server is not put off by a rest.
TEST(RoundSchedule, ARoundAskedWithoutRestIsDueAtOnceAndTheNextFailureStillRestsLonger) {
  ipp::RoundSchedule schedule{ipp::Pacing{}};
  schedule.Begin(At(0));
  schedule.End(At(10), true);
  const quint64 round = schedule.AskWithoutRest();
  EXPECT_EQ(schedule.Next(At(20)), At(20));
  EXPECT_EQ(schedule.Begin(At(20)), round);
  schedule.End(At(30), true);
  EXPECT_EQ(schedule.Next(At(30)), std::nullopt) << "nothing asked, no pass";
  schedule.Ask();
  EXPECT_EQ(schedule.Next(At(30)), At(2030)) << "two failures in a row";
}

}  // namespace
