/*
 * Sets up a main window for the settings tests, writes their files, and turns what happened into
 * plain values that can be compared. A test writes a file, with real queue names put in by
 * WithQueues, and lets the window load it, or answers a file dialog through ChooseFile. Afterwards
 * Queues reads the tree and Shown the recorded boxes, in the same wording that LoadFailureBox and
 * SaveFailureBox build for the expected side.
 */
#include "tests/shell/settings/settings_window.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace testing_support {

QStringList Shown(const ModalAnswerer& answers) {
  QStringList shown;
  for (const ui::ModalWindow& window : answers.Seen()) {
    // Other kinds, such as the file dialogs, are left out; tests look for those in Seen.
    if (window.kind == ui::ModalKind::OwnerlessBox) {
      shown << QStringLiteral("queue box: ") + window.caption;
    } else if (window.kind == ui::ModalKind::MessageBox) {
      const QString icon = window.icon == ui::Icon::Error ? QStringLiteral("error: ") : QStringLiteral("box: ");
      shown << icon + window.caption + QStringLiteral(" | ") + window.text;
    }
  }
  return shown;
}

std::vector<QueueState> Queues(const TMain& main) {
  std::vector<QueueState> queues;
  for (int at = 0; at < main.TreeView1->topLevelItemCount(); ++at) {
    const TQueueNodeData* queue = TMain::QueueData(main.TreeView1->TopNode(at));
    queues.push_back({queue->FullName, queue->Expanded, queue->UseDefaults});
  }
  return queues;
}

QByteArray WithQueues(QByteArray bytes) {
  return bytes.replace("{Q1}", kQ1.toLocal8Bit()).replace("{Q2}", kQ2.toLocal8Bit());
}

QString LoadFailureBox(const QString& message) {
  return QStringLiteral("error: Spoolwarden: Load Settings | Could not load Settings file because:\n") + message;
}

QString SaveFailureBox(const QString& message) {
  return QStringLiteral("error: Spoolwarden: Save Settings | Could not save Settings file because:\n") + message;
}

void ChooseFile(const ui::ModalWindow& dialog, const QString& name) {
  // The object name of the line edit in Qt's own file dialog; a native dialog has none.
  auto* edit = dialog.widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(cannot be read)";
  return file.readAll();
}

void SettingsWindow::SetUp() {
  ASSERT_TRUE(folder.isValid());
  FixtureWindowTest::SetUp();
  Start({});
  // The update pass must not offer the Add Print Queue dialog while a test waits in a box.
  main->NoAutoAdd = true;
  // The edit passes its text on to the schedule, which the next line checks.
  main->AutoUpdateTimeEdit->setText(QStringLiteral("7"));
  ASSERT_EQ(main->Schedule->UpdateSeconds, 7);
}

QString SettingsWindow::WriteFile(const QString& name, const QByteArray& bytes) const {
  const QString path = PathOf(name);
  QFile file(path);
  // Not an ASSERT, which would need a function returning void.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

}  // namespace testing_support
