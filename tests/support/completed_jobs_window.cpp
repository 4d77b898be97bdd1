/*
 * Drives a queue's jobs window from a test and reads back what it displays. The form found after
 * the menu choice is what the other functions take; they read the table's model, click through the
 * native window, or ask the accessibility interface. Rows and columns count from 0 in the model
 * the table shows, so a row number fits the order ShownRows gives at that moment.
 */
#include "tests/support/completed_jobs_window.h"

#include "tests/support/tree_clicks.h"

#include <QAccessible>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace testing_support {
namespace {

void ClickAt(QWidget* inside, QPoint at) {
  QWidget* window = inside->window();
  // Asking for the id makes Qt create the native window, without which windowHandle() can be null.
  window->winId();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inside->mapTo(window, at));
}

QAccessibleInterface* Cell(TCompletedJobsForm& form, int row, int column) {
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(form.JobsTable);
  // A missing table interface gives null, which the callers below turn into a null string.
  return table && table->tableInterface() ? table->tableInterface()->cellAt(row, column) : nullptr;
}

}  // namespace

TCompletedJobsForm* OpenCompletedJobs(TMain& main, ModalAnswerer& answers, TTreeNode* queue) {
  // Read before the menu's nested loop runs, so that the lookup afterwards need not touch the node
  // again.
  const QString fullName = TMain::QueueData(queue)->FullName;
  ChooseFromMenu(main, answers, queue, main.QueueMenu_CompletedJobs);
  return TCompletedJobsForm::Of(fullName);
}

QStringList ShownRows(const TCompletedJobsForm& form) {
  const QAbstractItemModel& shown = *form.JobsTable->model();
  QStringList rows;
  for (int row = 0; row < shown.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < shown.columnCount(); ++column) cells << shown.index(row, column).data().toString();
    rows << cells.join(QStringLiteral(" | "));
  }
  return rows;
}

bool RowsIn(const TCompletedJobsForm& form) {
  return PumpUntil([&] { return form.JobsTable->model()->rowCount() > 0; });
}

void ClickRow(TCompletedJobsForm& form, int row) {
  QTableView& table = *form.JobsTable;
  ClickAt(table.viewport(), table.visualRect(table.model()->index(row, 0)).center());
}

void ClickHeading(TCompletedJobsForm& form, int column) {
  QHeaderView& heading = *form.JobsTable->horizontalHeader();
  // A section that starts at 100 and is 80 wide is clicked at x = 140; the viewport position
  // already allows for scrolling.
  ClickAt(&heading,
          QPoint(heading.sectionViewportPosition(column) + heading.sectionSize(column) / 2, heading.height() / 2));
}

QString HeardText(TCompletedJobsForm& form, int row, int column) {
  QAccessibleInterface* cell = Cell(form, row, column);
  return cell ? cell->text(QAccessible::Name) : QString();
}

QString HeardDescription(TCompletedJobsForm& form, int row, int column) {
  QAccessibleInterface* cell = Cell(form, row, column);
  return cell ? cell->text(QAccessible::Description) : QString();
}

}  // namespace testing_support
