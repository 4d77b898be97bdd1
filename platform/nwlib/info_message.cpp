/*
 * Shows a modal box under an arrow cursor, with the cursor's return tied to the scope.
 */
#include "platform/nwlib/info_message.h"

#include "platform/ui/message_boxes.h"

#include <QApplication>
#include <QCursor>

namespace nwlib {

void InfoMessage(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char(';'), QLatin1Char('\n'));
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  // Qt stacks override cursors, so this pops exactly the one set above, even if the box throws.
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  ui::MessageBox(shown, QStringLiteral("Information"), ui::Icon::Information, ui::Buttons::Ok);
}

}  // namespace nwlib
