#include "bench/site/site_process.h"

#include "platform/ipp/open_file_limit.h"
#include "tests/servers/fake_ipp_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using testing_support::FakeSite;

std::vector<long> NumbersIn(const char* line) {
  std::vector<long> numbers;
  for (const char* at = line; *at && *at != '\n';) {
    char* end = nullptr;
    const long number = std::strtol(at, &end, 10);
    if (end == at) break;
    numbers.push_back(number);
    at = end;
  }
  return numbers;
}

// Ends `count` of the jobs the site started with, the first of each queue first, queue by queue
// round the site: a server numbers its jobs on from 1 through its queues.
void EndJobs(FakeSite& site, const SiteShape& shape, long count) {
  for (long ended = 0; ended < count; ++ended) {
    const long queue = ended % shape.Queues(), nth = ended / shape.Queues();
    if (nth >= shape.jobs) return;
    const int server = static_cast<int>(queue / shape.queues), q = static_cast<int>(queue % shape.queues);
    site.RemoveJob(static_cast<int>(q * shape.jobs + nth + 1), q, server);
  }
}

void Serve(const SiteShape& shape, FILE* in, FILE* out) {
  // A listening socket per server and the program's connections to each.
  ipp::RaiseOpenFileLimit();
  FakeSite::Behaviour behaviour;
  behaviour.subscriptions = true;
  behaviour.rootAsCups = true;  // CUPS servers, which read whole in two requests
  FakeSite site({shape.servers, shape.queues, shape.jobs}, behaviour);
  for (int port : site.Ports()) std::fprintf(out, "%d ", port);
  std::fprintf(out, "\n");
  std::fflush(out);
  char* line = nullptr;
  std::size_t size = 0;
  while (getline(&line, &size, in) > 0) {
    int server = 0, queue = 0;
    long count = 0;
    if (std::sscanf(line, "add %d %d", &server, &queue) == 2) {
      site.AddJob(queue, server);
      std::fprintf(out, "ok\n");
    } else if (std::sscanf(line, "end %ld", &count) == 1) {
      EndJobs(site, shape, count);
      std::fprintf(out, "ok\n");
    } else {
      for (int s = 0; s < shape.servers; ++s) std::fprintf(out, "%zu ", site.RequestTimes(s).size());
      std::fprintf(out, "\n");
    }
    std::fflush(out);
  }
  std::free(line);
}

}  // namespace

SiteProcess::SiteProcess(const SiteShape& shape) {
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) std::abort();
  std::fflush(stdout);
  child_ = fork();
  if (child_ == 0) {
    // Only its own pipes: another's left open here would never see its end.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != down[0] && fd != up[1]) close(fd);
    Serve(shape, fdopen(down[0], "r"), fdopen(up[1], "w"));
    _exit(0);
  }
  close(down[0]);
  close(up[1]);
  to_ = fdopen(down[1], "w");
  from_ = fdopen(up[0], "r");
  const std::vector<long> ports = ReadLine();
  ports_.assign(ports.begin(), ports.end());
}

SiteProcess::~SiteProcess() {
  std::fclose(to_);
  std::fclose(from_);
  waitpid(child_, nullptr, 0);
}

void SiteProcess::AddJob(int server, int queue) {
  Ask(("add " + std::to_string(server) + " " + std::to_string(queue)).c_str());
}

void SiteProcess::EndJobs(int count) { Ask(("end " + std::to_string(count)).c_str()); }

std::vector<long> SiteProcess::Requests() { return Ask("count"); }

std::vector<long> SiteProcess::Ask(const char* line) {
  std::fprintf(to_, "%s\n", line);
  std::fflush(to_);
  return ReadLine();
}

std::vector<long> SiteProcess::ReadLine() {
  char* line = nullptr;
  std::size_t size = 0;
  std::vector<long> numbers;
  if (getline(&line, &size, from_) > 0) numbers = NumbersIn(line);
  std::free(line);
  return numbers;
}
