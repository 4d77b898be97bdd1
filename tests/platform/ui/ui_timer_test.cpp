// The window timer: interval 0 stops it, the same interval changes nothing, another restarts the
// count, and Enabled is apart from both.

#include "platform/ui/ui_timer.h"
#include "tests/support/driven_clock.h"
#include "tests/support/modal_answerer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::Pump;
using testing_support::PumpUntil;

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() {
    timer.SetOnTimer([this](QObject* sender) {
      EXPECT_EQ(sender, &timer);
      ticks.push_back(clock.elapsed());
    });
    clock.start();
  }
  ui::TTimer timer;
  QElapsedTimer clock;
  std::vector<qint64> ticks;
};

TEST_F(TimerTest, ZeroStopsWithoutFiringContinuously) {
  timer.SetInterval(0);
  Pump(300);
  EXPECT_TRUE(ticks.empty());
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.Running());
}

TEST_F(TimerTest, TheSameIntervalKeepsTheCount) {
  timer.SetInterval(400);
  Pump(250);
  timer.SetInterval(400);
  ASSERT_TRUE(PumpUntil([&] { return !ticks.empty(); }, 2000));
  EXPECT_LT(ticks.front(), 550) << "setting the same interval restarted the count";
}

TEST_F(TimerTest, AnotherIntervalRestartsTheCount) {
  timer.SetInterval(400);
  Pump(250);
  const qint64 changed = clock.elapsed();
  timer.SetInterval(401);
  ASSERT_TRUE(PumpUntil([&] { return !ticks.empty(); }, 2000));
  EXPECT_GE(ticks.front() - changed, 395);
}

TEST_F(TimerTest, DisabledStopsAndEnabledStartsAfresh) {
  timer.SetInterval(100);
  timer.SetEnabled(false);
  Pump(300);
  EXPECT_TRUE(ticks.empty());
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 3; }, 2000));
  // Periods are kept as given, not up to 5% early.
  EXPECT_GE(ticks[2] - ticks[0], 195);
}

// Longer than the toolkit's timers can count: held at the longest, not fired at once.
TEST_F(TimerTest, HugeIntervalDoesNotFireAtOnce) {
  timer.SetInterval(4294966296U);
  Pump(300);
  EXPECT_TRUE(ticks.empty());
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(timer.Interval(), 4294966296U);
}

// A failure in the handler reaches the general error report and the timer goes on.
TEST(Timer, FailingHandlerIsReportedAndTickingGoesOn) {
  testing_support::ModalAnswerer answers;
  ui::TTimer timer;
  int ticks = 0;
  timer.SetOnTimer([&](QObject*) {
    if (++ticks == 1) throw std::runtime_error("tick failed");
  });
  timer.SetInterval(50);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
  ASSERT_FALSE(answers.Seen().empty());
  EXPECT_EQ(answers.Seen().front().text, QStringLiteral("tick failed"));
  EXPECT_EQ(answers.Seen().front().caption, QStringLiteral("Spoolwarden"));
}

// Moved onto a clock of its own, the timer keeps its interval and its rules and no longer ticks
// on the loop's time.
TEST(Timer, MovedOntoAnotherClockTicksOnlyOnItsTime) {
  testing_support::DrivenClock clock;
  ui::TTimer timer;
  std::vector<long long> ticks;
  timer.SetOnTimer([&](QObject*) { ticks.push_back(clock.Now()); });
  timer.SetInterval(100);
  timer.SetClock(clock);
  Pump(250);
  EXPECT_TRUE(ticks.empty()) << "the loop's time reached the timer";
  clock.Advance(250);
  EXPECT_EQ(ticks, (std::vector<long long>{100, 200}));
  EXPECT_EQ(timer.Interval(), 100U);
  timer.SetInterval(100);
  clock.Advance(50);
  EXPECT_EQ(ticks.size(), 3U) << "the same interval kept the count";
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Running());
  clock.Advance(1000);
  EXPECT_EQ(ticks.size(), 3U);
}

}  // namespace
