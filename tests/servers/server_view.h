#pragma once

// What the private cupsd itself says, read with libcups' own job list and the CUPS tools, apart
// from the program's IPP code, so that tests check each effect independently.

#include "tests/servers/cupsd_fixture.h"

#include <QString>

#include <vector>

namespace testing_support {

struct ServerJob {
  int id = 0;
  int state = 0;  // ipp_jstate_t
  int priority = 0;
  QString title;
};

// The jobs not yet completed, in the server's order.
std::vector<ServerJob> ActiveJobs(const CupsdServer& server, const QString& printer);
std::vector<int> ActiveJobIds(const CupsdServer& server, const QString& printer);
// What `lpstat -p` and `lpstat -a` say of the printer.
bool PrinterEnabled(const CupsdServer& server, const QString& printer);
bool PrinterAccepting(const CupsdServer& server, const QString& printer);

// A server with printers whose jobs stay queued: each printer is stopped by cupsdisable.
// Fails the test (by an empty reason) when it does not come up.
bool StartWithStoppedPrinters(CupsdServer& server, CupsdServer::Policy policy, const QStringList& printers,
                              QString* why);

// Waits until the program's print network has seen what happened on its servers so far: what the
// tests do to a server behind the program's back reaches the program's watchers a moment later.
void CatchUpWithServers();

}  // namespace testing_support
