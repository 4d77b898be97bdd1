#include "platform/ui/timer_clock.h"

#include <QTimer>

namespace ui {

namespace {

class LoopCount final : public TTimerClock::TCount {
 public:
  explicit LoopCount(std::function<void()> lapse) {
    // Periods are kept as given: a coarse timer may fire up to 5% early.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(lapse));
  }
  void Start(int ms) override { timer_.start(ms); }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

class LoopClock final : public TTimerClock {
 public:
  std::unique_ptr<TCount> NewCount(std::function<void()> lapse) override {
    return std::make_unique<LoopCount>(std::move(lapse));
  }
};

}  // namespace

TTimerClock& TTimerClock::Loop() {
  static LoopClock clock;
  return clock;
}

}  // namespace ui
