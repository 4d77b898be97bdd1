// The main of every test program: a real application object, headless unless a display is given.

#include "platform/ui/error_report.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Qt wants a private runtime folder (as a desktop session gives) and says so when there is none.
  std::optional<QTemporaryDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtime.emplace().path().toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  ui::TApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Spoolwarden"));
  return RUN_ALL_TESTS();
}
