#pragma once

#include "platform/network/print_network.h"

#include <cups/ipp.h>

#include <QString>
#include <QtGlobal>

#include <map>
#include <set>
#include <vector>

namespace ipp {

// What a server's events say must be read again. Printers are named in lower case.
struct Changes {
  std::set<QString> jobs;      // printers whose jobs changed
  std::set<QString> printers;  // printers whose own attributes changed, or which were deleted
  bool everything = false;     // events may have been lost: read every queue again
  // How jobs ended, as the events say (job-completed, or any job event with an ended state), by
  // printer, in the events' order.
  std::map<QString, std::vector<network::JobEnd>> ended;
};

// Where a subscription's events stand: the number of the next event expected (64-bit: a server's
// 32-bit numbers never overflow it), and the subscription (0: whichever the events name).
struct EventCursor {
  qint64 next = 1;
  int subscription = 0;
};

struct EventsRead {
  Changes changes;
  // Numbers went back or repeated: the server lost the subscription's state; read everything and
  // subscribe again.
  bool lost = false;
  // Events that name another subscription than the cursor's, passed over: their numbers are
  // another count, and what they say is no news of this one's.
  int foreign = 0;
};

// Reads a Get-Notifications answer (its event-notification groups) into what must be read again,
// and moves the cursor on. Numbers count up from 1 without a gap: one past the next expected
// means events were dropped (everything); one below it was used before (lost, and the cursor
// starts again at 1 for the new subscription). A group without a number is no event. Printers
// are named by the last segment of their URI's path in lower case: the server names itself there
// by its own host name, which need not be the one it was reached by. An event that names another
// subscription than the cursor's is passed over; one that names none is the cursor's.
EventsRead ReadEvents(ipp_t* answer, EventCursor& cursor);

}  // namespace ipp
