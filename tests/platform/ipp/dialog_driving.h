#pragma once

// Driving the Add Print Queue dialog as a user does, for the tests of announced trees.

#include "dialogs/add_queue_unit.h"
#include "monitor/main_unit.h"
#include "tests/support/modal_answerer.h"

#include <QStringList>

#include <functional>

namespace testing_support {

// Shows the dialog through the main window's button and runs `inside` while it is up; the
// dialog is dismissed afterwards, should `inside` have left it open.
void WhileDialogShown(TMain& main, ModalAnswerer& answers, const std::function<void()>& inside);
// The items of the dialog's tree list, in order.
QStringList TreeListItems(const TAddQueueForm& form);
// Chooses a later tree in the tree list with the keyboard.
void ChooseTreeByKeys(TAddQueueForm& form, int index);
// Double-clicks the browse tree's node of the queue with the events a real double click makes.
void DoubleClickQueue(TAddQueueForm& form, const QString& queue);

}  // namespace testing_support
