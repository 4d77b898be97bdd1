#pragma once

#include "platform/network/print_network.h"

#include <QString>
#include <QStringList>

namespace network {

// How much a printer's reason matters, as the keyword's suffix tells (-report, -warning, -error).
enum class Severity { Report, Warning, Error };

struct Reason {
  QString keyword;  // as the server sent it
  QString phrase;   // "out of paper"; a keyword this program does not know, as sent
  Severity severity = Severity::Error;
};

// The words for one of a printer's reason keywords. A keyword without a suffix is an error, as
// IPP has it, unless it is one that only reports what the printer does ("connecting-to-device").
Reason ReadReason(const QString& keyword);

// The reasons of a printer worth telling, in the server's order: not "none", nor "paused", which
// the queue's own state says.
std::vector<Reason> PrinterReasons(const QueueState& queue);

// Whether a supply is at or below its low level; "Black toner low (5%)" or "Black toner empty".
bool SupplyLow(const Supply& supply);
QString SupplyPhrase(const Supply& supply);

// What a job's server says of it beyond its status, as the Info box and a screen reader tell it:
// "held for authentication", "stopping" (cancelled, still printing), "aborted", "printed", ...;
// empty when the status says it all.
QString JobStatusWord(const Job& job);

// Whether the job waits for credentials its server wants before it prints: the reason CUPS gives
// it (or IPP's), or the hold CUPS puts on it for that.
bool HeldForAuthentication(const Job& job);

}  // namespace network
