#pragma once

// The main window watching queues of private cupsd servers, for tests of its commands and
// dialogs over IPP.

#include "tests/servers/server_view.h"
#include "tests/support/network_setting.h"
#include "tests/support/window_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace testing_support {

// The path the program names a queue of a private server by.
QString QueuePath(const CupsdServer& server, const QString& printer);

// The lines TreeTexts gives for a queue node that shows the server's jobs of the printer.
QStringList ShownLines(const CupsdServer& server, const QString& printer);

// The job identifiers a queue node shows, top to bottom.
QStringList ShownIds(const TTreeNode* queue);

// Chooses Info from the job's menu; gives the lines of the Information box it shows, none (and a
// failure of the test) when it shows no such box.
QStringList InfoLines(TMain& main, ModalAnswerer& answers, TTreeNode* job);

// The program on one private server: P1 with the held jobs Report, Letter and Invoice, P2 with
// the held job Plan, both printers stopped so that released jobs stay queued, both queues in the
// tree and the window on the screen.
class IppWindowFixture : public ProgramTest {
 protected:
  void SetUp() override;
  // The window goes first, while the server it watches still runs.
  void TearDown() override;
  TTreeNode* Job(int queue, int at) const { return Queue(queue)->Child(at); }
  // The job's state on the server; 0 when it is no longer among the active jobs.
  int State(const QString& id) const;
  QStringList ServerIds(const QString& printer) const;
  // The windows shown after the first one (the menu).
  std::vector<ui::ModalWindow> AfterMenu() const;

  CupsdServer server;
  QStringList p1;  // the job-ids of P1's jobs, in submission order
  QString p2;
  std::optional<NetworkSetting> chosen;
};

}  // namespace testing_support
