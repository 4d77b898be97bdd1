// Print servers that misbehave at the level of the connection while the main window watches them:
// every connection reset as soon as it is taken. Each row checks what every misbehaving server must leave intact (see
// WatchHostileServer): the program cuts such a server off at its deadline and says what happened.

#include "tests/ipp/hostile_watch.h"

#include "platform/network/print_network.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using Wire = FakeIppServer::Wire;
using From = FakeIppServer::From;

FakeIppServer::Behaviour Subscribing(Wire wire = Wire::Whole) {
  FakeIppServer::Behaviour behaviour;
  behaviour.wire = wire;
  behaviour.subscriptions = true;
  return behaviour;
}

class HostileServers : public ::testing::TestWithParam<HostileCase> {
 protected:
  void TearDown() override { network::InstallNetwork(nullptr); }
};

TEST_P(HostileServers, AreCutOffAtTheirDeadlineAndLeaveTheWindowAnswering) { WatchHostileServer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Connections, HostileServers,
    ::testing::Values(
        HostileCase{"SoundWithEvents", Subscribing()},
        HostileCase{"SoundWithoutEvents", {}},
        HostileCase{"ResetAfterAcceptAtStart", Subscribing(Wire::ResetAfterAccept), From::Start,
                    "refuses connections or is not running (the connection was refused or reset)."}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
