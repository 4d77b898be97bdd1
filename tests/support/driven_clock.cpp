/*
 * Simulated time moves by jumping from one due count to the next, with no real waiting. Counts
 * register themselves with the clock by raw pointer, and AdvanceUntil searches that list for the
 * next to lapse. Whichever of clock and count dies first cuts the link, so neither follows a
 * dangling pointer.
 */
#include "tests/support/driven_clock.h"

#include <QCoreApplication>

#include <algorithm>

namespace testing_support {

class DrivenClock::Count final : public TCount {
 public:
  Count(DrivenClock& clock, std::function<void()> lapse) : clock_(&clock), lapse_(std::move(lapse)) {
    clock_->counts_.push_back(this);
  }
  ~Count() override {
    if (clock_) std::erase(clock_->counts_, this);
  }
  Count(const Count&) = delete;
  Count& operator=(const Count&) = delete;

  void Start(int ms) override {
    // A zero period would leave the count due at the same moment forever, and AdvanceUntil might
    // never end.
    period_ = std::max(ms, 1);
    due_ = clock_ ? clock_->now_ + period_ : 0;
    active_ = clock_ != nullptr;
  }
  void Stop() override { active_ = false; }
  bool Active() const override { return active_; }

  long long Due() const { return due_; }
  void Lapse() {
    // Moved on before the callback, so a Start or Stop made there prevails.
    due_ += period_;
    const std::function<void()> lapse = lapse_;  // the lapse may end this count
    lapse();
  }
  // The clock ends before the timer: the count stands still for good.
  void Leave() {
    clock_ = nullptr;
    active_ = false;
  }

 private:
  DrivenClock* clock_;
  std::function<void()> lapse_;
  long long period_ = 1;
  long long due_ = 0;
  bool active_ = false;
};

DrivenClock::~DrivenClock() {
  for (Count* count : counts_) count->Leave();
}

std::unique_ptr<ui::TTimerClock::TCount> DrivenClock::NewCount(std::function<void()> lapse) {
  return std::make_unique<Count>(*this, std::move(lapse));
}

void DrivenClock::Advance(long long ms) {
  AdvanceUntil([] { return false; }, ms);
}

bool DrivenClock::AdvanceUntil(const std::function<bool()>& done, long long ms) {
  const long long end = now_ + ms;
  // Searched afresh each round, since a lapse may start, stop or destroy counts. With a period of
  // 40, advancing 100 from 0 lapses at 40 and 80, then rests at 100.
  while (!done()) {
    Count* next = nullptr;
    for (Count* count : counts_)
      if (count->Active() && count->Due() <= end && (!next || count->Due() < next->Due())) next = count;
    if (!next) {
      now_ = end;
      return done();
    }
    now_ = next->Due();
    next->Lapse();
    QCoreApplication::processEvents();
  }
  return true;
}

}  // namespace testing_support
