#pragma once

#include "shell/program_version.h"

#include <QString>

// The usage text of the "?" argument and of the About box.
inline QString UsageText() {
  return QStringLiteral("Spoolwarden\r\nVersion " SPOOLWARDEN_VERSION
                        "\r\n\r\nUsage: SWD queue [queue ...] [/KIOSK]\r\n"
                        "Usage: SWD /@ <Settings-File> [/KIOSK]\r\nLists specified queues in a tree.\r\n"
                        "Point & Click anywhere for context menu\r\n\r\nYou have to specify the FULL name\r\n"
                        "of the print queues (e.g. .xx.yy.zz)\r\nIn order to load queues on different trees\r\n"
                        "use the MS notation (NDS:\\\\Tree\\YourOU\\YourContext\\Queue)\r\n\r\n"
                        "/KIOSK disables the load & save & add queue buttons");
}

// What "--help" prints on standard output: the usage, with line ends of this system, and the two
// options of the terminal.
inline QString HelpText() {
  return UsageText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
         QStringLiteral("\n\n--help     print this text and exit\n--version  print the name and version and exit\n");
}

// What "--version" prints on standard output.
inline QString VersionText() { return QStringLiteral("Spoolwarden " SPOOLWARDEN_VERSION "\n"); }
