#pragma once

#include "platform/ui/message_boxes.h"
#include "platform/ui/modal_observer.h"
#include "tests/support/qt_print.h"

#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

// Watches every box, dialog and menu the program shows and answers it from inside its own nested
// loop. Scripted answers are used in order; without one, a box gets its first button (OK), a
// dialog is rejected and a menu is closed without a choice. An answer may also leave the window
// open and close it later, so that timer ticks run inside it.
class ModalAnswerer {
 public:
  using Answer = std::function<void(const ui::ModalWindow&)>;

  ModalAnswerer();
  ~ModalAnswerer();
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  // The next window seen gets this answer.
  void Then(Answer answer);
  // The next window seen stays open for `ms` milliseconds of the event loop, then gets the
  // default answer.
  void ThenAfter(int ms);

  const std::vector<ui::ModalWindow>& Seen() const { return seen_; }
  int Count(ui::ModalKind kind) const;
  void Clear() { seen_.clear(); }

  // The default answer of a window.
  static void Dismiss(const ui::ModalWindow& window);

 private:
  void Observe(const ui::ModalWindow& window);

  std::deque<Answer> script_;
  std::vector<ui::ModalWindow> seen_;
};

// Runs the event loop for `ms` milliseconds.
void Pump(int ms);
// Runs the event loop until `done` holds or `ms` milliseconds have passed; gives `done()`.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000);

}  // namespace testing_support
