// Start-up, closing and the About box of the main window.

#include "monitor/main_unit.h"

#include "dialogs/add_queue_unit.h"
#include "monitor/attention_notices.h"
#include "platform/network/print_network.h"
#include "platform/ui/breathing_room.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/modal_windows.h"
#include "shell/command_line.h"
#include "shell/program_version.h"
#include "shell/usage_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TMain* Main = nullptr;

// If CreateComponents throws, ~TMain does not run and Main has not been set; the QWidget base
// still deletes the child widgets made so far.
TMain::TMain(const QStringList& arguments) : QWidget(nullptr), arguments_(arguments) {
  CreateComponents();
  ConnectHandlers();
  Main = this;
  FormCreate();
}

TMain::~TMain() {
  // Runs while the members and child widgets still exist, as removing the queues needs the tree.
  FormDestroy();
  if (Main == this) Main = nullptr;
}

void TMain::FormCreate() {
  InfoLabel->setText(InfoLabel->text() + QStringLiteral(SPOOLWARDEN_VERSION));
  Schedule->UpdateSeconds = 2;
  Timer1->SetInterval(2000);
  SettingsLines.clear();
  NoAutoAdd = false;
  MenuOpen = false;
  AutoUpdateTimeEdit->setText(QString::number(Schedule->UpdateSeconds));

  const TCommandLine commandLine(arguments_);
  if (!commandLine.Kiosk()) StartNotices();
  if (commandLine.Arguments().size() > 0) {
    if (commandLine.Kiosk()) {
      LoadButton->hide();
      SaveButton->hide();
      AddQueueButton->hide();
      NoAutoAdd = true;
    }
    if (commandLine.NamesSettingsFile()) {
      LoadSettings(commandLine.SettingsFile());
    } else {
      // One short look for the trees of all the queues named, not one per queue.
      network::FindTreesOf(commandLine.QueueNames());
      ReadAhead(commandLine.QueueNames());
      ui::BreathingRoom room;  // the adds find their queues read: thousands may follow in a row
      for (const QString& name : commandLine.QueueNames()) {
        AddQueue(name);
        room.Breathe();
      }
    }
  }
  Timer1->SetOnTimer([this](QObject* sender) { UpdateButtonClick(sender); });
}

void TMain::FormClose() {
  // Interval 0 stops the count, and disabling the timer as well keeps a later SetInterval from
  // starting it again.
  Timer1->SetInterval(0);
  Timer1->SetEnabled(false);
  MenuOpen = true;
}

void TMain::FormDestroy() {
  SettingsLines.clear();
  // Every queue leaves the tree in one step, so that the view hears of one removal rather than
  // of each node (each one makes it lay out what is left); then each node goes with its records.
  for (QTreeWidgetItem* item : TreeView1->invisibleRootItem()->takeChildren()) {
    auto* queueNode = static_cast<TTreeNode*>(item);
    if (const TQueueNodeData* queue = QueueData(queueNode)) network::ForgetQueue(queue->FullName);
    ClearJobs(queueNode, 0);
    delete QueueData(queueNode);
    delete queueNode;
  }
}

void TMain::AboutWindow() { ui::MessageBox(UsageText(), QStringLiteral("About"), ui::Icon::None, ui::Buttons::Ok); }

void TMain::CloseButtonClick() { close(); }

void TMain::AddQueueButtonClick() { ui::ExecDialog(*AddQueueForm); }
