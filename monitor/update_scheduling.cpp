// Update scheduling: the update pass on the timer, the Update button and the check box, the halt
// while a menu is open, and the period of automatic updating.

#include "shell/main_unit.h"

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


namespace {

constexpr std::uint16_t kLastCountedHalt = 11;

// The period in milliseconds as the timer takes it, in unsigned 32-bit arithmetic: a period beyond
// 4294967 seconds wraps around modulo 2^32 instead of overflowing (4294968 s gives 704 ms).
std::uint32_t PeriodMs(std::int32_t seconds) { return static_cast<std::uint32_t>(seconds) * 1000U; }

}  // namespace

void TMain::UpdateButtonClick(QObject* sender) {
  // While the window waits for a print server (a command, a first read, a pass's own wait), no
  // pass runs and none is counted: the operation that waits finishes first.
  if (network::Waiting()) return;
  if (sender == UpdateButton) MenuOpen = false;
  const bool tick = sender == Timer1;
  if (tick) {
    if (Timer1->Tag == 1) return;
    Timer1->Tag = 1;
  }
  struct EndOfTick {
    TMain& main;
    bool tick;
    ~EndOfTick() {
      if (tick) main.Timer1->Tag = 0;
    }
  } endOfTick{*this, tick};

  if (Timer1->Interval() != 0) Timer1->SetInterval(PeriodMs(UpdateSeconds));

  if (MenuOpen) {
    InfoLabel->setText(QStringLiteral("Busy"));
    if (HaltedTicks <= kLastCountedHalt - 1) {
      ++HaltedTicks;
    } else {
      MenuOpen = false;
      ui::MessageBox(QStringLiteral("You did not choose anything from the menu.\nSWD updates are halted "
                                    "while menus are open\nand continue only when you run a menu point."),
                     QStringLiteral("Spoolwarden: Warning"), ui::Icon::Warning, ui::Buttons::Ok);
    }
  } else {
    HaltedTicks = 0;
  }

  // What the pass reads is made current first; the watchers time their next look by the timer.
  if (!MenuOpen) network::FreshenReads(std::chrono::milliseconds(Timer1->Interval()));
  UpdateQ();

  if (TreeView1->topLevelItemCount() == 0 && AddQueueForm && !AddQueueForm->isVisible() && !NoAutoAdd) {
    NoAutoAdd = true;
    ui::ExecDialog(*AddQueueForm);
  }
}

void TMain::AutoUpdateClick(QObject* sender) {
  if (AutoUpdate->isChecked()) {
    Timer1->SetInterval(PeriodMs(UpdateSeconds));
    UpdateButtonClick(sender);
  } else {
    Timer1->SetInterval(0);
  }
}

void TMain::AutoUpdateTimeEditChange(QObject*) {
  const std::int32_t typed = DecimalInt32(AutoUpdateTimeEdit->text()).value_or(UpdateSeconds);
  // The low 16 bits: 65536 gives 0 (refused), 65537 gives 1, -1 gives 65535.
  const auto v = static_cast<std::uint16_t>(static_cast<std::uint32_t>(typed) & 0xFFFFU);
  if (v > 0) {
    UpdateSeconds = v;
    Timer1->SetInterval(PeriodMs(UpdateSeconds));
  }
  // Writing the text runs this rule once more, which then finds nothing to change.
  const QString shown = QString::number(UpdateSeconds);
  if (AutoUpdateTimeEdit->text() != shown) AutoUpdateTimeEdit->setText(shown);
}
