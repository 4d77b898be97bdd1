// Settings files: saving and loading the watched queues and the update period.

#include "monitor/main_unit.h"

#include "platform/network/print_network.h"
#include "platform/ui/breathing_room.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/modal_windows.h"
#include "shell/settings_format.h"
#include "shell/settings_storage.h"

#include <QFileDialog>
#include <QLineEdit>

#include <exception>

namespace {

void SaveFailure(const QString& message) {
  ui::MessageBox(QStringLiteral("Could not save Settings file because:\n") + message,
                 QStringLiteral("Spoolwarden: Save Settings"), ui::Icon::Error, ui::Buttons::Ok);
}

void LoadFailure(const QString& message) {
  ui::MessageBox(QStringLiteral("Could not load Settings file because:\n") + message,
                 QStringLiteral("Spoolwarden: Load Settings"), ui::Icon::Error, ui::Buttons::Ok);
}

}  // namespace

void TMain::SaveButtonClick() {
  if (ui::ExecDialog(*SaveDialog) != QDialog::Accepted) return;
  const QString fileName = SaveDialog->selectedFiles().value(0);
  // From here on no nested loop runs: the file holds the tree as it is when the dialog closed.
  try {
    SettingsLines.clear();
    SettingsLines << SettingsHeaderLine(Schedule->UpdateSeconds);
    for (int at = 0; at < TreeView1->topLevelItemCount(); ++at) {
      const TQueueNodeData* queue = QueueData(TreeView1->TopNode(at));
      SettingsLines << SettingsQueueLine({queue->FullName, queue->Expanded, queue->UseDefaults});
    }
    WriteSettingsFile(fileName, SettingsFileBytes(SettingsLines));
  } catch (const std::exception& failure) {
    SaveFailure(QString::fromUtf8(failure.what()));
  }
}

void TMain::LoadButtonClick() {
  // The update pass goes on inside the dialog and the boxes; it must not offer the Add Print
  // Queue dialog meanwhile.
  NoAutoAdd = true;
  if (ui::ExecDialog(*OpenDialog) == QDialog::Accepted) LoadSettings(OpenDialog->selectedFiles().value(0));
  NoAutoAdd = false;
}

void TMain::LoadSettings(const QString& fileName) {
  try {
    const std::optional<TSettingsContent> content = ReadSettings(ReadSettingsFile(fileName));
    if (!content) return LoadFailure(QStringLiteral("File is empty or not valid."));
    if (content->Period) {
      Schedule->UpdateSeconds = *content->Period;
      // A changed text runs the period rule, which may correct UpdateSeconds once more.
      AutoUpdateTimeEdit->setText(QString::number(Schedule->UpdateSeconds));
    }
    QStringList names;
    for (const TSettingsQueue& line : content->Queues) names << line.Name;
    // One short look for the trees of all the file's queues, not one per queue.
    network::FindTreesOf(names);
    ReadAhead(names);
    ui::BreathingRoom room;  // the adds find their queues read: thousands may follow in a row
    for (const TSettingsQueue& line : content->Queues) {
      // A queue that cannot be added has been reported by AddQueue itself.
      if (TQueueNodeData* queue = QueueData(AddQueue(line.Name))) {
        queue->Expanded = line.Expanded;
        queue->UseDefaults = line.UseDefaults;
      }
      room.Breathe();
    }
  } catch (const std::exception& failure) {
    LoadFailure(QString::fromUtf8(failure.what()));
  }
}
