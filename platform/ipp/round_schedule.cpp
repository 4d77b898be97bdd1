/*
 * Numbers the rounds of reading a server and works out when each is due. Ask and Since request
 * rounds, and Next turns a request or an expected pass into a time. End relies on the number and
 * start that Begin stored.
 */
#include "platform/ipp/round_schedule.h"

#include <algorithm>

namespace ipp {

void BackOff::Failed(Clock::time_point now) {
  // After a success latest_ is 0, and doubling that would give no pause.
  latest_ = latest_.count() == 0 ? first_ : std::min(latest_ * 2, longest_);
  until_ = now + latest_;
}

void BackOff::Succeeded() {
  latest_ = {};
  until_ = {};
}

quint64 RoundSchedule::Ask() {
  // A round under way may have missed what prompted the call: with 5 running and 4 done this gives
  // 6, and 6 again if repeated.
  asked_ = std::max(asked_, std::max(served_, done_) + 1);
  return asked_;
}

quint64 RoundSchedule::AskWithoutRest() {
  rest_.Interrupt();
  return Ask();
}

std::chrono::milliseconds RoundSchedule::Lead() const {
  return std::clamp(latestTook_ + kLeadMargin, kShortestLead, kLongestLead);
}

std::optional<Clock::time_point> RoundSchedule::Next(Clock::time_point now) const {
  std::optional<Clock::time_point> due;
  if (asked_ > done_) {
    due = now;
  } else if (expectedPass_ && latestBegan_ < *expectedPass_ - kLongestLead - kLeadMargin) {
    // One round for each pass, none once it began.
    due = *expectedPass_ - Lead();
  }
  if (due && *due < rest_.Until()) due = rest_.Until();
  return due;
}

quint64 RoundSchedule::Begin(Clock::time_point now) {
  served_ = asked_ = std::max(asked_, done_ + 1);
  began_ = now;
  return served_;
}

void RoundSchedule::End(Clock::time_point now, bool failed) {
  done_ = served_;
  served_ = 0;
  latestBegan_ = began_;
  latestTook_ = std::chrono::duration_cast<std::chrono::milliseconds>(now - began_);
  // No path asks again without a pause, and a longer one after each failure in a row.
  if (failed) rest_.Failed(now);
  else rest_.Succeeded();
}

std::optional<quint64> RoundSchedule::Since(Clock::time_point since, Clock::time_point now) {
  if (rest_.Resting(now) || latestBegan_ >= since) return std::nullopt;
  if (served_ != 0) {
    if (began_ >= since) return served_;
    if (now - began_ > kHungRound) return std::nullopt;
  }
  // A round begun before since may have read older state, so a later one is needed.
  return Ask();
}

}  // namespace ipp
