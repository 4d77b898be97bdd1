#pragma once

// The texts the job commands show about a job.

#include "control/NWPrtQAdmLib_TLB.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// A job's entry time in local time as "dd/mm/yy hh:nn:ss", every field of two digits, with the locale's own
// date and time separators in place of "/" and ":" where the locale has them (the C and POSIX
// locales have none for dates). An unknown time gives the empty text.
QString EntryTimeText(const QDateTime& entry, const QLocale& locale);

// A job's owner (in dotted notation) and its description as the windows show them. What the
// server withheld says so: the description reads "hidden by the server", the owner in the job's
// row the job's number, which tells such rows apart, and in its information the same words.
QString JobOwnerText(const NWPrtQAdmLib_TLB::INWPrintJob& job);
QString JobDescriptionText(const NWPrtQAdmLib_TLB::INWPrintJob& job);
// The text of a job's row: owner, two blanks and the description in parentheses.
QString JobNodeText(const NWPrtQAdmLib_TLB::INWPrintJob& job);

// The six lines of a job's information, separated by "\r\n", read from the job in the order
// owner, description, banner, size, entry time, flags; a seventh, "Status:\t\t" and the job's
// status word, when its server says more than the flags do; and "Progress:\t" and how far it has
// got, for a printing job of which its printer says that. Throws what the job's reads throw.
QString JobInfoText(const NWPrtQAdmLib_TLB::INWPrintJob& job, const QLocale& locale);
