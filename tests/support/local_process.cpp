#include "tests/support/local_process.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testing_support {
namespace {

constexpr int kProgramMs = 60000;

}  // namespace

int FreeLoopbackPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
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
