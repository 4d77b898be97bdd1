// Program entry.

#include "platform/ui/error_report.h"
#include "shell/program_start.h"

int main(int argc, char** argv) {
  ui::TApplication application(argc, argv);
  return RunProgram(QApplication::arguments());
}
