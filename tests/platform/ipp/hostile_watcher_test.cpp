// Print servers whose event side misbehaves, or that misbehave once their queue is watched, while
// the main window watches them. Each row checks what every misbehaving server must leave intact
// (see WatchHostileServer): a watcher paces its requests after failures, clamps the interval a
// server asks for, keeps at most one subscription, reads sequence numbers without overflow, takes
// numbers that go back or repeat for a lost subscription, and reads every queue in full at least
// once each interval of its pacing (two minutes in the program) whatever the events say.

#include "tests/platform/ipp/hostile_watch.h"
#include "tests/support/named_cases.h"

namespace {

using namespace testing_support;
using Wire = FakeIppServer::Wire;
using Events = FakeIppServer::Events;
using From = FakeIppServer::From;

// Bounded staleness: a queue is read in full once each interval whatever its events say. The
// interval is short here, so that a queue whose events stopped shows its jobs within it and a
// pass, not never.
ipp::Pacing FullReadsEvery3Seconds() {
  ipp::Pacing pacing;
  pacing.fullReadEvery = std::chrono::seconds(3);
  return pacing;
}

using HostileWatchedServers = HostileServers;

TEST_P(HostileWatchedServers, ArePacedReadAgainAndLeaveNoSubscriptionBehind) { WatchHostileServer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Events, HostileWatchedServers,
    ::testing::Values(HostileCase{"EventFetchReset", Subscribing(Events::ResetFetch)},
                      HostileCase{"NoGetInterval", Subscribing(Events::NoInterval)},
                      HostileCase{"ZeroGetInterval", Subscribing(Events::ZeroInterval)},
                      HostileCase{"AbsurdGetInterval", Subscribing(Events::AbsurdInterval)},
                      HostileCase{"NegativeGetInterval", Subscribing(Events::NegativeInterval)},
                      HostileCase{"BusyToSubscriptions", Subscribing(Events::BusySubscribing)},
                      HostileCase{"BusyToEventFetches", Subscribing(Events::BusyFetching)},
                      HostileCase{"LargestSequenceNumber", Subscribing(Events::LargestNumber)},
                      HostileCase{"NumbersGoBack", Subscribing(Events::NumbersGoBack)},
                      HostileCase{"NumbersRepeat", Subscribing(Events::NumbersRepeat)},
                      HostileCase{.name = "EventsStopWhileJobsChange",
                                  .behaviour = Subscribing(Events::Stop),
                                  .catchUpSeconds = 7,
                                  .pacing = FullReadsEvery3Seconds()},
                      HostileCase{"FloodOfEvents", Subscribing(Events::Flood)},
                      // Ending the subscription whose answer was lost: one, not the thousands the server claims.
                      HostileCase{"ClaimsThousandsOfOurSubscriptions", Subscribing(Events::ClaimsMany)},
                      // Events of another subscription among the program's own: passed over, and the subscription kept.
                      HostileCase{"EventsOfAnotherSubscription",
                                  Subscribing(Events::ForeignEvents),
                                  From::Start,
                                  nullptr,
                                  true,
                                  6,
                                  false,
                                  {},
                                  true},
                      // The head may have come whole within a watcher's longer bound: the answer then began.
                      HostileCase{"TrickleAtStart", Subscribing(Events::Sound, Wire::Trickle), From::Start,
                                  "stopped answering: (no answer|its answer did not end) within 4 seconds\\."},
                      HostileCase{"TrickleWhileWatched", Subscribing(Events::Sound, Wire::Trickle), From::Told,
                                  "stopped answering: (no answer|its answer did not end) within"},
                      // Reset while connecting or after the request: either way the box names what happened.
                      HostileCase{"ResetAfterAcceptWhileWatched", Subscribing(Events::Sound, Wire::ResetAfterAccept),
                                  From::Told, "", true, 6, true},
                      // Down longer than the read bound (7 s, over which a read that meets resets goes again), so
                      // that its queue leaves, then up again: the end of the subscription that fell in the outage
                      // is asked again, paced, until the server takes it.
                      HostileCase{"DownLongerThanTheReadBoundThenUp",
                                  Subscribing(Events::Sound, Wire::ResetAfterAccept),
                                  From::Told,
                                  "",
                                  true,
                                  6,
                                  false,
                                  {},
                                  false,
                                  11000}),
    testing_support::RowName());

}  // namespace
