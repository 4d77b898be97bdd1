#pragma once

#include <QLoggingCategory>

// Diagnostics of settings files, off unless QT_LOGGING_RULES switches them on: failed saves with
// the system's reason, and the parts of a file that loading leaves out. Defined beside the
// format, so that the format builds on its own.
Q_DECLARE_LOGGING_CATEGORY(SettingsLog)
