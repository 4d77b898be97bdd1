#pragma once

#include <sys/types.h>

#include <cstdint>

// What a process costs now, as the system counts it (/proc).
namespace process_figures {

// Resident memory of this process, in KiB (VmRSS).
long ResidentKiB();
// Threads of this process.
long Threads();
// Threads of process `pid` now; -1 once it is gone.
long ThreadsOf(pid_t pid);
// CPU time of all this process's threads so far, user and system, in seconds.
double CpuSeconds();
// CPU time of the calling thread so far, user and system, in seconds.
double ThreadCpuSeconds();
// The monotonic clock, which every process of the machine shares, in nanoseconds.
std::int64_t NowNs();

}  // namespace process_figures
