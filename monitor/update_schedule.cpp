#include "monitor/update_schedule.h"

namespace {

constexpr std::uint16_t kLastCountedHalt = 11;

// The period in milliseconds as the timer takes it, in unsigned 32-bit arithmetic: a period beyond
// 4294967 seconds wraps around modulo 2^32 instead of overflowing (4294968 s gives 704 ms).
std::uint32_t PeriodMs(std::int32_t seconds) { return static_cast<std::uint32_t>(seconds) * 1000U; }

}  // namespace

TUpdateSchedule::TTickMark::TTickMark(ui::TTimer& timer, bool tick) {
  if (!tick) return;
  if (timer.Tag == 1) {
    refused_ = true;
    return;
  }
  timer.Tag = 1;
  marked_ = &timer;
}

TUpdateSchedule::TTickMark::~TTickMark() {
  if (marked_) marked_->Tag = 0;
}

void TUpdateSchedule::KeepPeriod() {
  if (timer_.Interval() != 0) timer_.SetInterval(PeriodMs(UpdateSeconds));
}

void TUpdateSchedule::StartTicking() { timer_.SetInterval(PeriodMs(UpdateSeconds)); }

void TUpdateSchedule::StopTicking() { timer_.SetInterval(0); }

bool TUpdateSchedule::CountHalt() {
  if (HaltedTicks >= kLastCountedHalt) return false;
  ++HaltedTicks;
  return true;
}

void TUpdateSchedule::TakePeriod(std::optional<std::int32_t> typed) {
  // The low 16 bits: 65536 gives 0 (refused), 65537 gives 1, -1 gives 65535.
  const auto v = static_cast<std::uint16_t>(static_cast<std::uint32_t>(typed.value_or(UpdateSeconds)) & 0xFFFFU);
  if (v == 0) return;
  UpdateSeconds = v;
  timer_.SetInterval(PeriodMs(UpdateSeconds));
}
