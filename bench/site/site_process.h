#pragma once

#include "bench/site/site_shape.h"

#include <sys/types.h>

#include <cstdio>
#include <vector>

// The fake site in a process of its own, so that its memory, threads and time are not the
// program's. The two talk over pipes, a line each way: the site first writes its ports, then
// answers "add S Q" (a new job on queue Q of server S) and "end N" (N of the jobs it started with
// end at once, spread over all its queues) with "ok", and "count" with the requests each server
// got so far. Made before any thread of the one that makes it: a child of a process with threads
// would inherit their locks.
class SiteProcess {
 public:
  explicit SiteProcess(const SiteShape& shape);
  ~SiteProcess();
  SiteProcess(const SiteProcess&) = delete;
  SiteProcess& operator=(const SiteProcess&) = delete;

  const std::vector<long>& Ports() const { return ports_; }
  void AddJob(int server, int queue);
  void EndJobs(int count);
  std::vector<long> Requests();

 private:
  std::vector<long> Ask(const char* line);
  std::vector<long> ReadLine();

  pid_t child_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  std::vector<long> ports_;
};
