/*
 * Dresses the message boxes, points the network layer's questions and waits at dialogs and the
 * cursor, then builds the main window with the two windows it owns. The prompts are set before the
 * TMain is made, because its constructor takes the command line, and a queue read on the way can
 * then already ask for a password or show that it waits. Status text goes through the global Main.
 */
#include "shell/program_windows.h"

#include "dialogs/add_queue_unit.h"
#include "dialogs/credentials_dialog.h"
#include "dialogs/password_dialog.h"
#include "dialogs/time_out_box_unit.h"
#include "dialogs/trust_box.h"
#include "platform/network/server_wait.h"
#include "platform/ui/box_pictures.h"
#include "resources/resources.h"

#include <QApplication>
#include <QStatusBar>

void UseProgramPictures() {
  ui::UseBoxPictures({{QStyle::SP_MessageBoxInformation, resources::BoxPicture(resources::kInformationIcon)},
                      {QStyle::SP_MessageBoxWarning, resources::BoxPicture(resources::kWarningIcon)},
                      {QStyle::SP_MessageBoxCritical, resources::BoxPicture(resources::kCriticalIcon)},
                      {QStyle::SP_MessageBoxQuestion, resources::BoxPicture(resources::kQuestionIcon)},
                      {QStyle::SP_DialogOkButton, resources::BoxPicture(resources::kOkButton)},
                      {QStyle::SP_DialogCancelButton, resources::BoxPicture(resources::kCancelButton)},
                      {QStyle::SP_DialogYesButton, resources::BoxPicture(resources::kYesButton)},
                      {QStyle::SP_DialogNoButton, resources::BoxPicture(resources::kNoButton)}});
}

std::unique_ptr<TMain> CreateProgramWindows(const QStringList& arguments) {
  UseProgramPictures();
  network::SetPasswordPrompt(AskPasswordInDialog);
  network::SetCredentialsPrompt(AskCredentialsInDialog);
  network::SetTrustPrompt(AskTrustInBox);
  // A command or a first read that waits for a print server shows the busy cursor.
  network::SetWaitIndicator([](bool waiting) {
    // Qt stacks override cursors, so a call with true needs its own call with false; one left over
    // would keep the busy cursor.
    if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  });
  auto main = std::make_unique<TMain>(arguments);
  TMain* owner = main.get();
  // The callback holds a plain pointer to the window that owns the dialog, so it must not be
  // called after that window is gone. A null node from AddQueue means the add failed.
  main->AddQueueForm = new TAddQueueForm(
      owner, [owner](const QString& path) { return owner->AddQueue(path, network::Reading::AsNow) != nullptr; },
      owner->NoAutoAdd);
  main->TimeOutBox = new TTimeOutBox(main.get());
  return main;
}

void ShowInStatusLine(const QString& text) {
  // Text that comes while Main is null is dropped, not kept for later.
  if (Main) Main->StatusBar->showMessage(text);
}
