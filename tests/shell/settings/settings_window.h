#pragma once

// A main window on the fixture network with an empty tree, a period of 7 seconds and a folder for
// settings files, and what the tests read back from it.

#include "tests/support/window_test.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace testing_support {

// A queue node's record as a settings file concerns it.
struct QueueState {
  QString fullName;
  bool expanded = false;
  bool useDefaults = false;
  friend bool operator==(const QueueState&, const QueueState&) = default;
  friend void PrintTo(const QueueState& queue, std::ostream* out) {
    *out << queue.fullName.toStdString() << (queue.expanded ? " E" : "") << (queue.useDefaults ? " U" : "");
  }
};

// A message box as "error: caption | text"; a queue's read failure as "queue box: caption".
QStringList Shown(const ModalAnswerer& answers);
// The queue records of the main window's tree, from the top.
std::vector<QueueState> Queues(const TMain& main);

// Bytes with "{Q1}" and "{Q2}" standing for the fixture's two queue names.
QByteArray WithQueues(QByteArray bytes);
// The message box of a failed load or save.
QString LoadFailureBox(const QString& message);
QString SaveFailureBox(const QString& message);

// Answers a file dialog by typing `name` and pressing Return.
void ChooseFile(const ui::ModalWindow& dialog, const QString& name);

QByteArray FileBytes(const QString& path);

class SettingsWindow : public FixtureWindowTest {
 protected:
  void SetUp() override;
  // The window goes before the folder its settings files are in.
  void TearDown() override { main.reset(); }
  // Writes a file into the test's folder and gives its path.
  QString WriteFile(const QString& name, const QByteArray& bytes) const;
  QString PathOf(const QString& name) const { return folder.filePath(name); }

  QTemporaryDir folder;
};

}  // namespace testing_support
