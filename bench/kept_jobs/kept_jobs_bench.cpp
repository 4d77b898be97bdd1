// What the IPP network keeps of a site's jobs, without a window and without sockets: answers of the
// kind the tests' fake print server sends (one Get-Jobs per queue, and one of a whole server's root
// split by queue) read by the real readers and kept as a watcher keeps them. Reports the heap per
// job at each step (the job objects of a read, what is kept of them, a later read of the same jobs)
// and per watched queue, the size of a job object, and the time a read takes per job.
//
//   kept_jobs_bench [queues [jobs-per-queue]]   (default: 2000 100: a hundred servers' worth)

#include "platform/ipp/job_reading.h"
#include "platform/ipp/kept_queues.h"
#include "platform/ipp/printer_reading.h"
#include "platform/ipp/server_split.h"
#include "tests/servers/fake_ipp_server.h"

#include <cups/ipp.h>
#include <malloc.h>

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {

using Answer = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

const QString kTree = QStringLiteral("SITE");

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

QString QueueName(int queue) { return QStringLiteral("Q%1").arg(queue + 1); }

// One queue's Get-Jobs answer of `jobs` held jobs, numbered from `first`.
Answer QueueJobs(int first, int jobs) {
  Answer answer(ippNew(), &ippDelete);
  for (int id = first; id < first + jobs; ++id) testing_support::AddJob(answer.get(), id);
  return answer;
}

// A server's root Get-Jobs answer: the jobs of all its queues, each naming its queue.
Answer RootJobs(int queues, int jobs) {
  Answer answer(ippNew(), &ippDelete);
  for (int queue = 0; queue < queues; ++queue) {
    const std::string uri = "ipp://127.0.0.1:631/printers/" + QueueName(queue).toStdString();
    for (int id = 1 + queue * jobs; id <= (queue + 1) * jobs; ++id) {
      testing_support::AddJob(answer.get(), id);
      ippAddString(answer.get(), IPP_TAG_JOB, IPP_TAG_URI, "job-printer-uri", nullptr, uri.c_str());
    }
  }
  return answer;
}

// A printer's state as a CUPS listing gives it.
network::QueueState StateOf(int queue) {
  Answer printer(ippNew(), &ippDelete);
  const std::string name = QueueName(queue).toStdString();
  ippAddString(printer.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name.c_str());
  ippAddString(printer.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, "Printer");
  ippAddInteger(printer.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  ippAddBoolean(printer.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddString(printer.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, "none");
  return ipp::PrinterState(printer.get(), kTree, QueueName(queue));
}

double PerJob(std::size_t before, std::size_t after, long jobs) {
  return (static_cast<double>(after) - static_cast<double>(before)) / static_cast<double>(jobs);
}

// Queues read one by one, as a server with subscriptions has them read.
void QueueByQueue(int queues, int jobs) {
  const long all = long{queues} * jobs;
  std::vector<Answer> answers;
  for (int queue = 0; queue < queues; ++queue) answers.push_back(QueueJobs(1 + queue * jobs, jobs));

  ipp::KeptQueues kept(QStringLiteral("root"));
  const std::size_t bare = HeapInUse();
  for (int queue = 0; queue < queues; ++queue) kept.Watch(QueueName(queue), StateOf(queue), kept.Ticket(), {});
  const std::size_t watched = HeapInUse();

  QElapsedTimer clock;
  clock.start();
  std::vector<std::vector<network::Job>> reads;
  for (const Answer& answer : answers) reads.push_back(ipp::ReadJobs(answer.get(), kTree));
  const double readNs = static_cast<double>(clock.nsecsElapsed()) / static_cast<double>(all);
  const std::size_t read = HeapInUse();
  for (int queue = 0; queue < queues; ++queue)
    kept.KeepJobs(QueueName(queue), std::move(reads[static_cast<std::size_t>(queue)]), kept.Ticket());
  reads.clear();
  const std::size_t keptJobs = HeapInUse();

  clock.restart();
  for (int queue = 0; queue < queues; ++queue)
    kept.KeepJobs(QueueName(queue), ipp::ReadJobs(answers[static_cast<std::size_t>(queue)].get(), kTree),
                  kept.Ticket());
  const double againNs = static_cast<double>(clock.nsecsElapsed()) / static_cast<double>(all);
  const std::size_t again = HeapInUse();

  std::printf("%d queues of %d jobs, each queue read by itself\n", queues, jobs);
  std::printf("  per watched queue, no jobs yet          %8.0f bytes\n", PerJob(bare, watched, queues));
  std::printf("  per job: a read's jobs                  %8.0f bytes\n", PerJob(watched, read, all));
  std::printf("  per job: the jobs kept                  %8.0f bytes\n", PerJob(watched, keptJobs, all));
  std::printf("  per job: kept after the same jobs again %8.0f bytes\n", PerJob(watched, again, all));
  std::printf("  per job: all told (queues included)     %8.0f bytes\n", PerJob(bare, again, all));
  std::printf("  time per job: read / read and kept again %6.0f / %.0f ns\n", readNs, againNs);
}

// A server's queues read in one answer of its root and split, as one without subscriptions is.
void WholeServer(int queues, int jobs) {
  const long all = long{queues} * jobs;
  const Answer answer = RootJobs(queues, jobs);
  const Answer printers(ippNew(), &ippDelete);
  std::set<QString> watched;
  for (int queue = 0; queue < queues; ++queue) watched.insert(QueueName(queue).toLower());

  ipp::KeptQueues kept(QStringLiteral("root"));
  for (int queue = 0; queue < queues; ++queue) kept.Watch(QueueName(queue), StateOf(queue), kept.Ticket(), {});
  const std::size_t bare = HeapInUse();
  QElapsedTimer clock;
  clock.start();
  auto shares = ipp::SplitServerRead(printers.get(), answer.get(), watched, kTree);
  const double readNs = static_cast<double>(clock.nsecsElapsed()) / static_cast<double>(all);
  const std::size_t split = HeapInUse();
  for (auto& [queue, share] : *shares) kept.KeepJobs(queue, std::move(share.jobs), kept.Ticket());
  shares.reset();
  const std::size_t keptJobs = HeapInUse();

  std::printf("one server's root read of %d queues of %d jobs, split by queue\n", queues, jobs);
  std::printf("  per job: the split read's jobs          %8.0f bytes\n", PerJob(bare, split, all));
  std::printf("  per job: the jobs kept                  %8.0f bytes\n", PerJob(bare, keptJobs, all));
  clock.restart();
  shares = ipp::SplitServerRead(printers.get(), answer.get(), watched, kTree);
  const double againNs = static_cast<double>(clock.nsecsElapsed()) / static_cast<double>(all);
  std::printf("  time per job: read and split, first / again %4.0f / %.0f ns\n", readNs, againNs);
}

}  // namespace

int main(int argc, char** argv) {
  const int queues = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int jobs = argc > 2 ? std::atoi(argv[2]) : 100;
  if (queues <= 0 || jobs <= 0) {
    std::fprintf(stderr, "kept_jobs_bench: queues and jobs per queue are counts above 0\n");
    return 2;
  }
  std::printf("a job object: %zu bytes\n", sizeof(network::Job));
  QueueByQueue(queues, jobs);
  WholeServer(20, jobs);
  return 0;
}
