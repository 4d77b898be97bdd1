#pragma once

#include "platform/ui/ui_timer.h"

#include <cstdint>
#include <optional>

// When the update pass runs: the timer and the period of automatic updating, the mark of a tick
// being handled, and the count of passes halted in a row by an open menu.
class TUpdateSchedule {
 public:
  explicit TUpdateSchedule(ui::TTimer& timer) : timer_(timer) {}

  // The period of automatic updating in seconds.
  std::int32_t UpdateSeconds = 2;
  // Halted passes since the last pass that was not halted; never above 11.
  std::uint16_t HaltedTicks = 0;

  // The timer's mark of a tick being handled, set for as long as this lives. Passes that are no
  // ticks neither test nor set it.
  class TTickMark {
   public:
    TTickMark(ui::TTimer& timer, bool tick);
    ~TTickMark();
    TTickMark(const TTickMark&) = delete;
    TTickMark& operator=(const TTickMark&) = delete;
    // False when an earlier tick is still being handled: this one must return at once.
    explicit operator bool() const { return !refused_; }

   private:
    ui::TTimer* marked_ = nullptr;
    bool refused_ = false;
  };
  TTickMark MarkTick(bool tick) { return TTickMark(timer_, tick); }

  // A running timer takes the period in force; a stopped one stays stopped.
  void KeepPeriod();
  // Automatic updating on (ticks every period) or off.
  void StartTicking();
  void StopTicking();

  // A pass that found no menu open: the halt is over.
  void EndHalt() { HaltedTicks = 0; }
  // Counts a halted pass; false when the count is full, so this pass must end the halt.
  bool CountHalt();

  // The period rule: the low 16 bits of the number typed (of the period in force when none was),
  // taken as the period unless they are 0.
  void TakePeriod(std::optional<std::int32_t> typed);

 private:
  ui::TTimer& timer_;
};
