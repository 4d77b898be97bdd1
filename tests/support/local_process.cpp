#include "tests/support/local_process.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <mutex>
#include <set>

namespace testing_support {
namespace {

constexpr int kProgramMs = 60000;

}  // namespace

int FreeLoopbackPort() {
  // The system may give a port it has just given again, once the probe has freed it: two servers
  // of one test would then share it. A port is given out once in a process.
  static std::mutex mutex;
  static std::set<quint16> given;
  const std::lock_guard lock(mutex);
  for (;;) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();  // 0 when none could be had
    if (port == 0 || given.insert(port).second) return port;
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

}  // namespace testing_support
