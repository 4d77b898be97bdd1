// A whole site in one window: many print servers of many queues of many jobs each, served on
// loopback by the tests' fake print server in a process of its own, watched with update passes
// every two seconds as the program's timer runs them. Reports, for 100 servers and for 20:
//  - the time from start to all rows in the tree, and the longest stall of the event loop then;
//  - the longest stall of the event loop in 30 s of passes, and the longest pass;
//  - the requests each server gets per update period while nothing changes;
//  - the time from a new job on one server to its row;
//  - the program's resident memory after start and after the passes, and its CPU while idle.
//
//   site_bench [servers ...]    (default: 20 100)

#include "monitor/main_unit.h"
#include "platform/ipp/ipp_network.h"
#include "platform/ui/error_report.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/modal_observer.h"
#include "shell/program_windows.h"
#include "tests/servers/fake_ipp_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kQueues = 20;
constexpr int kJobs = 100;
constexpr int kPeriodMs = 2000;
constexpr int kTickMs = 5;
constexpr int kIdleMs = 30000;
constexpr int kChanges = 5;

// The fake site in a child process, so that its memory and time are not the program's. The two
// talk over pipes, a line each way: the child first writes its ports, then answers "add S Q" (a
// new job on queue Q of server S) with "ok" and "count" with the requests each server got so far.
class SiteProcess {
 public:
  explicit SiteProcess(int servers) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) std::abort();
    child_ = fork();
    if (child_ == 0) {
      // Only its own pipes: another site's left open here would never see its end.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != down[0] && fd != up[1]) close(fd);
      Serve(servers, fdopen(down[0], "r"), fdopen(up[1], "w"));
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    to_ = fdopen(down[1], "w");
    from_ = fdopen(up[0], "r");
    const std::vector<long> ports = ReadLine();
    ports_.assign(ports.begin(), ports.end());
  }
  ~SiteProcess() {
    std::fclose(to_);
    std::fclose(from_);
    waitpid(child_, nullptr, 0);
  }
  const std::vector<long>& Ports() const { return ports_; }
  void AddJob(int server, int queue) {
    std::fprintf(to_, "add %d %d\n", server, queue);
    std::fflush(to_);
    ReadLine();
  }
  std::vector<long> Requests() {
    std::fprintf(to_, "count\n");
    std::fflush(to_);
    return ReadLine();
  }

 private:
  std::vector<long> ReadLine() {
    std::vector<long> numbers;
    char line[65536];
    if (!std::fgets(line, sizeof line, from_)) return numbers;
    for (char* at = line; *at && *at != '\n';) {
      char* end = nullptr;
      const long number = std::strtol(at, &end, 10);
      if (end == at) break;
      numbers.push_back(number);
      at = end;
    }
    return numbers;
  }

  static void Serve(int servers, FILE* in, FILE* out) {
    testing_support::FakeIppServer::Behaviour behaviour;
    behaviour.subscriptions = true;
    testing_support::FakeSite site({servers, kQueues, kJobs}, behaviour);
    for (int port : site.Ports()) std::fprintf(out, "%d ", port);
    std::fprintf(out, "\n");
    std::fflush(out);
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
      int server = 0, queue = 0;
      if (std::sscanf(line, "add %d %d", &server, &queue) == 2) {
        site.AddJob(queue, server);
        std::fprintf(out, "ok\n");
      } else {
        for (int s = 0; s < servers; ++s)
          std::fprintf(out, "%zu ", site.RequestTimes(s).size());
        std::fprintf(out, "\n");
      }
      std::fflush(out);
    }
  }

  pid_t child_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  std::vector<long> ports_;
};

long ResidentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong() / 1024;
  return -1;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The longest time between two probes of the event loop while it runs for `ms` (or until `done`).
struct Probe {
  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer timer;
  Probe() {
    QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    timer.start(kTickMs);
  }
};

bool Shows(const TTreeNode* queue, int jobs) { return queue && queue->childCount() == jobs; }

int RowsShown(const TMain& main) {
  int rows = 0;
  for (int q = 0; q < main.TreeView1->topLevelItemCount(); ++q) rows += 1 + main.TreeView1->TopNode(q)->childCount();
  return rows;
}

void Site(SiteProcess& site, int servers) {
  if (static_cast<int>(site.Ports().size()) != servers) {
    std::printf("the fake site did not start\n");
    return;
  }
  QStringList uris, arguments{QStringLiteral("spoolwarden")};
  for (long port : site.Ports()) {
    uris << QStringLiteral("ipp://127.0.0.1:%1").arg(port);
    for (int q = 1; q <= kQueues; ++q) arguments << QStringLiteral("NDS:\\\\127.0.0.1:%1\\Q%2").arg(port).arg(q);
  }
  QString why;
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*ipp::ParseServerList(uris.join(','), &why)));
  const long before = ResidentMiB();

  std::unique_ptr<TMain> main;
  QElapsedTimer started;
  qint64 startStall = 0;
  {
    Probe probe;
    started.start();
    main = CreateProgramWindows(arguments);
    startStall = std::max(probe.longest, probe.sinceTick.elapsed());
  }
  const qint64 allRowsMs = started.elapsed();
  const int rows = RowsShown(*main);
  const long afterStart = ResidentMiB() - before;

  // Passes as the timer gives them, at the period the watchers are told.
  main->Timer1->SetEnabled(false);
  main->Schedule->UpdateSeconds = kPeriodMs / 1000;
  main->Timer1->SetInterval(kPeriodMs);
  qint64 longestPass = 0;
  QTimer passes;
  QObject::connect(&passes, &QTimer::timeout, [&] {
    QElapsedTimer pass;
    pass.start();
    main->UpdateButtonClick(main->Timer1);
    longestPass = std::max(longestPass, pass.elapsed());
  });
  passes.setTimerType(Qt::PreciseTimer);  // as the program's own timer
  passes.start(kPeriodMs);
  const auto run = [](int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  };
  run(2 * kPeriodMs);  // the first passes subscribe and read everything once

  longestPass = 0;
  const std::vector<long> countsBefore = site.Requests();
  const double cpuBefore = CpuSeconds();
  qint64 idleStall = 0;
  {
    Probe probe;
    run(kIdleMs);
    idleStall = probe.longest;
  }
  const double idleCpu = (CpuSeconds() - cpuBefore) / (kIdleMs / 1000.0);
  const std::vector<long> countsAfter = site.Requests();
  long idleRequests = 0, busiest = 0;
  for (std::size_t s = 0; s < countsAfter.size() && s < countsBefore.size(); ++s) {
    idleRequests += countsAfter[s] - countsBefore[s];
    busiest = std::max(busiest, countsAfter[s] - countsBefore[s]);
  }
  const double periods = static_cast<double>(kIdleMs) / kPeriodMs;
  const qint64 idlePass = longestPass;

  // New jobs on one server at moments spread over the period.
  longestPass = 0;
  Probe changing;
  std::vector<qint64> changes;
  for (int change = 0; change < kChanges; ++change) {
    const int server = (change * 37) % servers, queue = change % kQueues;
    const TTreeNode* node = main->TreeView1->TopNode(server * kQueues + queue);
    const int jobs = node ? node->childCount() + 1 : -1;
    run(kPeriodMs / kChanges * change + 50);
    QElapsedTimer since;
    since.start();
    site.AddJob(server, queue);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (Shows(main->TreeView1->TopNode(server * kQueues + queue), jobs) || since.elapsed() > 10000) loop.quit();
    });
    check.start(kTickMs);
    loop.exec();
    changes.push_back(since.elapsed());
  }
  std::sort(changes.begin(), changes.end());
  const long afterPasses = ResidentMiB() - before;

  std::printf("%d servers x %d queues x %d jobs (%d rows shown of %d):\n", servers, kQueues, kJobs, rows,
              servers * kQueues * (kJobs + 1));
  std::printf("  start to all rows: %lld ms; longest stall of the event loop meanwhile: %lld ms\n",
              static_cast<long long>(allRowsMs), static_cast<long long>(startStall));
  std::printf("  30 s of passes every %d ms, nothing changing: longest stall %lld ms (the longest pass proper),\n"
              "    longest pass with its wait for the watchers %lld ms\n",
              kPeriodMs, static_cast<long long>(idleStall), static_cast<long long>(idlePass));
  std::printf("  requests per server per period while idle: %.2f on average, %.2f at the busiest server\n",
              static_cast<double>(idleRequests) / servers / periods, static_cast<double>(busiest) / periods);
  std::printf("  CPU while idle: %.1f %% of a core\n", idleCpu * 100);
  std::printf("  a new job on one server to its row: shortest %lld ms, median %lld ms, longest %lld ms\n",
              static_cast<long long>(changes.front()), static_cast<long long>(changes[changes.size() / 2]),
              static_cast<long long>(changes.back()));
  std::printf("  passes with one changed queue: longest stall %lld ms (the longest pass proper), with its wait %lld ms\n",
              static_cast<long long>(changing.longest), static_cast<long long>(longestPass));
  std::printf("  resident memory of the program: %ld MiB after start, %ld MiB after the passes\n", afterStart,
              afterPasses);
  main.reset();
  network::InstallNetwork(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {20, 100};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The site's process is made before the application: a child of a process with Qt's threads
  // would inherit their locks.
  std::vector<std::unique_ptr<SiteProcess>> sites;
  for (int servers : sizes) sites.push_back(std::make_unique<SiteProcess>(servers));
  ui::TApplication application(argc, argv);
  ui::SetModalObserver([](const ui::ModalWindow& window) { ui::PressBoxButton(window.widget, ui::Answer::Ok); });
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    Site(*sites[i], sizes[i]);
    sites[i].reset();
    std::fflush(stdout);
  }
  return 0;
}
