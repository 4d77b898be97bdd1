/*
 * Sends left clicks through the platform window instead of straight to a widget, so that modality
 * can keep them out. One function clicks a widget's centre; the other clicks near a window's
 * corner while an application-wide event filter records whether a press got through.
 */
#include "tests/support/window_clicks.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testing_support {
namespace {

void ClickInWindow(QWidget* window, QPoint at) {
  // windowHandle() is null for a window that has no native window yet, and winId() forces its
  // creation.
  window->winId();  // the window system's window exists from now on
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// Counts the mouse presses that reach any widget of one window.
class PressCounter : public QObject {
 public:
  explicit PressCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~PressCounter() override { qApp->removeEventFilter(this); }
  PressCounter(const PressCounter&) = delete;
  PressCounter& operator=(const PressCounter&) = delete;
  int presses = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      // The filter also sees the press on its way to the QWindow, which the cast leaves out. A
      // press that a child ignores may be counted again at its parent, so the count only tells
      // none from some.
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == window_) ++presses;
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void ClickAsUser(QWidget* widget) {
  QWidget* window = widget->window();
  ClickInWindow(window, widget->mapTo(window, widget->rect().center()));
}

bool TakesUserClicks(QWidget* window) {
  const PressCounter counter(window);
  ClickInWindow(window, QPoint(2, 2));
  return counter.presses > 0;
}

}  // namespace testing_support
