#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Makes the print network to watch the process's network; false, with the reason, when it cannot.
using NetworkOpener = std::function<bool(QString* cause)>;

// The program from its start to its end, on the application object that already exists: the
// usage box, the print network, the windows, the message loop. `arguments` are the program's,
// program path first. Gives the exit code.
int RunProgram(const QStringList& arguments, const NetworkOpener& openNetwork);
