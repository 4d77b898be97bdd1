#pragma once

#include <QObject>

#include <functional>

class QPushButton;
class QWidget;

namespace ui {

// The default and cancel buttons of a window that is not a dialog: Enter presses the focused
// button, or the default button when no button has the focus; Escape presses the cancel button.
// Either may be none.
void SetDefaultAndCancel(QWidget& form, QPushButton* defaultButton, QPushButton* cancelButton);

// Runs `handler` when the window is about to close; the close goes ahead.
void WhenClosing(QWidget& form, std::function<void()> handler);

}  // namespace ui
