#pragma once

// What the fixtures of local servers share: a free loopback port, a program run to its end, and
// the wait for a started server to listen.

#include "tests/support/child_process.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testing_support {

int FreeLoopbackPort();

// Runs the program to its end (a minute at most) with `input` on its standard input; gives what
// it wrote, standard output first, and its exit code in `exitCode` (-1 when it did not exit).
QString RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                   const QByteArray& input = {}, int* exitCode = nullptr);

// Waits until `server` accepts connections on the loopback port; false when it stopped or did
// not within `milliseconds`.
bool WaitUntilListening(ChildProcess& server, int port, int milliseconds);

}  // namespace testing_support
