#pragma once

#include <QStringList>

// The forms of the command line. `arguments` are the program's arguments, program path first.
struct TCommandLine {
  explicit TCommandLine(QStringList arguments) : all(std::move(arguments)) {}

  // The arguments after the program path.
  QStringList Arguments() const { return all.mid(1); }
  // The first argument contains "?".
  bool AsksForUsage() const;
  // The first argument is "--help" or "--version", as a program's terminal users ask for them.
  bool AsksForHelp() const { return all.size() > 1 && all[1] == QLatin1String("--help"); }
  bool AsksForVersion() const { return all.size() > 1 && all[1] == QLatin1String("--version"); }
  // The whole command line, upper-cased, holds "/KIOSK" (at least one argument given).
  bool Kiosk() const;
  // "/@" in the first argument and more than two arguments: the settings file to load.
  bool NamesSettingsFile() const;
  QString SettingsFile() const { return all.value(2); }
  // The arguments that name queues (every one without "/KIOSK"), when no settings file is named.
  QStringList QueueNames() const;

  QStringList all;
};
