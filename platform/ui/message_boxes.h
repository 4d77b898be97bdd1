#pragma once

#include "platform/ui/modal_observer.h"

#include <QString>

class QMessageBox;

namespace ui {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// A message box modal to the whole application; returns the button pressed.
Answer MessageBox(const QString& text, const QString& caption, Icon icon, Buttons buttons);

// A box without an owner window: it blocks its caller in a loop of its own while every window of
// the program stays as usable as it was, the main window included. Shown while a modal window
// runs, it takes the user's clicks all the same and leaves that window usable too.
Answer OwnerlessBox(const QString& text, const QString& caption, Icon icon, Buttons buttons);

// For observers: presses a button of a box that is showing.
void PressBoxButton(QWidget* box, Answer answer);

}  // namespace ui
