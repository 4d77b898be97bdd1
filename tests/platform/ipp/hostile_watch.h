#pragma once

#include "platform/ipp/pacing.h"
#include "tests/servers/fake_ipp_server.h"

#include <gtest/gtest.h>

#include <ostream>

namespace testing_support {

// A print server that misbehaves while the main window watches its queue P1, with update passes
// at the program's own period, as one row of a table.
struct HostileCase {
  const char* name;
  FakeIppServer::Behaviour behaviour;
  FakeIppServer::From from = FakeIppServer::From::Start;
  // What the box says of the server after "The print server <tree> " (a regular expression), when
  // the queue must fail; else the queue must show the server's jobs.
  const char* box = nullptr;
  // Another user adds and removes jobs while the window watches.
  bool jobsChange = true;
  // How long the tree may take to show the server's jobs once they stopped changing.
  int catchUpSeconds = 6;
  // The server takes no request at all by Close (it resets every one): the end of the
  // subscription cannot reach it, and its lease ends it instead.
  bool takesNothingAtClose = false;
  // How the watcher spaces its requests: the program's own unless a row needs its intervals short.
  ipp::Pacing pacing = {};
  // The watcher keeps the one subscription it made at first, however the server misbehaves.
  bool keepsItsSubscription = false;
  // The server answers as a sound one again this long after it began to misbehave (0: never): the
  // subscription is ended once it answers, before Close.
  int upAgainAfterMs = 0;
};

inline void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// A server that offers subscriptions, misbehaving so.
FakeIppServer::Behaviour Subscribing(FakeIppServer::Events events = FakeIppServer::Events::Sound,
                                     FakeIppServer::Wire wire = FakeIppServer::Wire::Whole);

// The rows of a table of hostile servers; the network goes with each.
class HostileServers : public ::testing::TestWithParam<HostileCase> {
 protected:
  void TearDown() override;
};

// Starts the program on the server's queue, watches for some seconds and checks what every row
// promises: the requests per second to the server stay under a small bound, the event loop never
// stalls for 50 ms or more, memory stays bounded, the queue shows the server's jobs or a box with
// a reason that says what happened (never "Success"), and once the window and the network are
// gone (within a second) no subscription of the program is left on the server.
void WatchHostileServer(const HostileCase& c);

}  // namespace testing_support
