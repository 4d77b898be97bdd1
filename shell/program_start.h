#pragma once

#include <QStringList>

// The program from its start to its end, on the application object that already exists: the
// usage box, the windows, the message loop. `arguments` are the program's, program path first.
// Gives the exit code.
int RunProgram(const QStringList& arguments);
