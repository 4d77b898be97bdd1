#pragma once

// The settings file's format: the lines saving writes and what loading reads from a file's bytes.
// Needs nothing of the windows, so that it can be checked on any input by itself.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// One queue line: the queue's name and its two switches.
struct TSettingsQueue {
  QString Name;
  bool Expanded = false;
  bool UseDefaults = false;
  friend bool operator==(const TSettingsQueue&, const TSettingsQueue&) = default;
};

// What a valid settings file holds.
struct TSettingsContent {
  // The update period in seconds; none when the header has no readable "Update=" part.
  std::optional<std::int32_t> Period;
  // The queue lines in file order; lines without "=" are not among them.
  std::vector<TSettingsQueue> Queues;
  friend bool operator==(const TSettingsContent&, const TSettingsContent&) = default;
};

// The first line of a file: the period as decimal text.
QString SettingsHeaderLine(std::int32_t updateSeconds);
// The line of one queue: its name, "=", then "Expanded," and "UseDefaults," for the switches set.
QString SettingsQueueLine(const TSettingsQueue& queue);
// The file's bytes: every line in the system's 8-bit code page (UTF-8 here), each one ended by
// CR LF, with no byte-order mark.
QByteArray SettingsFileBytes(const QStringList& lines);

// The lines of a file's text: a line ends at CR, LF or CR LF; the text ends at the first NUL byte
// or at the end; a last line without an end still counts.
QStringList SettingsFileLines(QByteArrayView bytes);
// Reads a whole file; none when it has no lines or no line holds "SWD".
std::optional<TSettingsContent> ReadSettings(QByteArrayView bytes);
