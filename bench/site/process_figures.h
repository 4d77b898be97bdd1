#pragma once

#include <cstdint>

// What this process costs now, as the system counts it.
namespace process_figures {

// Resident memory, in KiB (VmRSS).
long ResidentKiB();
// Threads (Threads of /proc/self/status).
long Threads();
// CPU time of all its threads so far, user and system, in seconds.
double CpuSeconds();
// The monotonic clock, which every process of the machine shares, in nanoseconds.
std::int64_t NowNs();

}  // namespace process_figures
