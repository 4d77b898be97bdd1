#pragma once

#include <QElapsedTimer>

namespace ui {

// A long stretch of work on the window's thread, such as the adds of a start-up of thousands of
// queues, lets the event loop run now and then: the window paints and its timers tick, and the
// user's input waits until the work is done, as it does while the window waits for a print server.
class BreathingRoom {
 public:
  static constexpr int kEveryMs = 20;

  BreathingRoom() { since_.start(); }
  // Lets the event loop run once the work has gone on for kEveryMs since it last ran.
  void Breathe();

 private:
  QElapsedTimer since_;
};

}  // namespace ui
