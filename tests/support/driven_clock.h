#pragma once

#include "platform/ui/timer_clock.h"

#include <functional>
#include <vector>

namespace testing_support {

// A clock for timers that stands still until the test moves it on. Each running count lapses
// when the time reaches the end of its period, the earliest first, and the events the lapse
// posted run before the time moves on, as in the window system's loop. A lapse may open a modal
// window; its nested loop runs as always. A timer may outlive the clock; it then never ticks.
class DrivenClock : public ui::TTimerClock {
 public:
  DrivenClock() = default;
  ~DrivenClock() override;
  DrivenClock(const DrivenClock&) = delete;
  DrivenClock& operator=(const DrivenClock&) = delete;

  std::unique_ptr<TCount> NewCount(std::function<void()> lapse) override;

  // Milliseconds moved on since the clock was made.
  long long Now() const { return now_; }
  // Moves the time on by `ms`.
  void Advance(long long ms);
  // Moves the time on, lapse by lapse, until `done` holds or `ms` have passed; gives `done()`.
  bool AdvanceUntil(const std::function<bool()>& done, long long ms);

 private:
  class Count;

  std::vector<Count*> counts_;
  long long now_ = 0;
};

}  // namespace testing_support
