// Update scheduling: the update pass on the timer, the Update button and the check box, the halt
// while a menu is open, and the period of automatic updating. The timing itself is kept by
// TUpdateSchedule.

#include "monitor/main_unit.h"

#include "dialogs/add_queue_unit.h"
#include "platform/network/print_network.h"
#include "platform/network/server_wait.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/modal_windows.h"
#include "text/decimal_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TMain::UpdateButtonClick(QObject* sender) {
  // While the window waits for a print server (a command, a first read, a pass's own wait), no
  // pass runs and none is counted: the operation that waits finishes first.
  if (network::Waiting()) return;
  if (sender == UpdateButton) MenuOpen = false;
  const auto tick = Schedule->MarkTick(sender == Timer1);
  if (!tick) return;  // an earlier tick is still being handled
  Schedule->KeepPeriod();
  CheckHalt();
  // What the pass reads is made current first; the watchers time their next look by the timer.
  if (!MenuOpen) network::FreshenReads(std::chrono::milliseconds(Timer1->Interval()));
  UpdateQ();
  OpenAddQueueWhenEmpty();
}

void TMain::CheckHalt() {
  if (!MenuOpen) {
    Schedule->EndHalt();
    return;
  }
  InfoLabel->setText(QStringLiteral("Busy"));
  if (Schedule->CountHalt()) return;
  MenuOpen = false;
  ui::MessageBox(QStringLiteral("You did not choose anything from the menu.\nSWD updates are halted "
                                "while menus are open\nand continue only when you run a menu point."),
                 QStringLiteral("Spoolwarden: Warning"), ui::Icon::Warning, ui::Buttons::Ok);
}

void TMain::OpenAddQueueWhenEmpty() {
  if (TreeView1->topLevelItemCount() != 0 || !AddQueueForm || AddQueueForm->isVisible() || NoAutoAdd) return;
  NoAutoAdd = true;
  ui::ExecDialog(*AddQueueForm);
}

void TMain::AutoUpdateClick(QObject* sender) {
  if (AutoUpdate->isChecked()) {
    Schedule->StartTicking();
    UpdateButtonClick(sender);
  } else {
    Schedule->StopTicking();
  }
}

void TMain::AutoUpdateTimeEditChange(QObject*) {
  Schedule->TakePeriod(DecimalInt32(AutoUpdateTimeEdit->text()));
  // Writing the text runs this rule once more, which then finds nothing to change.
  const QString shown = QString::number(Schedule->UpdateSeconds);
  if (AutoUpdateTimeEdit->text() != shown) AutoUpdateTimeEdit->setText(shown);
}
