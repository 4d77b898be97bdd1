#include "shell/program_windows.h"

#include "dialogs/add_queue_unit.h"
#include "dialogs/password_dialog.h"
#include "dialogs/time_out_box_unit.h"

std::unique_ptr<TMain> CreateProgramWindows(const QStringList& arguments) {
  network::SetPasswordPrompt(AskPasswordInDialog);
  auto main = std::make_unique<TMain>(arguments);
  TMain* owner = main.get();
  main->AddQueueForm = new TAddQueueForm(
      owner, [owner](const QString& path) { return owner->AddQueue(path) != nullptr; }, owner->NoAutoAdd);
  main->TimeOutBox = new TTimeOutBox(main.get());
  return main;
}
