#include "bench/site/site_run.h"

#include "bench/site/process_figures.h"
#include "monitor/main_unit.h"
#include "platform/ipp/ipp_open.h"
#include "platform/ipp/pacing.h"
#include "platform/network/print_network.h"
#include "platform/network/server_wait.h"
#include "platform/ui/error_report.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/modal_observer.h"
#include "shell/program_start.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using process_figures::CpuSeconds;
using process_figures::NowNs;
using process_figures::ResidentKiB;
using process_figures::ThreadCpuSeconds;
using process_figures::Threads;

constexpr int kPeriodMs = 2000;
constexpr int kProbeMs = 5;
// The idle figures span one round of the whole reads every watched queue gets however quiet its
// server, so that they hold those reads' cost once, as any stretch of that length of a long idle.
const int kIdleMs = static_cast<int>(ipp::Pacing{}.fullReadEvery.count());
// How long the busiest stretch of the idle is.
constexpr int kSliceMs = 2000;
constexpr int kProbedIdleMs = 20000;
constexpr int kChanges = 5;
constexpr int kEndings = 1000;
// How long the start may take before the figures are taken of what it showed by then.
constexpr int kStartBoundMs = 300000;
// How long a change may take to show.
constexpr int kShowBoundMs = 20000;

// The longest time the window's thread went without running its event loop since the last
// Reset, as a timer on that thread sees it: the time between two of its ticks, less what the
// harness itself did on that thread meanwhile (its checks of the rows, its questions to the site),
// which the harness hands to Exclude. Stopped, it costs nothing.
class Probe {
 public:
  Probe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const std::int64_t now = NowNs();
      longest_ = std::max(longest_, now - since_);
      since_ = now;
    });
    Start();
  }
  void Start() {
    Reset();
    timer_.start(kProbeMs);
  }
  void Stop() { timer_.stop(); }
  qint64 Longest() const { return std::max(longest_, timer_.isActive() ? NowNs() - since_ : 0) / 1'000'000; }
  void Reset() {
    longest_ = 0;
    since_ = NowNs();
  }
  void Exclude(std::int64_t ns) { since_ += ns; }

 private:
  std::int64_t since_ = 0, longest_ = 0;
  QTimer timer_;
};

// Runs `work` on the window's thread as the harness's own, outside the probe's figures.
template <typename Work>
auto HarnessWork(Probe& probe, Work&& work) {
  const std::int64_t began = NowNs();
  struct Excluded {
    Probe& probe;
    std::int64_t began;
    ~Excluded() { probe.Exclude(NowNs() - began); }
  } excluded{probe, began};
  return work();
}

long RowsShown(const TMain& main) {
  long rows = 0;
  for (int q = 0; q < main.TreeView1->topLevelItemCount(); ++q) rows += 1 + main.TreeView1->TopNode(q)->childCount();
  return rows;
}

TMain* ShownMainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* main = dynamic_cast<TMain*>(window); main && main->isVisible()) return main;
  return nullptr;
}

void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done` holds, looking every probe, or `ms` passed; gives the time it
// took. The looks are the harness's own work.
qint64 RunUntil(Probe& probe, const std::function<bool()>& done, int ms) {
  QElapsedTimer since;
  since.start();
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (HarnessWork(probe, done) || since.elapsed() > ms) loop.quit();
  });
  check.start(kProbeMs);
  if (!HarnessWork(probe, done)) loop.exec();
  return since.elapsed();
}

void Mark(int marks, const char* what) { dprintf(marks, "%s %" PRId64 "\n", what, NowNs()); }

// Tells the marks when the window leaves the screen.
class HideMark : public QObject {
 public:
  explicit HideMark(int marks) : marks_(marks) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) Mark(marks_, "hidden");
    return QObject::eventFilter(watched, event);
  }

 private:
  int marks_;
};

// The figures of one site, taken phase by phase once all rows show.
class SiteRun {
 public:
  SiteRun(const SiteShape& shape, SiteProcess& site, int marks) : shape_(shape), site_(site), marks_(marks) {}

  // The program's start: from before its network opens until its window shows every row.
  void Begin() {
    residentBefore_ = ResidentKiB();
    started_.start();
    QObject::connect(&watch_, &QTimer::timeout, [this] { WatchStart(); });
    watch_.start(20);
  }

  // A box the program showed, which the run answers at once: each tells of a failure the figures
  // would otherwise hide.
  void Saw(const ui::ModalWindow& window) {
    if (boxes_++ == 0) firstBox_ = window.caption + QStringLiteral(": ") + window.text;
  }

 private:
  void WatchStart() {
    if (!main_) main_ = ShownMainWindow();
    if (!main_ || !InProgramsOwnLoop()) return;
    const long rows = HarnessWork(probe_, [this] { return RowsShown(*main_); });
    if (rows < shape_.Rows() && started_.elapsed() < kStartBoundMs) return;
    watch_.stop();
    allRowsMs_ = started_.elapsed();
    startStall_ = probe_.Longest();
    QTimer::singleShot(0, main_, [this] { Measure(); });
  }

  // The requests each server got while `run` ran: their mean and the busiest server's, per pass
  // the timer ran meanwhile (a period each).
  struct Requests {
    double mean = 0, busiest = 0;
  };
  Requests RequestsWhile(const std::function<void()>& run) {
    const std::vector<long> before = site_.Requests();
    const long passesBefore = passCount_;
    run();
    const std::vector<long> after = site_.Requests();
    long all = 0, busiest = 0;
    for (std::size_t s = 0; s < after.size() && s < before.size(); ++s) {
      all += after[s] - before[s];
      busiest = std::max(busiest, after[s] - before[s]);
    }
    const double periods = static_cast<double>(std::max(1L, passCount_ - passesBefore));
    return {static_cast<double>(all) / shape_.servers / periods, static_cast<double>(busiest) / periods};
  }

  // The program's CPU while `run` runs: all its threads, and the window's thread alone, in cores.
  struct Cpu {
    double all = 0, window = 0;
  };
  // With the busiest slice of kSliceMs of all threads, cores too.
  struct SlicedCpu : Cpu {
    double busiestSlice = 0;
  };
  static SlicedCpu SlicedCpuWhile(const std::function<void()>& run) {
    SlicedCpu cpu;
    double sliceBegan = CpuSeconds();
    QTimer slices;
    QObject::connect(&slices, &QTimer::timeout, [&] {
      const double now = CpuSeconds();
      cpu.busiestSlice = std::max(cpu.busiestSlice, (now - sliceBegan) / (kSliceMs / 1000.0));
      sliceBegan = now;
    });
    slices.start(kSliceMs);
    static_cast<Cpu&>(cpu) = CpuWhile(run);
    return cpu;
  }

  static Cpu CpuWhile(const std::function<void()>& run) {
    const double allBefore = CpuSeconds(), windowBefore = ThreadCpuSeconds();
    QElapsedTimer took;
    took.start();
    run();
    const double seconds = static_cast<double>(std::max<qint64>(1, took.elapsed())) / 1000.0;
    return {(CpuSeconds() - allBefore) / seconds, (ThreadCpuSeconds() - windowBefore) / seconds};
  }

  // The start ends in the program's own loop, waiting for no server: a tick before that loop runs
  // (in the start's own breathing room) or inside one of its waits runs no pass, and figures taken
  // there would hold that wait up until they end.
  static bool InProgramsOwnLoop() { return QThread::currentThread()->loopLevel() == 1 && !network::Waiting(); }

  void Measure() {
    if (!InProgramsOwnLoop()) {
      QTimer::singleShot(20, main_, [this] { Measure(); });
      return;
    }
    TMain& main = *main_;
    const long rows = RowsShown(main), threadsAtStart = Threads();
    const long afterStart = ResidentKiB() - residentBefore_;

    // Passes as the timer gives them, at the period the watchers are told.
    main.Timer1->SetEnabled(false);
    main.Schedule->UpdateSeconds = kPeriodMs / 1000;
    main.Timer1->SetInterval(kPeriodMs);
    QObject::connect(&passes_, &QTimer::timeout, [this] {
      QElapsedTimer pass;
      pass.start();
      main_->UpdateButtonClick(main_->Timer1);
      longestPass_ = std::max(longestPass_, pass.elapsed());
      ++passCount_;
    });
    passes_.setTimerType(Qt::PreciseTimer);  // as the program's own timer
    passes_.start(kPeriodMs);
    // The first passes subscribe and read everything once; the idle figures then begin half a
    // period from a pass, so that their window holds each pass whole and no pass at its edge.
    RunFor(2 * kPeriodMs + kPeriodMs / 2);

    // Nothing changing, first with the harness's probe stopped: the program's own CPU and requests.
    probe_.Stop();
    SlicedCpu idleCpu;
    const Requests idleRequests = RequestsWhile([&] { idleCpu = SlicedCpuWhile([] { RunFor(kIdleMs); }); });
    const long threadsIdle = Threads();
    // Then with it, for the stalls.
    probe_.Start();
    longestPass_ = 0;
    const Cpu probedCpu = CpuWhile([] { RunFor(kProbedIdleMs); });
    const qint64 idleStall = probe_.Longest(), idlePass = longestPass_;

    // New jobs on one server at moments spread over the period.
    longestPass_ = 0;
    probe_.Reset();
    std::vector<qint64> changes;
    const Cpu changesCpu = CpuWhile([&] {
      for (int change = 0; change < kChanges; ++change) {
        const int server = (change * 37) % shape_.servers, queue = change % shape_.queues;
        const TTreeNode* node = main.TreeView1->TopNode(server * shape_.queues + queue);
        const int jobs = node ? node->childCount() + 1 : -1;
        RunFor(kPeriodMs / kChanges * change + 50);
        HarnessWork(probe_, [&] { site_.AddJob(server, queue); });
        changes.push_back(RunUntil(
            probe_,
            [&] {
              const TTreeNode* now = main.TreeView1->TopNode(server * shape_.queues + queue);
              return now && now->childCount() == jobs;
            },
            kShowBoundMs));
      }
    });
    std::sort(changes.begin(), changes.end());
    const qint64 changeStall = probe_.Longest(), changePass = longestPass_;

    // Many jobs ending at once across the site, and the passes after them.
    const long endings = std::min<long>(kEndings, shape_.Jobs() / 2);
    const long rowsBefore = RowsShown(main);
    RunFor(kPeriodMs / 2);
    longestPass_ = 0;
    probe_.Reset();
    qint64 ended = 0;
    long rowsAfterEndings = 0;
    const Cpu endingsCpu = CpuWhile([&] {
      HarnessWork(probe_, [&] { site_.EndJobs(static_cast<int>(endings)); });
      ended = RunUntil(
          probe_, [&] { return RowsShown(main) <= rowsBefore - endings; }, kShowBoundMs);
      rowsAfterEndings = RowsShown(main);
      RunFor(kPeriodMs);
    });
    const qint64 endingStall = probe_.Longest(), endingPass = longestPass_;
    const long afterPasses = ResidentKiB() - residentBefore_;

    std::printf("%d servers x %d queues x %d jobs (%ld rows shown of %ld):\n", shape_.servers, shape_.queues,
                shape_.jobs, rows, shape_.Rows());
    std::printf("  start to all rows: %lld ms; longest stall of the event loop meanwhile: %lld ms\n",
                static_cast<long long>(allRowsMs_), static_cast<long long>(startStall_));
    std::printf("  threads of the program: %ld with all rows shown, %ld while idle\n", threadsAtStart, threadsIdle);
    std::printf("  %d s of passes every %d ms (a round of whole reads), nothing changing, the harness's probe\n"
                "    stopped: CPU %.1f %% of a core, %.1f %% on the window's thread, %.0f %% in the busiest %d s;\n"
                "    requests per server per period (a pass) %.2f on average, %.2f at the busiest server\n",
                kIdleMs / 1000, kPeriodMs, idleCpu.all * 100, idleCpu.window * 100, idleCpu.busiestSlice * 100,
                kSliceMs / 1000, idleRequests.mean, idleRequests.busiest);
    std::printf("  %d s more with the probe of the event loop every %d ms: CPU %.1f %% of a core with it;\n"
                "    longest stall %lld ms (the longest pass proper),\n"
                "    longest pass with its wait for the watchers %lld ms\n",
                kProbedIdleMs / 1000, kProbeMs, probedCpu.all * 100, static_cast<long long>(idleStall),
                static_cast<long long>(idlePass));
    std::printf("  a new job on one server to its row: shortest %lld ms, median %lld ms, longest %lld ms;\n"
                "    CPU meanwhile %.0f %% of a core\n",
                static_cast<long long>(changes.front()), static_cast<long long>(changes[changes.size() / 2]),
                static_cast<long long>(changes.back()), changesCpu.all * 100);
    std::printf(
        "  passes with one changed queue: longest stall %lld ms (the longest pass proper), with its wait %lld ms\n",
        static_cast<long long>(changeStall), static_cast<long long>(changePass));
    std::printf("  %ld jobs ending at once across the site: their rows gone in %lld ms (%ld rows left, %ld expected);\n"
                "    longest stall until a period after %lld ms, longest pass with its wait %lld ms;\n"
                "    CPU meanwhile %.0f %% of a core\n",
                endings, static_cast<long long>(ended), rowsAfterEndings, rowsBefore - endings,
                static_cast<long long>(endingStall), static_cast<long long>(endingPass), endingsCpu.all * 100);
    std::printf("  resident memory of the program: %ld MiB after start, %ld MiB after the passes;\n"
                "    %.0f bytes per job (the growth after the passes over the %ld jobs)\n",
                afterStart / 1024, afterPasses / 1024,
                static_cast<double>(afterPasses) * 1024 / static_cast<double>(std::max(1L, shape_.Jobs())),
                shape_.Jobs());
    std::printf("  boxes the program showed: %d%s%s\n", boxes_, boxes_ ? ", the first " : "",
                qPrintable(firstBox_.simplified()));
    std::fflush(stdout);
    passes_.stop();
    probe_.Stop();
    Close();
  }

  // As the user closes the program: a click on its Close button, through the window system.
  void Close() {
    main_->installEventFilter(&hideMark_);
    Mark(marks_, "close");
    const QPoint button = main_->CloseButton->mapTo(main_, main_->CloseButton->rect().center());
    QTest::mouseClick(main_->windowHandle(), Qt::LeftButton, Qt::NoModifier, button);
  }

  const SiteShape shape_;
  SiteProcess& site_;
  const int marks_;
  HideMark hideMark_{marks_};
  Probe probe_;
  QTimer watch_, passes_;
  QElapsedTimer started_;
  TMain* main_ = nullptr;
  long residentBefore_ = 0;
  qint64 allRowsMs_ = 0, startStall_ = 0, longestPass_ = 0;
  long passCount_ = 0;
  int boxes_ = 0;
  QString firstBox_;
};

}  // namespace

int RunProgramOnSite(int argc, char** argv, const SiteShape& shape, SiteProcess& site, int marks) {
  ui::TApplication application(argc, argv);
  QStringList uris, arguments{QStringLiteral("spoolwarden")};
  for (long port : site.Ports()) {
    uris << QStringLiteral("ipp://127.0.0.1:%1").arg(port);
    for (int q = 1; q <= shape.queues; ++q)
      arguments << (shape.queues == 1 ? QStringLiteral("NDS:\\\\127.0.0.1:%1\\P1").arg(port)
                                      : QStringLiteral("NDS:\\\\127.0.0.1:%1\\Q%2").arg(port).arg(q));
  }
  const QString servers = uris.join(',');
  SiteRun run(shape, site, marks);
  ui::SetModalObserver([&run](const ui::ModalWindow& window) {
    run.Saw(window);
    ui::PressBoxButton(window.widget, ui::Answer::Ok);
  });
  run.Begin();
  const int code = RunProgram(arguments, [&](QString* cause, const StatusLine&) {
    std::unique_ptr<network::PrintNetwork> opened = ipp::OpenIppNetwork(servers, cause);
    if (!opened) return false;
    network::InstallNetwork(std::move(opened));
    return true;
  });
  ui::SetModalObserver({});
  return code;
}
