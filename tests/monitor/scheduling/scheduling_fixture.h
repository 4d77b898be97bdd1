#pragma once

#include "tests/support/driven_clock.h"
#include "tests/support/window_test.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace scheduling_testing {

// The program started on the fixture network, watching Q1 and Q2 unless told otherwise. Every read
// of a queue's jobs is counted by the network, which is how these tests see that a pass ran.
// Started with StartDriven, the timer counts on `clock`, which only the test moves on.
class SchedulingTest : public testing_support::FixtureWindowTest {
 protected:
  void Start(const QStringList& arguments = {testing_support::kQ1, testing_support::kQ2}) {
    FixtureWindowTest::Start(arguments);
  }
  void StartDriven(const QStringList& arguments = {testing_support::kQ1, testing_support::kQ2}) {
    Start(arguments);
    main->Timer1->SetClock(clock);
  }
  int Reads() const { return net->Calls(simnet::Operation::Jobs); }
  QString Label() const { return main->InfoLabel->text(); }
  bool LabelShowsAReRead() const { return Label().startsWith(QStringLiteral("Last updated: ")); }
  // Runs the loop until the next pass re-reads, for at most `ms`; gives whether one did.
  bool PumpUntilReRead(int ms) {
    const int before = Reads();
    return testing_support::PumpUntil([&] { return Reads() > before; }, ms);
  }
  // Moves the driven clock on until the next pass re-reads, for at most `ms`; gives whether one did.
  bool AdvanceUntilReRead(int ms) {
    const int before = Reads();
    return clock.AdvanceUntil([&] { return Reads() > before; }, ms);
  }

  testing_support::DrivenClock clock;
};

}  // namespace scheduling_testing
