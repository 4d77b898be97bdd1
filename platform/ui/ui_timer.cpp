#include "platform/ui/ui_timer.h"

#include "platform/ui/error_report.h"

#include <limits>

namespace ui {

TTimer::TTimer(QObject* owner, TTimerClock& clock) : QObject(owner) { SetClock(clock); }

void TTimer::SetClock(TTimerClock& clock) {
  count_ = clock.NewCount([this] { Tick(); });
  Rearm();
}

void TTimer::SetInterval(std::uint32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Rearm();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Rearm();
}

void TTimer::Rearm() {
  count_->Stop();
  if (!enabled_ || interval_ == 0) return;
  // The clock counts in a signed int; longer periods are held at the longest it can count.
  const auto capped = std::min<std::uint32_t>(interval_, std::numeric_limits<int>::max());
  count_->Start(static_cast<int>(capped));
}

void TTimer::Tick() {
  if (onTimer_) Guarded([this] { onTimer_(this); });
}

}  // namespace ui
