// A whole site in one window: many print servers of many queues of many jobs each, served on
// loopback by the tests' fake print server in a process of its own, watched by the program in
// another, with update passes every two seconds as the program's timer runs them. Reports, for
// each shape (servers x queues x jobs):
//  - the time from start to all rows in the tree, and the longest stall of the event loop then;
//  - the program's threads with all rows shown and while idle;
//  - while nothing changes, for a round of the whole reads each queue gets (2 minutes) without the
//    harness's probe of the event loop: the program's CPU (all its threads, its window's thread,
//    its busiest 2 s), and the requests each server gets per update period; then 20 s with the
//    probe: the longest stall and the longest pass, and the CPU;
//  - the time from a new job on one server to its row, the longest stall and the CPU meanwhile;
//  - 1,000 jobs ending at once across the site: the time to their rows gone, the longest stall,
//    the CPU;
//  - the program's resident memory after start and after the passes, and per job;
//  - Close's time: from the click on Close to the window gone and to the program's end;
//  - the program's threads at their peak, counted every 5 ms from outside.
//
//   site_bench [shape ...]    a shape: 1000x20x100, or a number of servers of 20 queues of 100 jobs
//                             (default: 20 100; the sizes of a whole site: 1000x20x100 1000x10x3 1x1x100000)

#include "bench/site/process_figures.h"
#include "bench/site/site_process.h"
#include "bench/site/site_run.h"
#include "bench/site/site_shape.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using process_figures::NowNs;

// How long the program may take to end after Close before it is called hung and stopped: long
// enough that any end a user would wait for is measured.
constexpr std::int64_t kEndBoundNs = 600'000'000'000;
// How often the program's threads are counted, for their peak.
constexpr int kSampleMs = 5;

// The moments the program's run tells on its pipe.
struct Marks {
  std::optional<std::int64_t> close, hidden;

  void Take(const char* line) {
    std::int64_t at = 0;
    if (std::sscanf(line, "close %" SCNd64, &at) == 1) close = at;
    if (std::sscanf(line, "hidden %" SCNd64, &at) == 1) hidden = at;
  }
};

// Takes what is there of the marks.
void ReadMarks(int from, Marks& marks, std::string& pending) {
  char bytes[256];
  const ssize_t got = read(from, bytes, sizeof bytes);
  if (got <= 0) return;
  pending.append(bytes, static_cast<std::size_t>(got));
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
    marks.Take(pending.substr(0, end).c_str());
}

double Ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

// The program's process from outside: its marks, its threads' peak and the moment it ended, which
// its pidfd tells the moment the process is gone.
struct Ending {
  Marks seen;
  long peakThreads = 0;
  std::int64_t endedAt = 0;
  bool killed = false;
  int status = 0;
};

Ending Follow(pid_t program, int marks) {
  Ending ending;
  const int gone = static_cast<int>(syscall(SYS_pidfd_open, program, 0));
  if (gone < 0) std::abort();
  std::string pending;
  for (bool marksOpen = true;;) {
    pollfd ready[2] = {{gone, POLLIN, 0}, {marksOpen ? marks : -1, POLLIN, 0}};
    poll(ready, 2, kSampleMs);
    if (ready[0].revents) {
      ending.endedAt = NowNs();
      break;
    }
    ending.peakThreads = std::max(ending.peakThreads, process_figures::ThreadsOf(program));
    if (ready[1].revents & POLLIN) ReadMarks(marks, ending.seen, pending);
    else if (ready[1].revents) marksOpen = false;
    if (!ending.killed && ending.seen.close && NowNs() - *ending.seen.close > kEndBoundNs) {
      kill(program, SIGKILL);
      ending.killed = true;
    }
  }
  close(gone);
  waitpid(program, &ending.status, 0);
  ReadMarks(marks, ending.seen, pending);
  return ending;
}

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
  fcntl(marks[0], F_SETFL, O_NONBLOCK);
  const Ending ending = Follow(program, marks[0]);
  close(marks[0]);
  const Marks& seen = ending.seen;
  const int status = ending.status;
  if (!seen.close) {
    std::printf("  the program ended before Close (%s %d)\n", WIFSIGNALED(status) ? "signal" : "exit code",
                WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  } else if (ending.killed) {
    std::printf("  Close: window gone in %.0f ms; the program had not ended %.0f s after the click, and was killed\n",
                seen.hidden ? Ms(*seen.hidden - *seen.close) : -1.0, Ms(kEndBoundNs) / 1000);
  } else {
    std::printf("  Close: window gone in %.0f ms, program ended in %.0f ms (exit code %d)\n",
                seen.hidden ? Ms(*seen.hidden - *seen.close) : -1.0, Ms(ending.endedAt - *seen.close),
                WEXITSTATUS(status));
  }
  std::printf("  threads of the program at their peak, from its start to its end: %ld\n", ending.peakThreads);
  std::fflush(stdout);
}

// A folder of the bench's own, empty and quiet, to run in: the program's file dialogs watch the
// folder they start in, and a busy one would cost the program CPU.
class QuietFolder {
 public:
  QuietFolder() {
    char name[] = "/tmp/site_bench.XXXXXX";
    if (!mkdtemp(name) || chdir(name) != 0) {
      std::perror("site_bench: a folder of its own");
      std::exit(2);
    }
    path_ = name;
  }
  ~QuietFolder() {
    if (chdir("/") == 0) std::filesystem::remove_all(path_);
  }
  QuietFolder(const QuietFolder&) = delete;
  QuietFolder& operator=(const QuietFolder&) = delete;

 private:
  std::filesystem::path path_;
};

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
  const QuietFolder folder;
  for (const SiteShape& shape : shapes) Watch(1, argv, shape);
  return 0;
}
