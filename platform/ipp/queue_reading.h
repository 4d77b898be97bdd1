#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/server_split.h"
#include "platform/network/print_network.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ipp {

// The reads of one queue of a server, as the window's first read of a queue and the watcher of
// the server both make them, and of all its queues at once. Each read of a queue is one request;
// each throws network::Failure (TransportFailure when no answer came).
// What a server does not send reads as empty, or as the usual state; a printer that sends no
// printer-name keeps the name it was found by.
network::QueueState ReadPrinter(IppConnection& server, const QueuePlace& queue);
std::vector<network::Job> ReadQueueJobs(IppConnection& server, const QueuePlace& queue);
// Sends a request about the queue itself (its state, its jobs, a command to its printer) to
// `resource` and gives the answer; throws network::Failure when it failed, one that names the
// server and the queue when the server knows no such queue.
IppMessage SendToQueue(IppConnection& server, IppMessage request, const QueuePlace& queue, const char* resource);
// How one job of the queue ended (Get-Job-Attributes); none when it has not ended or the server
// no longer knows it. Throws only TransportFailure.
std::optional<network::JobEnd> ReadJobEnding(IppConnection& server, const QueuePlace& queue, int id);

// A read of every queue of a CUPS server at once, in two requests whatever the number of its
// queues: CUPS-Get-Printers for their states, one Get-Jobs of the server's root for their jobs.
struct ServerRead {
  enum class Outcome {
    Read,     // `shares` holds what each watched queue has
    Refused,  // the server takes no such read: its queues are read one by one
    Busy,     // not now: the queues are read one by one this time
  };
  Outcome outcome = Outcome::Read;
  std::map<QString, QueueShare> shares;
};
// The jobs a read of a whole server takes at most: a server with more is read queue by queue,
// each answer within the bounds of one.
inline constexpr int kMostJobsReadWhole = 10'000;
// Reads the watched queues (names in lower case). Throws TransportFailure when no answer came,
// but a password the server asked for refuses the read instead: a queue's own read may need none.
ServerRead ReadServer(IppConnection& server, const std::set<QString>& watched);

}  // namespace ipp
