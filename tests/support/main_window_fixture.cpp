/*
 * Starts the program's windows for a test and runs their update passes by hand. PassUntil takes
 * the place of the stopped timer, and TreeTexts turns the resulting tree into lines to compare.
 */
#include "tests/support/main_window_fixture.h"

#include "platform/ipp/catching_up.h"
#include "platform/network/print_network.h"
#include "shell/program_windows.h"
#include "tests/support/tree_clicks.h"

#include <QDeadlineTimer>

namespace testing_support {

std::unique_ptr<TMain> StartProgram(const QStringList& arguments) {
  return CreateProgramWindows(QStringList{QStringLiteral("spoolwarden")} + arguments);
}

std::unique_ptr<TMain> StartProgramShown(const QStringList& arguments) {
  std::unique_ptr<TMain> main = StartProgram(arguments);
  // Stopped before the window is shown, so that no tick slips in between.
  main->Timer1->SetEnabled(false);
  ShowMainWindow(*main);
  return main;
}

bool PassUntil(TMain& main, const std::function<bool()>& done, int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    main.UpdateQ();
    // A network that is not a CatchingUp has nothing to wait for and is passed over.
    if (auto* servers = network::HasNetwork() ? dynamic_cast<ipp::CatchingUp*>(&network::Network()) : nullptr)
      servers->CatchUp();
    if (done()) return true;
    Pump(100);
  }
  // Asked once more, as the last Pump may have made it true.
  return done();
}

QStringList TreeTexts(const TMain& main) {
  QStringList lines;
  for (int q = 0; q < main.TreeView1->topLevelItemCount(); ++q) {
    const TTreeNode* queue = main.TreeView1->TopNode(q);
    lines << queue->text(0);
    for (int j = 0; j < queue->childCount(); ++j) lines << QStringLiteral("  ") + queue->child(j)->text(0);
  }
  return lines;
}

}  // namespace testing_support
