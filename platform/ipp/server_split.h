#pragma once

#include "platform/network/print_network.h"

#include <cups/ipp.h>

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ipp {

// What one read of a whole CUPS server found of one of its queues.
struct QueueShare {
  std::optional<network::QueueState> state;  // none when the server's listing did not name it
  std::vector<network::Job> jobs;            // in the server's order
};

// Splits one read of a whole CUPS server into what each watched queue has: `printers` is its
// CUPS-Get-Printers answer (printers and classes alike), `jobs` the Get-Jobs answer of its root.
// `watched` names the queues in lower case, and the result has one share for each of them; what
// the answers tell of other queues is left out. A printer of the listing is its queue's by its
// printer-name, or where it sends none by the queue its printer-uri-supported names; a job by the
// queue its job-printer-uri names; both in any case. Queues and owners are named in `tree`.
// None when a job names no queue: the server answered for something other than all its queues
// (some take a request to their root for one printer's), and the answer tells no queue's jobs.
std::optional<std::map<QString, QueueShare>> SplitServerRead(ipp_t* printers, ipp_t* jobs,
                                                             const std::set<QString>& watched, const QString& tree);

}  // namespace ipp
