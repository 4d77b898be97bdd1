#include "shell/settings_storage.h"

#include "shell/settings_log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr qint64 kChunk = 64 * 1024;
// Far above any real settings file, whose lines hold a queue name of at most a few hundred
// characters each; a larger file is not one, and reading it would only fill the memory.
constexpr qsizetype kLargestFile = 4 * 1024 * 1024;

[[noreturn]] void Fail(const char* what, const QString& fileName) {
  throw std::runtime_error(QString::fromLatin1(what).arg(fileName).toStdString());
}

[[noreturn]] void Fail(const char* what, const QString& fileName, const QString& reason) {
  throw std::runtime_error(QString::fromLatin1(what).arg(fileName, reason).toStdString());
}

void LogSaveFailure(const QString& fileName, const QString& reason) {
  qCWarning(SettingsLog).noquote() << "Saving" << fileName << "failed:" << reason;
}

bool MarkedReadOnly(const QString& fileName) {
  const QFileInfo target(fileName);
  return target.exists() && !(target.permissions() & QFileDevice::WriteOwner);
}

}  // namespace

QByteArray ReadSettingsFile(const QString& fileName) {
  QFile file(fileName);
  // The system's reason says what to mend: a wrong name, a folder, a file the user may not read.
  if (!file.open(QIODevice::ReadOnly)) Fail("Cannot open file %1: %2", fileName, file.errorString());
  QByteArray bytes;
  for (;;) {
    const qsizetype had = bytes.size();
    bytes.resize(had + kChunk);
    const qint64 got = file.read(bytes.data() + had, kChunk);
    if (got < 0) Fail("Cannot read file %1", fileName);
    bytes.resize(had + got);
    const qsizetype nul = bytes.indexOf('\0', had);
    if (nul >= 0) {
      qCInfo(SettingsLog).noquote() << fileName << "ends at a NUL byte after" << nul << "bytes; the rest is not read.";
      return bytes.first(nul);
    }
    if (bytes.size() > kLargestFile) Fail("File %1 is larger than 4 MiB, too large for a settings file", fileName);
    if (got == 0) return bytes;
  }
}

void WriteSettingsFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  // Unbuffered, so that a write the disk refuses fails here: the toolkit's commit flushes its
  // buffer without looking at the outcome and would put a short file in the old one's place.
  if (MarkedReadOnly(fileName) || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    LogSaveFailure(fileName,
                   MarkedReadOnly(fileName) ? QStringLiteral("the file is marked read-only") : file.errorString());
    Fail("Cannot create file %1", fileName);
  }
  // The file system may find out only when the data reach the disk that there is no room for
  // them; commit does not look at that either.
  if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0 || !file.commit()) {
    const int error = errno;
    LogSaveFailure(fileName, file.error() != QFileDevice::NoError ? file.errorString()
                                                                  : QString::fromLocal8Bit(std::strerror(error)));
    file.cancelWriting();
    Fail("Cannot write file %1", fileName);
  }
}
