// The window's side of a big site: the tree's work for one queue of many jobs and for many queues,
// over a network that keeps its reads as the IPP watchers do (the same read again while a queue is
// unchanged), so that what is measured is the window and nothing of a server. Reports:
//  - one queue of 100,000 jobs: time to all rows, the longest stall of the event loop while a pass
//    shows nothing changed, the same jobs read again, 100 changed jobs, 1,000 jobs ended at the
//    front, 1,000 ended across the queue, 1,000 new ones, and the heap the tree and the network's
//    jobs take per job;
//  - 20,000 queues of 5 jobs: a pass with nothing changed and one with one queue changed, the
//    longest stall of passes that change one queue and 1,000 queues, a typed letter, a layout of
//    every row;
//  - Close (the window destroyed) at each size.
//
//   big_queue_bench [jobs [queues [jobs-per-queue]]]   (default: 100000 20000 5)

#include "monitor/main_unit.h"
#include "platform/network/print_network.h"
#include "platform/ui/error_report.h"
#include "shell/program_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString QueuePath(int q) { return QStringLiteral("NDS:\\\\T\\ACME\\Q%1").arg(q); }

// The details of a job of this status, shared by every such job as a server's answer's jobs share them.
network::SharedValue<network::JobDetails> WithStatus(const QString& status) {
  network::JobDetails details;
  details.status = status;
  return network::SharedValue(std::move(details));
}

// A job as a server's answer gives it: its owner one of a few, held once as the reader holds the
// texts that an answer's jobs share.
network::Job MakeJob(int id) {
  static const QStringList owners = [] {
    QStringList all;
    for (int user = 0; user < 17; ++user) all << QStringLiteral("NDS:\\\\T\\ACME\\USER%1").arg(user);
    return all;
  }();
  network::Job job;
  job.id = QString::number(id);
  job.owner = owners[id % owners.size()];
  job.description = QStringLiteral("Document %1").arg(id);
  static const auto printing = WithStatus(QStringLiteral("Printing")), ready = WithStatus(QStringLiteral("Ready"));
  job.details = id % 3 == 0 ? printing : ready;
  return job;
}

// Queues whose reads are kept: a read is given again until the queue is changed.
class KeptNetwork : public network::PrintNetwork {
 public:
  struct Kept {
    network::QueueState state;
    network::JobsRead jobs;
  };
  void Add(const QString& path, std::vector<network::Job> jobs) {
    Kept& kept = queues_[path];
    kept.state.fullName = path;
    kept.state.name = path.section(QLatin1Char('\\'), -1);
    kept.jobs = std::make_shared<const std::vector<network::Job>>(std::move(jobs));
  }
  void Change(const QString& path, const std::function<void(std::vector<network::Job>&)>& change) {
    Kept& kept = queues_[path];
    auto jobs = *kept.jobs;
    change(jobs);
    kept.jobs = std::make_shared<const std::vector<network::Job>>(std::move(jobs));
  }
  const network::JobsRead& Read(const QString& path) const { return queues_.find(path)->jobs; }

  QStringList TreeNames() override { return {QStringLiteral("T")}; }
  QString PreferredTree() override { return QStringLiteral("T"); }
  void SetPreferredTree(const QString&) override {}
  std::vector<network::DirEntry> List(const QString&, const QStringList&) override { return {}; }
  network::QueueState Queue(const QString& path, network::Reading) override { return Find(path).state; }
  network::JobsRead Jobs(const QString& queue, network::Reading) override { return Find(queue).jobs; }
  void RemoveJob(const QString&, const QString&) override {}
  void RemoveAllJobs(const QString&) override {}
  bool HoldJob(const QString&, const QString&) override { return false; }
  bool ResumeJob(const QString&, const QString&) override { return false; }
  void MoveJob(const QString&, const QString&, const QString&) override {}
  void PauseQueue(const QString&) override {}
  void ResumeQueue(const QString&) override {}
  void SetAccepting(const QString&, bool) override {}
  void WatchEnded(const QString&) override {}
  void StopEnded(const QString&) override {}
  std::optional<network::EndedRead> EndedJobs(const QString&) override { return std::nullopt; }
  void Reprint(const QString&, const QString&) override {}

 private:
  Kept& Find(const QString& path) {
    const auto found = queues_.find(path);
    if (found == queues_.end()) throw network::Failure(QStringLiteral("No queue ") + path);
    return *found;
  }
  QHash<QString, Kept> queues_;
};

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The longest time the event loop went without turning, in milliseconds, while `start` runs and
// until `done` holds (at most 60 s), probed by a zero timer.
double LongestStall(const std::function<void()>& start, const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  qint64 longest = 0;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  probe.start();
  QTimer::singleShot(0, [&] {
    last = clock.nsecsElapsed();
    start();
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  QApplication::processEvents();
  while (!done() && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  for (int turn = 0; turn < 10; ++turn) QApplication::processEvents();
  return static_cast<double>(longest) / 1e6;
}

bool Shows(TMain& main, int queue, const network::JobsRead& read) {
  const TTreeNode* node = main.TreeView1->TopNode(queue);
  if (!node || node->childCount() != static_cast<int>(read->size())) return false;
  const int last = node->childCount() - 1;
  return last < 0 || main.JobData(node->Child(last))->JobID == read->back().id;
}

double CloseMs(std::unique_ptr<TMain>& main) {
  QElapsedTimer clock;
  clock.start();
  main->close();
  main.reset();
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

std::unique_ptr<TMain> Start(const QStringList& queues) {
  QStringList arguments{QStringLiteral("spoolwarden"), QStringLiteral("/KIOSK")};
  arguments << queues;
  auto main = CreateProgramWindows(arguments);
  main->show();
  QApplication::processEvents();
  return main;
}

// The time a typed letter takes the tree to find its row, from the first row: one that the next
// job's text starts with, and one that no row's does (the whole tree searched).
void KeyboardSearch(TMain& main) {
  ui::TTreeView& tree = *main.TreeView1;
  tree.setFocus();
  const auto typed = [&](QChar letter) {
    tree.SetSelected(tree.TopNode(0));
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
    QElapsedTimer clock;
    clock.start();
    QApplication::sendEvent(&tree, &press);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // A later letter would add to this search; the next one starts its own.
    tree.keyboardSearch(QString());
    return ms;
  };
  std::printf("  a typed letter: the next row / no row  %8.1f / %.1f ms\n", typed(QLatin1Char('U')),
              typed(QLatin1Char('#')));
}

void BigQueue(int jobs) {
  auto owned = std::make_unique<KeptNetwork>();
  KeptNetwork& net = *owned;
  network::InstallNetwork(std::move(owned));
  const QString path = QueuePath(0);
  const std::size_t bare = HeapInUse();
  std::vector<network::Job> made;
  made.reserve(static_cast<std::size_t>(jobs));
  for (int id = 0; id < jobs; ++id) made.push_back(MakeJob(id));
  net.Add(path, std::move(made));
  const std::size_t withJobs = HeapInUse();

  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<TMain> main;
  const double startStall = LongestStall([&] { main = Start({path}); },
                                         [&] { return main && Shows(*main, 0, net.Read(path)); });
  const double startMs = static_cast<double>(clock.elapsed());
  const std::size_t withTree = HeapInUse();
  std::printf("one queue of %d jobs\n", jobs);
  std::printf("  start to all rows                      %8.0f ms (longest stall %.0f ms)\n", startMs, startStall);
  std::printf("  heap per job: network's job            %8.0f bytes\n", static_cast<double>(withJobs - bare) / jobs);
  std::printf("  heap per job: the tree's row           %8.0f bytes\n",
              static_cast<double>(withTree - withJobs) / jobs);

  const auto pass = [&](const char* what, const std::function<void(std::vector<network::Job>&)>& change) {
    if (change) net.Change(path, change);
    const double stall = LongestStall([&] { main->UpdateQ(); }, [&] { return Shows(*main, 0, net.Read(path)); });
    std::printf("  longest stall: %-24s%8.1f ms\n", what, stall);
  };
  int next = jobs;
  pass("nothing changed", nullptr);
  pass("the same jobs read anew", [](std::vector<network::Job>&) {});
  pass("100 jobs changed", [](std::vector<network::Job>& all) {
    for (std::size_t at = 0; at < all.size(); at += all.size() / 100) all[at].description += QStringLiteral(" (again)");
  });
  pass("1,000 ended at the front", [&](std::vector<network::Job>& all) {
    all.erase(all.begin(), all.begin() + 1000);
    for (int n = 0; n < 1000; ++n) all.push_back(MakeJob(next++));
  });
  pass("1,000 ended across", [&](std::vector<network::Job>& all) {
    std::vector<network::Job> kept;
    const std::size_t step = all.size() / 1000;
    for (std::size_t at = 0; at < all.size(); ++at)
      if (at % step != 0) kept.push_back(all[at]);
    all = std::move(kept);
  });
  pass("1,000 new at the end", [&](std::vector<network::Job>& all) {
    for (int n = 0; n < 1000; ++n) all.push_back(MakeJob(next++));
  });
  KeyboardSearch(*main);
  std::printf("  Close                                  %8.0f ms\n", CloseMs(main));
  network::InstallNetwork(nullptr);
}

void ManyQueues(int queues, int jobsEach) {
  auto owned = std::make_unique<KeptNetwork>();
  KeptNetwork& net = *owned;
  network::InstallNetwork(std::move(owned));
  QStringList paths;
  int id = 0;
  for (int q = 0; q < queues; ++q) {
    paths << QueuePath(q);
    std::vector<network::Job> jobs;
    for (int j = 0; j < jobsEach; ++j) jobs.push_back(MakeJob(id++));
    net.Add(paths.last(), std::move(jobs));
  }
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<TMain> main = Start(paths);
  while (!Shows(*main, queues - 1, net.Read(paths.last())) && clock.elapsed() < 600000) QApplication::processEvents();
  std::printf("%d queues of %d jobs\n", queues, jobsEach);
  std::printf("  start to all rows                      %8lld ms\n", static_cast<long long>(clock.elapsed()));
  const auto timedPass = [&] {
    clock.restart();
    main->UpdateQ();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
  };
  double idle = 0, one = 0;
  constexpr int kPasses = 5;
  for (int round = 0; round < kPasses; ++round) {
    idle = std::max(idle, timedPass());
    net.Change(paths[queues / 2], [&](std::vector<network::Job>& jobs) { jobs.push_back(MakeJob(id++)); });
    one = std::max(one, timedPass());
    QApplication::processEvents();
  }
  std::printf("  longest of %d passes: nothing changed   %8.1f ms\n", kPasses, idle);
  std::printf("  longest of %d passes: one queue changed %8.1f ms\n", kPasses, one);
  // The same passes as the event loop sees them: the tree's layout after a pass counts too.
  const auto stalledPass = [&](const char* what, int changed,
                               const std::function<void(std::vector<network::Job>&)>& change) {
    const int step = std::max(1, queues / changed);
    for (int q = 0; q < queues && q / step < changed; q += step) net.Change(paths[q], change);
    const double stall = LongestStall([&] { main->UpdateQ(); }, [&] { return Shows(*main, 0, net.Read(paths[0])); });
    std::printf("  longest stall: %-24s%8.1f ms\n", what, stall);
  };
  stalledPass("one queue, one job more", 1, [&](std::vector<network::Job>& jobs) { jobs.push_back(MakeJob(id++)); });
  stalledPass("one queue, one job ended", 1, [](std::vector<network::Job>& jobs) { jobs.erase(jobs.begin()); });
  const int across = std::min(queues, 1000);
  stalledPass("1,000 ended, 1 a queue", across, [](std::vector<network::Job>& jobs) { jobs.erase(jobs.begin()); });
  stalledPass("1,000 new, 1 a queue", across, [&](std::vector<network::Job>& jobs) { jobs.push_back(MakeJob(id++)); });
  KeyboardSearch(*main);
  // What a pass that changes the tree more than once costs the view at least.
  clock.restart();
  main->TreeView1->doItemsLayout();
  std::printf("  a layout of every row                  %8.1f ms\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
  std::printf("  Close                                  %8.0f ms\n", CloseMs(main));
  network::InstallNetwork(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication application(argc, argv);
  const int jobs = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int queues = argc > 2 ? std::atoi(argv[2]) : 20000;
  const int jobsEach = argc > 3 ? std::atoi(argv[3]) : 5;
  if (jobs > 0) BigQueue(jobs);
  if (queues > 0) ManyQueues(queues, jobsEach);
  return 0;
}
