/*
 * Adds key and close behaviour to a window through event filters. Each filter object is a child of
 * its form, which therefore deletes it, and callers hold nothing. DefaultButtons consumes a key it
 * acts on, while CloseWatcher lets events through.
 */
#include "platform/ui/form_keys.h"

#include "platform/ui/error_report.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace ui {
namespace {

class DefaultButtons : public QObject {
 public:
  DefaultButtons(QWidget& form, QPushButton* defaultButton, QPushButton* cancelButton)
      : QObject(&form), form_(form), default_(defaultButton), cancel_(cancelButton) {
    // Keys that the focused control leaves alone travel on to the window.
    form.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || watched != &form_) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape && cancel_ && cancel_->isVisible()) {
      cancel_->click();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // A focused button wins over the default one: with the focus on Cancel, Enter clicks Cancel.
      // Focus on another kind of widget gives null and falls back to default_, itself null once
      // that button is deleted.
      auto* focused = qobject_cast<QPushButton*>(form_.focusWidget());
      QPushButton* pressed = focused ? focused : default_.data();
      if (pressed && pressed->isVisible()) {
        pressed->click();
        return true;
      }
    }
    return false;
  }

 private:
  QWidget& form_;
  QPointer<QPushButton> default_;
  QPointer<QPushButton> cancel_;
};

class CloseWatcher : public QObject {
 public:
  CloseWatcher(QWidget& form, std::function<void()> handler) : QObject(&form), handler_(std::move(handler)) {
    form.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // Guarded reports a std::exception from the handler, so the close still goes on.
    if (event->type() == QEvent::Close) Guarded(handler_);
    return false;
  }

 private:
  std::function<void()> handler_;
};

}  // namespace

void SetDefaultAndCancel(QWidget& form, QPushButton* defaultButton, QPushButton* cancelButton) {
  new DefaultButtons(form, defaultButton, cancelButton);
}

void WhenClosing(QWidget& form, std::function<void()> handler) { new CloseWatcher(form, std::move(handler)); }

}  // namespace ui
