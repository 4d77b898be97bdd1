/*
 * Keeps the names of registered classes and gives their widgets a window interface; for others the
 * factory answers null.
 */
#include "platform/ui/accessible_window.h"

#include <QAccessibleWidget>
#include <QSet>
#include <QString>
#include <QWidget>

namespace ui {
namespace {

QSet<QString>& WindowClasses() {
  static QSet<QString> classes;
  return classes;
}

QAccessibleInterface* WindowFactory(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget || !WindowClasses().contains(className)) return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void ReadAsWindow(const QMetaObject& windowClass) {
  // The set is empty before the first registration only, so the factory is installed once.
  if (WindowClasses().isEmpty()) QAccessible::installFactory(&WindowFactory);
  WindowClasses().insert(QString::fromLatin1(windowClass.className()));
}

}  // namespace ui
