#pragma once

#include <QPoint>

class QAction;
class QDialog;
class QMenu;

namespace ui {

// Shows a dialog modally and reports it to the observer; returns the dialog's result.
int ExecDialog(QDialog& dialog);

// Pops a menu up with its top left corner at a screen point and waits until it closes; returns the
// chosen item, or none when the menu was closed without a choice.
QAction* ExecPopup(QMenu& menu, QPoint topLeft);

// For observers: chooses an item of a menu that is open, as the user would with the keyboard.
void ChooseMenuItem(QMenu& menu, QAction* item);

}  // namespace ui
