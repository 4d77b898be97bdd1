// The update pass over 50 queues of 200 jobs each on the simulated network: a pass in which
// nothing changed, one in which every job's text changed, and one in which each queue printed
// its first job and received a new one.

#include "platform/simnet/sim_network.h"
#include "platform/ui/error_report.h"
#include "shell/program_windows.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kQueues = 50;
constexpr int kJobs = 200;

QString QueuePath(int q) { return QStringLiteral("NDS:\\\\T\\ACME\\Q%1").arg(q); }

network::Job Job(int id, const QString& description) {
  network::Job job;
  job.id = QString::number(id);
  job.owner = QStringLiteral("NDS:\\\\T\\ACME\\USER%1").arg(id % 17);
  job.description = description;
  job.status = id % 3 == 0 ? QStringLiteral("Printing") : QStringLiteral("Ready");
  return job;
}

struct Setup {
  simnet::SimNetwork* net;
  std::unique_ptr<TMain> main;
};

Setup Build() {
  auto made = std::make_unique<simnet::SimNetwork>();
  simnet::SimNetwork* net = made.get();
  QStringList arguments{QStringLiteral("spoolwarden")};
  for (int q = 0; q < kQueues; ++q) {
    simnet::SimQueue& queue = net->AddQueue(QueuePath(q));
    for (int j = 0; j < kJobs; ++j) queue.jobs.push_back(Job(q * 1000 + j, QStringLiteral("Document %1").arg(j)));
    arguments << QueuePath(q);
  }
  network::InstallNetwork(std::move(made));
  auto main = CreateProgramWindows(arguments);
  main->show();
  QApplication::processEvents();
  return {net, std::move(main)};
}

void Report(benchmark::State& state, std::uint64_t createdBefore) {
  state.counters["nodes_created_per_pass"] = benchmark::Counter(
      static_cast<double>(TTreeNode::CreatedCount() - createdBefore), benchmark::Counter::kAvgIterations);
  state.counters["job_nodes"] = kQueues * kJobs;
}

// Times one pass after each change that `change` makes to the network, the change itself untimed.
template <typename Change>
void TimePasses(benchmark::State& state, Change change) {
  Setup setup = Build();
  setup.main->UpdateQ();
  const auto created = TTreeNode::CreatedCount();
  for (auto _ : state) {
    state.PauseTiming();
    change(*setup.net);
    state.ResumeTiming();
    setup.main->UpdateQ();
  }
  Report(state, created);
}

void ForEachQueue(simnet::SimNetwork& net, const std::function<void(std::vector<network::Job>&)>& visit) {
  for (int q = 0; q < kQueues; ++q) visit(net.FindQueue(QueuePath(q))->jobs);
}

void UnchangedPass(benchmark::State& state) {
  TimePasses(state, [](simnet::SimNetwork&) {});
}

void EveryTextChangedPass(benchmark::State& state) {
  int round = 0;
  TimePasses(state, [&round](simnet::SimNetwork& net) {
    ++round;
    ForEachQueue(net, [round](std::vector<network::Job>& jobs) {
      for (network::Job& job : jobs) job.description = QStringLiteral("Document, round %1").arg(round);
    });
  });
}

void PrintedAndArrivedPass(benchmark::State& state) {
  int next = 1000000;
  TimePasses(state, [&next](simnet::SimNetwork& net) {
    ForEachQueue(net, [&next](std::vector<network::Job>& jobs) {
      jobs.erase(jobs.begin());
      jobs.push_back(Job(next++, QStringLiteral("New document")));
    });
  });
}

BENCHMARK(UnchangedPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(EveryTextChangedPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PrintedAndArrivedPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
