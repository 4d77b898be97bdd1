/*
 * Tells the forms of the command line apart by searching for marks inside the arguments, not by
 * comparing whole ones.
 */
#include "shell/command_line.h"

namespace {
const QString kKiosk = QStringLiteral("/KIOSK");
}

bool TCommandLine::AsksForUsage() const { return all.size() > 1 && all[1].contains(QLatin1Char('?')); }

bool TCommandLine::Kiosk() const { return all.size() > 1 && all.join(QLatin1Char(' ')).toUpper().contains(kKiosk); }

bool TCommandLine::NamesSettingsFile() const { return all.size() > 3 && all[1].contains(QStringLiteral("/@")); }

// Names keep their typed spelling, order and duplicates; upper-casing serves the comparison alone.
QStringList TCommandLine::QueueNames() const {
  QStringList names;
  if (NamesSettingsFile()) return names;
  for (const QString& argument : Arguments())
    if (!argument.toUpper().contains(kKiosk)) names << argument;
  return names;
}
