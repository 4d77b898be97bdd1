#include "tests/servers/child_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

// The strings as the exec family wants them, ending in a null pointer; `bytes` holds them.
std::vector<char*> Pointers(const QStringList& strings, std::vector<QByteArray>& bytes) {
  for (const QString& text : strings) bytes.push_back(text.toLocal8Bit());
  std::vector<char*> pointers;
  for (QByteArray& text : bytes) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The folders a program is looked for in after PATH.
constexpr const char* kServerToolFolders[] = {"/usr/sbin", "/sbin"};

bool Executable(const QString& path) {
  return !path.isEmpty() && access(QFile::encodeName(path).constData(), X_OK) == 0 && !QFileInfo(path).isDir();
}

constexpr int kStopMs = 10000, kKillMs = 5000;

// What a child starts with: its input, its output and errors into our pipes or appended to its
// log, no other descriptor of ours, no signal blocked and a broken pipe fatal again, as from a
// shell.
struct SpawnSetup {
  SpawnSetup(int input, const std::array<int, 2>& output, const QByteArray& log) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (log.isEmpty()) {
      posix_spawn_file_actions_adddup2(&actions, output[0], STDOUT_FILENO);
      posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigaddset(&mask, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

}  // namespace

QString FindProgram(const QString& name) {
  if (name.contains(QLatin1Char('/'))) return Executable(name) ? name : QString();
  QStringList folders = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const char* folder : kServerToolFolders) folders << QString::fromLatin1(folder);
  for (const QString& folder : std::as_const(folders))
    if (const QString path = folder + QLatin1Char('/') + name; Executable(path)) return path;
  return {};
}

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                           const QByteArray& input, const QString& log) {
  const QString path = FindProgram(program);
  if (path.isEmpty()) {
    why_ = program + QStringLiteral(": not found (looked in PATH, /usr/sbin and /sbin)");
    // Said where every test's output shows it, whatever its caller makes of the failure.
    std::fprintf(stderr, "%s\n", qPrintable(why_));
    return;
  }
  // The input goes through a socket, so that a child that ends without reading it raises no
  // SIGPIPE here.
  int in[2], out[2] = {-1, -1}, err[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
    why_ = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    why_ = QString::fromLocal8Bit(std::strerror(errno));
    for (int end : {in[0], in[1], out[0], out[1]}) close(end);
    return;
  }
  const QByteArray logPath = log.toLocal8Bit();  // alive until the spawn
  std::vector<QByteArray> argumentBytes, environmentBytes;
  const QByteArray file = QFile::encodeName(path);
  const std::vector<char*> argv = Pointers(QStringList{program} + arguments, argumentBytes);
  const std::vector<char*> envp = Pointers(environment.toStringList(), environmentBytes);
  int error = 0;
  {
    const SpawnSetup setup(in[1], {out[1], err[1]}, logPath);
    error = posix_spawn(&pid_, file.constData(), &setup.actions, &setup.attributes, argv.data(), envp.data());
  }
  for (int end : {in[1], out[1], err[1]}) close(end);
  pipes_ = {out[0], err[0]};
  for (int pipe : pipes_) fcntl(pipe, F_SETFL, O_NONBLOCK);
  if (error != 0) {
    why_ = program + ": " + QString::fromLocal8Bit(std::strerror(error));
    pid_ = -1;
  } else {
    // By the system call: the C library's declaration of pidfd_open lacks C linkage.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    for (qsizetype sent = 0; sent < input.size();) {
      const ssize_t n = send(in[0], input.constData() + sent, input.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += n;
    }
  }
  close(in[0]);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    Signal(SIGKILL);
    Reap(0);
  }
  for (int pipe : pipes_)
    if (pipe >= 0) close(pipe);
}

void ChildProcess::TakeOutput() {
  char buffer[4096];
  for (std::size_t i = 0; i < pipes_.size(); ++i) {
    while (pipes_[i] >= 0) {
      const ssize_t n = read(pipes_[i], buffer, sizeof buffer);
      if (n > 0) {
        taken_[i].append(buffer, n);
      } else if (n < 0 && errno == EAGAIN) {
        break;
      } else if (n == 0 || errno != EINTR) {
        close(pipes_[i]);  // at its end: every writer has closed it
        pipes_[i] = -1;
      }
    }
  }
}

// True once the program has ended and been reaped.
bool ChildProcess::Reap(int options) {
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t reaped = waitpid(pid_, &status, options);
  if (reaped == 0 || (reaped < 0 && errno == EINTR)) return false;
  exitCode_ = reaped == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  pid_ = -1;
  if (pidFd_ >= 0) close(pidFd_);
  pidFd_ = -1;
  return true;
}

bool ChildProcess::Running() {
  TakeOutput();
  return !Reap(WNOHANG);
}

bool ChildProcess::WaitForExit(int ms) {
  const QDeadlineTimer deadline(ms);
  while (Running()) {
    if (deadline.hasExpired()) return false;
    // A closed pipe's -1 is passed over.
    pollfd ready[] = {{pidFd_, POLLIN, 0}, {pipes_[0], POLLIN, 0}, {pipes_[1], POLLIN, 0}};
    // Without a descriptor for the program's end, its end is looked for now and then.
    const auto wait = pidFd_ >= 0 ? deadline.remainingTime() : std::min<qint64>(deadline.remainingTime(), 10);
    poll(ready, std::size(ready), static_cast<int>(wait));
  }
  return true;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

void ChildProcess::Stop() {
  Signal(SIGTERM);
  if (WaitForExit(kStopMs)) return;
  Signal(SIGKILL);
  WaitForExit(kKillMs);
}

QByteArray ChildProcess::Output() {
  TakeOutput();
  return taken_[0] + taken_[1];
}

}  // namespace testing_support
