#pragma once

#include "monitor/main_unit.h"

#include <QStringList>

#include <memory>

// The boxes' icons and their buttons' bitmaps, sharp at every scale, from now on.
void UseProgramPictures();

// Creates the program's windows in their order, the pictures of the boxes first: the main window (which reads the command line),
// then the Add Print Queue dialog and the notice box, both owned by it and hidden until used.
// Throws when the print queue control cannot be created.
std::unique_ptr<TMain> CreateProgramWindows(const QStringList& arguments);

// Shows a line in the status line of the main window while there is one; nothing before it opens
// or after it closed.
void ShowInStatusLine(const QString& text);
