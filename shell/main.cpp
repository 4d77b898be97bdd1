// Program entry: the terminal's questions, the display, then the program on the print network that
// the environment names.

#include "platform/ui/error_report.h"
#include "shell/command_line.h"
#include "shell/display_check.h"
#include "shell/network_choice.h"
#include "shell/program_start.h"
#include "shell/usage_text.h"

#include <cstdio>

int main(int argc, char** argv) {
  // Answered on the terminal, with or without a display.
  if (const TCommandLine line(ArgumentsOf(argc, argv)); line.AsksForHelp() || line.AsksForVersion()) {
    std::fputs(qPrintable(line.AsksForHelp() ? HelpText() : VersionText()), stdout);
    return 0;
  }
  const DisplayCheck display(ArgumentsOf(argc, argv));
  if (!DisplayCheck::DisplayNamed()) display.EndWithoutDisplay();
  display.CatchFailedDisplay();
  ui::TApplication application(argc, argv);
  DisplayCheck::DisplayOpened();
  return RunProgram(QApplication::arguments(), OpenChosenNetwork);
}
