#include "bench/site/process_figures.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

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

// The fields of a stat file of /proc from the 14th on (utime, stime, ..., num_threads is the
// 20th); false when it cannot be read. The 2nd is the command's name in parentheses, which may
// itself hold spaces and parentheses: the fields go on after its last ')'.
struct StatFields {
  unsigned long long utime = 0, stime = 0;
  long threads = -1;
};
bool ReadStat(const std::string& path, StatFields& fields) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  char text[1024];
  const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[got] = '\0';
  const char* after = std::strrchr(text, ')');
  // State, then the 4th to the 13th, then utime and stime, then the 16th to 19th.
  return after && std::sscanf(after + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d %ld",
                              &fields.utime, &fields.stime, &fields.threads) == 3;
}

double CpuOfStat(const char* path) {
  StatFields fields;
  if (!ReadStat(path, fields)) return -1;
  return static_cast<double>(fields.utime + fields.stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

long ResidentKiB() { return StatusField("VmRSS"); }

long Threads() { return StatusField("Threads"); }

long ThreadsOf(pid_t pid) {
  StatFields fields;
  return ReadStat("/proc/" + std::to_string(pid) + "/stat", fields) ? fields.threads : -1;
}

double CpuSeconds() { return CpuOfStat("/proc/self/stat"); }

double ThreadCpuSeconds() { return CpuOfStat("/proc/thread-self/stat"); }

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace process_figures
