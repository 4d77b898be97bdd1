#pragma once

// What the fixtures of local servers share: a free loopback port, a program run to its end, the
// wait for a started server to listen, and the start that makes sure it took its port.

#include "tests/servers/child_process.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace testing_support {

int FreeLoopbackPort();

// Runs the program to its end (a minute at most) with `input` on its standard input; gives what
// it wrote, standard output first, and its exit code in `exitCode` (-1 when it did not exit).
QString RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                   const QByteArray& input = {}, int* exitCode = nullptr);

// Waits until `server` accepts connections on the loopback port; false when it stopped or did
// not within `milliseconds`.
bool WaitUntilListening(ChildProcess& server, int port, int milliseconds);

// A program that binds a port of the system's choosing may be given the one just probed for a
// server, before the server binds it: the server then fails to listen, and what answers on the
// port is not the server. `startOnce` starts the server on `*port` and tells whether it took it;
// a first start that finds the port taken moves to another, a restart keeps its address.
enum class ServerStart { Started, PortTaken, Failed };
bool StartOnProbedPort(int* port, bool firstStart, const std::function<ServerStart()>& startOnce);

// Waits while `server` runs until `done`; false when it stopped or `done` was not within
// `milliseconds`.
bool WaitWhileRunning(ChildProcess& server, int milliseconds, const std::function<bool()>& done);
// What the file holds after its first `from` bytes.
QByteArray ReadFile(const QString& path, qint64 from = 0);

}  // namespace testing_support
