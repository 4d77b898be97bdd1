#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <array>

#include <sys/types.h>

namespace testing_support {

// Where a program the tests run is: a name with a slash stands for itself; any other is looked up
// in PATH, then in /usr/sbin and /sbin, where the CUPS server tools (lpadmin, cupsenable, cupsd,
// ippeveprinter) are installed and where a normal user's PATH does not look. Empty when it is in
// none of them.
QString FindProgram(const QString& name);

// A program the tests run beside themselves (cupsd, ippeveprinter, the CUPS and IPP tools),
// started by posix_spawn. Not QProcess: Qt starts a child by clone() sharing the parent's memory,
// as vfork does, and ThreadSanitizer, taking that clone for a fork, does the child's bookkeeping
// on the parent's own state; the parent then runs with its lock events lost and its sanitizer's
// locks undone. glibc's posix_spawn child makes system calls only.
class ChildProcess {
 public:
  // Starts `program`, found by FindProgram. `input` (small: it must fit a socket's buffer) is its
  // whole standard input; what it writes is appended to the file `log` when one is named, else
  // kept for Output().
  ChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               const QByteArray& input = {}, const QString& log = {});
  // Kills the program if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Why the program could not be started; empty when it was.
  const QString& Why() const { return why_; }
  bool Running();
  // Waits up to `ms` for the program to end, taking in its output meanwhile; false while it runs.
  bool WaitForExit(int ms);
  // Asks the program to end (SIGTERM) and waits for it; kills it when it does not end in time.
  void Stop();
  // All it has written so far to its standard output, then to its standard error.
  QByteArray Output();
  // Its exit code; -1 when it has not ended by itself (a signal, still running, never started).
  int ExitCode() const { return exitCode_; }

 private:
  void TakeOutput();
  bool Reap(int options);
  void Signal(int signal);

  QString why_;
  pid_t pid_ = -1;
  int pidFd_ = -1;                    // readable once the program has ended
  std::array<int, 2> pipes_{-1, -1};  // the reading ends of its standard output and error
  std::array<QByteArray, 2> taken_;
  int exitCode_ = -1;
};

}  // namespace testing_support
