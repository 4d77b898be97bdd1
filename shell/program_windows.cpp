#include "shell/program_windows.h"

#include "dialogs/add_queue_unit.h"
#include "dialogs/password_dialog.h"
#include "dialogs/time_out_box_unit.h"
#include "platform/network/server_wait.h"

#include <QApplication>
#include <QStatusBar>

std::unique_ptr<TMain> CreateProgramWindows(const QStringList& arguments) {
  network::SetPasswordPrompt(AskPasswordInDialog);
  // A command or a first read that waits for a print server shows the busy cursor.
  network::SetWaitIndicator([](bool waiting) {
    if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  });
  auto main = std::make_unique<TMain>(arguments);
  TMain* owner = main.get();
  main->AddQueueForm = new TAddQueueForm(
      owner, [owner](const QString& path) { return owner->AddQueue(path) != nullptr; }, owner->NoAutoAdd);
  main->TimeOutBox = new TTimeOutBox(main.get());
  return main;
}

void ShowInStatusLine(const QString& text) {
  if (Main) Main->StatusBar->showMessage(text);
}
