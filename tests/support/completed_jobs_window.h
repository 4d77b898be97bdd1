#pragma once

// A queue's Completed Jobs window as the user meets it: opened from the queue's menu, its rows as
// shown, rows and headings clicked through the window system, and what a screen reader hears.

#include "monitor/completed_jobs_form.h"
#include "monitor/main_unit.h"
#include "tests/support/modal_answerer.h"

#include <QStringList>

namespace testing_support {

// Chooses "Completed Jobs..." from the queue's menu; gives the window it opened (or raised).
TCompletedJobsForm* OpenCompletedJobs(TMain& main, ModalAnswerer& answers, TTreeNode* queue);

// The rows as shown, top to bottom, each its cells' texts joined by " | ".
QStringList ShownRows(const TCompletedJobsForm& form);
// The pass after the window opened, until its first rows are in; false when none came in 5 s.
bool RowsIn(const TCompletedJobsForm& form);

// A click on the shown row's first cell, or on a column's heading, as the user's.
void ClickRow(TCompletedJobsForm& form, int row);
void ClickHeading(TCompletedJobsForm& form, int column);

// What a screen reader hears of a cell: its text and its description.
QString HeardText(TCompletedJobsForm& form, int row, int column);
QString HeardDescription(TCompletedJobsForm& form, int row, int column);

}  // namespace testing_support
