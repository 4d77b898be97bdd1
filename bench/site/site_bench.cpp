// A whole site in one window: many print servers of many queues of many jobs each, served on
// loopback by the tests' fake print server in a process of its own, watched by the program in
// another, with update passes every two seconds as the program's timer runs them. Reports, for
// each shape (servers x queues x jobs):
//  - the time from start to all rows in the tree, and the longest stall of the event loop then;
//  - the program's threads with all rows shown and while idle;
//  - the longest stall of the event loop in 30 s of passes, and the longest pass;
//  - the requests each server gets per update period while nothing changes, and the CPU then;
//  - the time from a new job on one server to its row, and the longest stall meanwhile;
//  - 1,000 jobs ending at once across the site: the time to their rows gone, the longest stall;
//  - the program's resident memory after start and after the passes, and per job;
//  - Close's time: from the click on Close to the window gone and to the program's end.
//
//   site_bench [shape ...]    a shape: 1000x20x100, or a number of servers of 20 queues of 100 jobs
//                             (default: 20 100; the sizes of a whole site: 1000x20x100 1000x10x3 1x1x100000)

#include "bench/site/process_figures.h"
#include "bench/site/site_process.h"
#include "bench/site/site_run.h"
#include "bench/site/site_shape.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using process_figures::NowNs;

// How long the program may take to end after Close before it is called hung and stopped.
constexpr std::int64_t kEndBoundNs = 60'000'000'000;

// The moments the program's run tells on its pipe.
struct Marks {
  std::optional<std::int64_t> close, hidden;

  void Take(const char* line) {
    std::int64_t at = 0;
    if (std::sscanf(line, "close %" SCNd64, &at) == 1) close = at;
    if (std::sscanf(line, "hidden %" SCNd64, &at) == 1) hidden = at;
  }
};

// Reads what is there of the marks, waiting up to `ms` for more.
void ReadMarks(int from, Marks& marks, int ms, std::string& pending) {
  pollfd readable{from, POLLIN, 0};
  if (poll(&readable, 1, ms) <= 0) return;
  char bytes[256];
  const ssize_t got = read(from, bytes, sizeof bytes);
  if (got <= 0) return;
  pending.append(bytes, static_cast<std::size_t>(got));
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
    marks.Take(pending.substr(0, end).c_str());
}

double Ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

// The program on the site in a process of its own, so that each shape starts from a fresh one and
// its end is the program's end, as a user waits for it.
void Watch(int argc, char** argv, const SiteShape& shape) {
  SiteProcess site(shape);
  if (static_cast<int>(site.Ports().size()) != shape.servers) {
    std::printf("the fake site did not start\n");
    return;
  }
  int marks[2];
  if (pipe(marks) != 0) std::abort();
  std::fflush(stdout);
  const pid_t program = fork();
  if (program == 0) {
    close(marks[0]);
    std::exit(RunProgramOnSite(argc, argv, shape, site, marks[1]));
  }
  close(marks[1]);
  Marks seen;
  std::string pending;
  int status = 0;
  pid_t ended = 0;
  std::int64_t endedAt = 0;
  while ((ended = waitpid(program, &status, WNOHANG)) == 0) {
    ReadMarks(marks[0], seen, 2, pending);
    endedAt = NowNs();
    if (seen.close && endedAt - *seen.close > kEndBoundNs) {
      kill(program, SIGKILL);
      waitpid(program, &status, 0);
      break;
    }
  }
  if (ended == program) endedAt = NowNs();
  ReadMarks(marks[0], seen, 0, pending);
  close(marks[0]);
  if (!seen.close) {
    std::printf("  the program ended before Close (%s %d)\n", WIFSIGNALED(status) ? "signal" : "exit code",
                WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  } else if (ended != program) {
    std::printf("  Close: window gone in %.0f ms; the program had not ended %.0f s after the click, and was killed\n",
                seen.hidden ? Ms(*seen.hidden - *seen.close) : -1.0, Ms(kEndBoundNs) / 1000);
  } else {
    std::printf("  Close: window gone in %.0f ms, program ended in %.0f ms (exit code %d)\n",
                seen.hidden ? Ms(*seen.hidden - *seen.close) : -1.0, Ms(endedAt - *seen.close), WEXITSTATUS(status));
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<SiteShape> shapes;
  for (int i = 1; i < argc; ++i) {
    const std::optional<SiteShape> shape = SiteShape::Parse(argv[i]);
    if (!shape) {
      std::fprintf(stderr, "site_bench: %s is no shape (servers x queues x jobs, as 1000x20x100)\n", argv[i]);
      return 2;
    }
    shapes.push_back(*shape);
  }
  if (shapes.empty()) shapes = {*SiteShape::Parse("20"), *SiteShape::Parse("100")};
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (const SiteShape& shape : shapes) Watch(1, argv, shape);
  return 0;
}
