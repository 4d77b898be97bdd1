#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/network/print_network.h"

#include <cups/cups.h>

#include <optional>
#include <vector>

namespace ipp {

// The ended jobs of a Get-Jobs answer of which-jobs=completed, newest first (by their end, then
// by id), the most recent network::PrintNetwork::kMostEndedJobs of them. Owners are named in
// `tree`; an owner or name the server left out is one it withholds. `epochTimes`: time-at-completed
// counts from 1970 (CUPS), not from the printer's start; date-time-at-completed is read wherever
// it is sent. Bounded as the queue's reads are: texts cut to a line, a few reasons, a value of the
// wrong type counts as not sent, a job of a state that has not ended is left out.
std::vector<network::EndedJob> ReadEndedJobs(ipp_t* answer, const QString& tree, bool epochTimes);

// One Get-Jobs of the queue's ended jobs. A CUPS server is asked only what it answers without
// loading each job from disk (any other attribute makes CUPS 2.4 load them all and cut the list at
// 500): no pages, and its own time-at-completed. A printer's own service is asked its dates and
// pages too. Throws network::Failure.
std::vector<network::EndedJob> AskEndedJobs(IppConnection& server, const QueuePlace& queue);
// One ended job read whole (Get-Job-Attributes, which makes CUPS load it): its pages, and its
// name and owner where the list had none to give; none when it has not ended or the server no
// longer knows it. Throws only TransportFailure.
std::optional<network::EndedJob> AskEndedJob(IppConnection& server, const QueuePlace& queue, int id);

}  // namespace ipp
