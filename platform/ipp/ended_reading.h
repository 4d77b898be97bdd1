#pragma once

#include "platform/network/print_network.h"

#include <cups/cups.h>

#include <vector>

namespace ipp {

// The ended jobs of a Get-Jobs answer of which-jobs=completed, newest first (by their end, then
// by id), the most recent network::PrintNetwork::kMostEndedJobs of them. Owners are named in
// `tree`; an owner or name the server left out is one it withholds. `epochTimes`: time-at-completed
// counts from 1970 (CUPS), not from the printer's start; date-time-at-completed is read wherever
// it is sent. Bounded as the queue's reads are: texts cut to a line, a few reasons, a value of the
// wrong type counts as not sent, a job of a state that has not ended is left out.
std::vector<network::EndedJob> ReadEndedJobs(ipp_t* answer, const QString& tree, bool epochTimes);

}  // namespace ipp
