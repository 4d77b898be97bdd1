#pragma once

#include "platform/ui/timer_clock.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {

// A message-loop timer with the rules the windows rely on: an interval of 0 means stopped (a bare
// QTimer with interval 0 would fire on every pass of the loop), setting the interval it already has
// changes nothing, any other non-zero value restarts the count, and Enabled is separate from both.
class TTimer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(QObject* sender)>;

  explicit TTimer(QObject* owner = nullptr, TTimerClock& clock = TTimerClock::Loop());

  // Moves the count onto another clock, started afresh there; interval, Enabled and the handler
  // stay as they are.
  void SetClock(TTimerClock& clock);

  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Running() const { return count_->Active(); }

  int Tag = 0;

  // The tick handler; none until one is installed.
  void SetOnTimer(Handler handler) { onTimer_ = std::move(handler); }

 private:
  void Rearm();
  void Tick();

  std::unique_ptr<TTimerClock::TCount> count_;
  std::uint32_t interval_ = 1000;
  bool enabled_ = true;
  Handler onTimer_;
};

}  // namespace ui
