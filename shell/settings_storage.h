#pragma once

// Settings files on disk. Failures are thrown as std::runtime_error whose message (UTF-8) names the
// file as the user chose it.

#include <QByteArray>
#include <QString>

// The file's bytes up to its first NUL byte, which ends a settings file's text (so a device
// without end is read only that far). Throws "Cannot open file <name>", "Cannot read file <name>",
// or, when the text is larger than 4 MiB, "File <name> is larger than 4 MiB, too large for a
// settings file".
QByteArray ReadSettingsFile(const QString& fileName);

// Replaces the file's whole content, or creates it. The bytes go to a temporary file in the same
// folder that takes the file's place only once it is complete, so a failed save leaves the old
// file as it was. A file marked read-only is not replaced, whoever runs the program.
// Throws "Cannot create file <name>" or "Cannot write file <name>".
void WriteSettingsFile(const QString& fileName, const QByteArray& bytes);
