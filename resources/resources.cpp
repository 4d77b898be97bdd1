#include "resources/resources.h"

#include <QPixmap>

namespace resources {
namespace {

QIcon Picture(const QString& file) {
  QIcon icon;
  for (int size : {16, 32}) icon.addFile(file, QSize(size, size));
  return icon;
}

}  // namespace

QList<QIcon> NodeImages() {
  static const QList<QIcon> images = [] {
    QList<QIcon> made;
    for (const char* name : {"0_queue", "1_printing", "2_ready", "3_held", "4_other"})
      made << Picture(QStringLiteral(":/nodes/%1.svg").arg(QLatin1String(name)));
    return made;
  }();
  return images;
}

QIcon ProgramIcon() { return Picture(QStringLiteral(":/spoolwarden.svg")); }

}  // namespace resources
