#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/network/print_network.h"

#include <optional>
#include <vector>

namespace ipp {

// The reads of one queue of a server, as the window's first read of a queue and the watcher of
// the server both make them. Each is one request; each throws network::Failure (TransportFailure
// when no answer came).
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

}  // namespace ipp
