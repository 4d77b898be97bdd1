// The program as its own entry starts it, closed by the user's Escape on its main window once the
// window has shown for the milliseconds its first argument names (the rest are the program's own):
// it ends as the program ends, down to the exit handlers. It says "shown" on standard output when
// the window shows, and "closing" as it presses Escape.

#include "platform/ui/error_report.h"
#include "shell/network_choice.h"
#include "shell/program_start.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

QWidget* MainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits("TMain") && window->isVisible()) return window;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  ui::TApplication application(argc, argv);
  QStringList arguments = QApplication::arguments();
  const int shownMs = arguments.takeAt(1).toInt();
  QTimer looking;
  QObject::connect(&looking, &QTimer::timeout, [&] {
    if (!MainWindow()) return;
    looking.stop();
    std::puts("shown");
    std::fflush(stdout);
    QTimer::singleShot(shownMs, [] {
      std::puts("closing");
      std::fflush(stdout);
      QTest::keyClick(MainWindow()->windowHandle(), Qt::Key_Escape);
    });
  });
  looking.start(50);
  return RunProgram(arguments, OpenChosenNetwork);
}
