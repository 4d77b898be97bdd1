#pragma once

#include "platform/network/print_network.h"

#include <cups/cups.h>

#include <vector>

namespace ipp {

// The job attributes a snapshot asks for: only those that the job objects show.
extern const char* const kJobAttributes[];
extern const int kJobAttributeCount;

// The jobs of a Get-Jobs answer, in the answer's order. Owners are named in `tree`.
std::vector<network::Job> ReadJobs(ipp_t* answer, const QString& tree);

// The words and control bits that stand for a job's state.
QString StatusWord(ipp_jstate_t state);
int StateFlags(ipp_jstate_t state, const QStringList& reasons);

}  // namespace ipp
