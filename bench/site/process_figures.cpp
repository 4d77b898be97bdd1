#include "bench/site/process_figures.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace process_figures {
namespace {

// The number a line of /proc/self/status gives after `field`; -1 without such a line.
long StatusField(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  long value = -1;
  char line[256];
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      std::sscanf(line + length + 1, "%ld", &value);
      break;
    }
  std::fclose(status);
  return value;
}

}  // namespace

long ResidentKiB() { return StatusField("VmRSS"); }

long Threads() { return StatusField("Threads"); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace process_figures
