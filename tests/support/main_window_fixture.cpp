/*
 * Starts the program's windows with its own name put before the arguments, where a program path
 * would stand, and flattens the two levels of the tree into text lines for comparison.
 */
#include "tests/support/main_window_fixture.h"

#include "shell/program_windows.h"

namespace testing_support {

std::unique_ptr<TMain> StartProgram(const QStringList& arguments) {
  return CreateProgramWindows(QStringList{QStringLiteral("spoolwarden")} + arguments);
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
