#include "shell/settings_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

constexpr qint64 kChunk = 64 * 1024;

[[noreturn]] void Fail(const char* what, const QString& fileName) {
  throw std::runtime_error(QString::fromLatin1(what).arg(fileName).toStdString());
}

bool MarkedReadOnly(const QString& fileName) {
  const QFileInfo target(fileName);
  return target.exists() && !(target.permissions() & QFileDevice::WriteOwner);
}

}  // namespace

QByteArray ReadSettingsFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) Fail("Cannot open file %1", fileName);
  QByteArray bytes;
  for (;;) {
    const qsizetype had = bytes.size();
    bytes.resize(had + kChunk);
    const qint64 got = file.read(bytes.data() + had, kChunk);
    if (got < 0) Fail("Cannot read file %1", fileName);
    bytes.resize(had + got);
    const qsizetype nul = bytes.indexOf('\0', had);
    if (nul >= 0) return bytes.first(nul);
    if (got == 0) return bytes;
  }
}

void WriteSettingsFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (MarkedReadOnly(fileName) || !file.open(QIODevice::WriteOnly)) Fail("Cannot create file %1", fileName);
  if (file.write(bytes) != bytes.size() || !file.commit()) Fail("Cannot write file %1", fileName);
}
