#pragma once

// The texts the Completed Jobs window shows of an ended job, one per column, and the row's whole
// sentence for a screen reader.

#include "platform/network/print_network.h"

#include <QLocale>
#include <QString>
#include <QStringList>

enum class EndedColumn { Id, Owner, Name, Ending, Ended, Pages, Size };
inline constexpr int kEndedColumns = 7;

// The columns' headings.
QString EndedColumnHeading(EndedColumn column);

// How the job ended: "printed"; "cancelled", "cancelled by alice" when the server says who;
// "aborted" and the server's reasons in words ("aborted: stopped by the system").
QString EndingText(const network::EndedJob& job);

// A cell's text: the owner's dotted name, or "hidden by the server"; the end in local time as the
// Info box writes times; pages when known ("" otherwise, never "0"); the size in kilobytes.
QString EndedCellText(const network::EndedJob& job, EndedColumn column, const QLocale& locale);

// The row as a screen reader says it: each heading with its cell, as "Job 12, Owner alice, ...".
QString EndedRowDescription(const network::EndedJob& job, const QLocale& locale);
