#include "tests/servers/local_process.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>
#include <set>

namespace testing_support {
namespace {

constexpr int kProgramMs = 60000;

// Test programs run side by side (ctest -j), and the system may give one of them a port that
// another has just probed and freed, before that one's server took it. A port is claimed for a
// test program by a lock on a file of its own, which the system lets go when the program ends. The
// files stay in the build folder, which every test program of the build shares.
bool ClaimForThisProgram(quint16 port) {
  const QString folder = QStringLiteral(SW_TEST_PORTS_DIR);
  QDir().mkpath(folder);
  const QByteArray path = QFile::encodeName(folder + QStringLiteral("/%1").arg(port));
  const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return true;                             // no claims to be had: as good as before them
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // kept open, and so claimed, until the end
  close(fd);
  return false;
}

}  // namespace

int FreeLoopbackPort() {
  // The system may give a port it has just given again, once the probe has freed it: two servers
  // would then share it. A port is given out once in a process, and to one program at a time.
  static std::mutex mutex;
  static std::set<quint16> given;
  const std::lock_guard lock(mutex);
  for (;;) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();  // 0 when none could be had
    if (port == 0) return port;
    if (given.insert(port).second && ClaimForThisProgram(port)) return port;
  }
}

QString RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                   const QByteArray& input, int* exitCode) {
  ChildProcess process(program, arguments, environment, input);
  process.WaitForExit(kProgramMs);
  if (exitCode) *exitCode = process.ExitCode();
  return QString::fromUtf8(process.Output()) + process.Why();
}

bool WaitUntilListening(ChildProcess& server, int port, int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired() && server.Running()) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (socket.waitForConnected(200)) return true;
    QThread::msleep(50);
  }
  return false;
}

bool StartOnProbedPort(int* port, bool firstStart, const std::function<ServerStart()>& startOnce) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    const ServerStart result = startOnce();
    if (result != ServerStart::PortTaken || !firstStart || attempt == kAttempts) return result == ServerStart::Started;
    *port = FreeLoopbackPort();
  }
}

QByteArray ReadFile(const QString& path, qint64 from) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.seek(from) ? file.readAll() : QByteArray();
}

bool WaitWhileRunning(ChildProcess& server, int milliseconds, const std::function<bool()>& done) {
  const QDeadlineTimer deadline(milliseconds);
  while (server.Running() && !deadline.hasExpired()) {
    if (done()) return true;
    QThread::msleep(20);
  }
  return false;
}

}  // namespace testing_support
