// Program start.

#include "dialogs/add_queue_unit.h"
#include "dialogs/time_out_box_unit.h"
#include "platform/ui/error_report.h"
#include "platform/ui/message_boxes.h"
#include "shell/command_line.h"
#include "shell/main_unit.h"
#include "shell/usage_text.h"

#include <cstdio>

int main(int argc, char** argv) {
  ui::TApplication application(argc, argv);
  const TCommandLine commandLine(QApplication::arguments());

  if (commandLine.AsksForUsage()) {
    ui::OwnerlessBox(UsageText(), QStringLiteral("About"), ui::Icon::None, ui::Buttons::Ok);
    return 1;
  }

  // The application's title: error reports and notices are captioned with it.
  QApplication::setApplicationName(QStringLiteral("Spoolwarden"));

  std::unique_ptr<TMain> main;
  try {
    main = std::make_unique<TMain>(commandLine.all);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "spoolwarden: %s\n", failure.what());
    ui::MessageBox(QStringLiteral("You need the Novell ActiveX NWPQA.OCX control to run this program."),
                   QStringLiteral("Spoolwarden"), ui::Icon::Error, ui::Buttons::Ok);
    return 0;
  }
  TAddQueueForm addQueueForm(*main);
  TTimeOutBox timeOutBox(main.get());
  main->AddQueueForm = &addQueueForm;
  main->TimeOutBox = &timeOutBox;

  main->show();
  QApplication::exec();
  main->AddQueueForm = nullptr;
  main->TimeOutBox = nullptr;
  return 0;
}
