/*
 * Answers modal windows so that a test never waits for a user. The constructor registers Observe
 * as the modal observer; it records the window, then runs the next scripted answer or falls back
 * to Dismiss. The destructor sets the observer to null and does not bring back an earlier one, so
 * answerers should not overlap.
 */
#include "tests/support/modal_answerer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace testing_support {

ModalAnswerer::ModalAnswerer() {
  ui::SetModalObserver([this](const ui::ModalWindow& window) { Observe(window); });
}

ModalAnswerer::~ModalAnswerer() { ui::SetModalObserver(nullptr); }

void ModalAnswerer::Then(Answer answer) { script_.push_back(std::move(answer)); }

void ModalAnswerer::ThenAfter(int ms) {
  Then([ms](const ui::ModalWindow& window) {
    // The copied `window` holds a plain pointer; the QPointer turns null if the widget is
    // destroyed before the timer fires.
    QPointer<QWidget> alive(window.widget);
    QTimer::singleShot(ms, [window, alive] {
      if (alive) Dismiss(window);
    });
  });
}

int ModalAnswerer::Count(ui::ModalKind kind) const {
  return static_cast<int>(
      std::count_if(seen_.begin(), seen_.end(), [kind](const ui::ModalWindow& w) { return w.kind == kind; }));
}

void ModalAnswerer::Dismiss(const ui::ModalWindow& window) {
  switch (window.kind) {
    case ui::ModalKind::MessageBox:
    case ui::ModalKind::OwnerlessBox: {
      ui::Answer first = ui::Answer::Ok;
      // With no buttons listed, value(0) is an empty string and the answer stays Ok.
      if (window.buttons.value(0).contains(QLatin1String("Yes"))) first = ui::Answer::Yes;
      ui::PressBoxButton(window.widget, first);
      break;
    }
    case ui::ModalKind::Dialog:
      if (auto* dialog = qobject_cast<QDialog*>(window.widget)) dialog->reject();
      break;
    case ui::ModalKind::Menu:
      if (auto* menu = qobject_cast<QMenu*>(window.widget)) menu->close();
      break;
  }
}

void ModalAnswerer::Observe(const ui::ModalWindow& window) {
  seen_.push_back(window);
  if (script_.empty()) return Dismiss(window);
  // Taken off the script before it runs: an answer may open another window, and the nested Observe
  // must then find the next answer.
  Answer answer = std::move(script_.front());
  script_.pop_front();
  answer(window);
}

void Pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  // A condition that already holds returns without running any events.
  while (!done() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

}  // namespace testing_support
