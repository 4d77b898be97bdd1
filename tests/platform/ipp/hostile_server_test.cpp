// Print servers that misbehave at the level of the connection while the main window watches them:
// every connection reset as soon as it is taken. Each row checks what every misbehaving server must leave intact (see
// WatchHostileServer): the program cuts such a server off at its deadline and says what happened.

#include "tests/platform/ipp/hostile_watch.h"
#include "tests/support/named_cases.h"

namespace {

using namespace testing_support;
using Wire = FakeIppServer::Wire;
using Events = FakeIppServer::Events;
using From = FakeIppServer::From;

constexpr const char* kResetBox =
    "(refuses connections or is not running \\(the connection was refused or reset\\)|"
    "did not answer: (the server (reset|closed) the connection|the connection was refused or reset))";

TEST_P(HostileServers, AreCutOffAtTheirDeadlineAndLeaveTheWindowAnswering) { WatchHostileServer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Connections, HostileServers,
    ::testing::Values(
        HostileCase{"SoundWithEvents", Subscribing()},
        HostileCase{"SoundWithoutEvents", {}},
        // Reset while the connection is made, or once the request is sent.
        HostileCase{"ResetAfterAcceptAtStart", Subscribing(Events::Sound, Wire::ResetAfterAccept), From::Start,
                    kResetBox}),
    testing_support::RowName());

}  // namespace
