#pragma once

#include "shell/network_choice.h"

#include <QString>
#include <QStringList>

#include <functional>

// Makes the print network to watch the process's network; false, with the reason, when it cannot.
// What the network has to tell the user of itself later goes to `status`.
using NetworkOpener = std::function<bool(QString* cause, const StatusLine& status)>;

// The program from its start to its end, on the application object that already exists: the
// usage box, the print network, the windows, the message loop. `arguments` are the program's,
// program path first. Gives the exit code.
int RunProgram(const QStringList& arguments, const NetworkOpener& openNetwork);
