#pragma once

#include <cups/cups.h>

#include <QString>

#include <set>

namespace ipp {

// What a server's events say must be read again. Printers are named in lower case.
struct Changes {
  std::set<QString> jobs;      // printers whose jobs changed
  std::set<QString> printers;  // printers whose own attributes changed, or which were deleted
  bool everything = false;     // events may have been lost: read every queue again
};

// Where a subscription's events stand: the number of the next event expected (64-bit: a server's
// 32-bit numbers never overflow it).
struct EventCursor {
  qint64 next = 1;
};

struct EventsRead {
  Changes changes;
  // Numbers went back or repeated: the server lost the subscription's state; read everything and
  // subscribe again.
  bool lost = false;
};

// Reads a Get-Notifications answer (its event-notification groups) into what must be read again,
// and moves the cursor on.
EventsRead ReadEvents(ipp_t* answer, EventCursor& cursor);

}  // namespace ipp
