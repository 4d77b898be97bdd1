/*
 * Runs dialogs and menus in their nested loops, queueing the report first because exec() returns
 * only after they close.
 */
#include "platform/ui/modal_windows.h"

#include "platform/ui/modal_observer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>

namespace ui {

int ExecDialog(QDialog& dialog) {
  ReportModalLater({ModalKind::Dialog, dialog.windowTitle(), {}, Icon::None, {}, &dialog});
  return dialog.exec();
}

QAction* ExecPopup(QMenu& menu, QPoint topLeft) {
  ReportModalLater({ModalKind::Menu, menu.title(), {}, Icon::None, {}, &menu});
  return menu.exec(topLeft);
}

void ChooseMenuItem(QMenu& menu, QAction* item) {
  // Return triggers the menu's active item, so the item must be made active before the key is
  // sent.
  menu.setActiveAction(item);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&menu, &press);
}

}  // namespace ui
