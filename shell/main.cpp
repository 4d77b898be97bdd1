// Program entry: the display, then the program on the print network that the environment names.

#include "platform/ui/error_report.h"
#include "shell/display_check.h"
#include "shell/network_choice.h"
#include "shell/program_start.h"

int main(int argc, char** argv) {
  const DisplayCheck display(ArgumentsOf(argc, argv));
  if (!DisplayCheck::DisplayNamed()) display.EndWithoutDisplay();
  display.CatchFailedDisplay();
  ui::TApplication application(argc, argv);
  DisplayCheck::DisplayOpened();
  return RunProgram(QApplication::arguments(), OpenChosenNetwork);
}
