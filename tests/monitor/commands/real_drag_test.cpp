// Drags a job with the mouse through the toolkit's real drag loop. That loop does nothing on a
// headless platform, so the drag runs in a program of its own on an X server started here.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// An X server on a free display, for the life of the object.
class XServer {
 public:
  XServer() {
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(10000)) return;
    // The server writes its display number once it accepts connections.
    while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
    }
    const QByteArray line = server_.readLine().trimmed();
    if (!line.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(line);
  }
  ~XServer() {
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(5000);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  QString Display() const { return display_; }
  QString Errors() { return QString::fromLocal8Bit(server_.readAllStandardError()); }

 private:
  QProcess server_;
  QString display_;
};

TEST(RealDragTest, ADragWithTheMouseMovesTheJobOnlyWithinItsQueue) {
  XServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start: " << x.Errors().toStdString();
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("DISPLAY"), x.Display());
  // Under the leak checker, what the X platform's session-bus library keeps is not ours.
  environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" X_SESSION_LEAKS));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral(REAL_DRAG_CHILD), {});
  ASSERT_TRUE(child.waitForStarted(10000));
  const bool finished = child.waitForFinished(120000);
  if (!finished) child.kill();
  const QString output = QString::fromLocal8Bit(child.readAll());
  ASSERT_TRUE(finished) << output.toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 2 tests."))) << output.toStdString();
}

}  // namespace
