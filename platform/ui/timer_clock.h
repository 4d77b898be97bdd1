#pragma once

#include <functional>
#include <memory>

namespace ui {

// What a timer counts its interval on: the window system's message loop in the program, or a
// clock that tests of timing rules move on by hand.
class TTimerClock {
 public:
  // One timer's count: while it runs, `lapse` is called at the end of every period.
  class TCount {
   public:
    virtual ~TCount() = default;
    // Counts `ms` from now, over and over; a count that runs starts afresh.
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
  };

  virtual ~TTimerClock() = default;
  virtual std::unique_ptr<TCount> NewCount(std::function<void()> lapse) = 0;

  // The window system's message loop.
  static TTimerClock& Loop();
};

}  // namespace ui
