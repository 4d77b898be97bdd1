/*
 * Keeps one observer for the process and calls it from a zero timer, which needs a running event
 * loop to fire.
 */
#include "platform/ui/modal_observer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {
namespace {
ModalObserver& Observer() {
  static ModalObserver observer;
  return observer;
}
}  // namespace

void SetModalObserver(ModalObserver observer) { Observer() = std::move(observer); }

void ReportModalLater(ModalWindow window) {
  if (!Observer()) return;
  QPointer<QWidget> alive(window.widget);
  QTimer::singleShot(0, window.widget, [window, alive] {
    // The observer may have been cleared since the report was queued.
    if (alive && Observer()) Observer()(window);
  });
}

}  // namespace ui
