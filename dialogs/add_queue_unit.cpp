#include "dialogs/add_queue_unit.h"

#include "shell/main_unit.h"

TAddQueueForm::TAddQueueForm(TMain& main) : QDialog(&main) {
  setWindowTitle(QStringLiteral("Add Print Queue"));
}
