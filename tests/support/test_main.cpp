// The main of every test program: a real application object, headless unless a display is given.

#include "platform/ui/error_report.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

QtMessageHandler qtHandler = nullptr;

// The headless platform warns each time a window asks for what only a desktop gives (raising
// it, grabbing the keyboard, size hints for a window manager); no test relies on any of that,
// and hundreds of such lines would bury what a failing test writes.
void QuietHeadless(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")) &&
      QGuiApplication::platformName() == QLatin1String("offscreen"))
    return;
  qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Qt wants a private runtime folder (as a desktop session gives) and says so when there is none.
  std::optional<QTemporaryDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", runtime.emplace().path().toLocal8Bit());
  // No desktop notice of a test reaches the desktop's session bus, no print server the machine's
  // network announces on the system bus joins a test's trees, and no test watches the print
  // servers of whoever runs it.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/spoolwarden-tests");
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/spoolwarden-tests");
  qunsetenv("SPOOLWARDEN_NETWORK");
  qunsetenv("CUPS_SERVER");
  // What the windows remember (the file dialogs' history) and what libcups reads from the user's
  // folder belong to the test, not to whoever runs it.
  const QTemporaryDir home;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
    qputenv(name, home.path().toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  qtHandler = qInstallMessageHandler(&QuietHeadless);
  ui::TApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Spoolwarden"));
  return RUN_ALL_TESTS();
}
