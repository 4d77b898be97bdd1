// The update pass over queues of 200 jobs each on the simulated network, timed beside a bare tree
// widget that takes the same snapshots of the network, makes the same texts, pictures, job
// identifiers and screen-reader words, and does the same compare-and-set of every node and the
// same repaint, with none of the program's own structure (control, node records, guards). Each
// iteration times the pass and then the bare widget after the same change, so both see the same
// machine; `pass_per_bare` is the pass's time over the widget's, the cost of that structure.
// Changes: none, every job's text, and each queue printing its first job and receiving a new one.
// Each with 50 and with 100 queues: the pass must grow linearly, as the widget does.

#include "monitor/node_descriptions.h"
#include "platform/network/job_status.h"
#include "platform/simnet/sim_network.h"
#include "platform/ui/error_report.h"
#include "resources/resources.h"
#include "shell/program_windows.h"
#include "text/nds_utils.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr int kJobs = 200;

QString QueuePath(int q) { return QStringLiteral("NDS:\\\\T\\ACME\\Q%1").arg(q); }

// The details of a job of this status, shared by every such job as a server's answer's jobs share them.
network::SharedValue<network::JobDetails> WithStatus(const QString& status) {
  network::JobDetails details;
  details.status = status;
  return network::SharedValue(std::move(details));
}

network::Job Job(int id, const QString& description) {
  network::Job job;
  job.id = QString::number(id);
  job.owner = QStringLiteral("NDS:\\\\T\\ACME\\USER%1").arg(id % 17);
  job.description = description;
  static const auto printing = WithStatus(QStringLiteral("Printing")), ready = WithStatus(QStringLiteral("Ready"));
  job.details = id % 3 == 0 ? printing : ready;
  return job;
}

// A plain tree widget of the main tree's size and settings, brought up to date as the pass would:
// each node's text, picture, identifier and the words a screen reader says of it set where they
// changed, all but the text kept beside the tree.
class BareTree {
 public:
  BareTree() : images_(resources::NodeImages()) {
    tree_.setHeaderHidden(true);
    tree_.setUniformRowHeights(true);
    tree_.setIconSize(QSize(16, 16));
    tree_.setGeometry(0, 0, 420, 213);
    tree_.show();
    // Shown and laid out as the main window is before its first pass.
    QApplication::processEvents();
  }

  void Update(network::PrintNetwork& net, int queues) {
    tree_.setUpdatesEnabled(false);
    kept_.resize(static_cast<std::size_t>(queues));
    for (std::size_t q = 0; q < kept_.size(); ++q) {
      const network::QueueState state = net.Queue(QueuePath(static_cast<int>(q)), network::Reading::Kept);
      const std::vector<network::Job> jobs = *net.Jobs(state.fullName, network::Reading::Kept);
      QTreeWidgetItem* queue = tree_.topLevelItem(static_cast<int>(q));
      if (!queue) {
        queue = new QTreeWidgetItem;
        tree_.addTopLevelItem(queue);
        queue->setIcon(0, images_[resources::kQueueImage]);
      }
      std::vector<Kept>& kept = kept_[q].jobs;
      for (std::size_t j = 0; j < jobs.size(); ++j) {
        QTreeWidgetItem* job = queue->child(static_cast<int>(j));
        if (!job) {
          job = new QTreeWidgetItem;
          queue->addChild(job);
          kept.emplace_back();
        }
        const QString text = NDSPathToDotted(jobs[j].owner) + QStringLiteral("  (") + jobs[j].description +
                             QLatin1Char(')');
        if (job->text(0) != text) job->setText(0, text);
        const int picture = Picture(network::StateOfStatus(jobs[j].details->status));
        if (kept[j].picture != picture) {
          kept[j].picture = picture;
          job->setIcon(0, images_[picture]);
        }
        if (kept[j].id != jobs[j].id) kept[j].id = jobs[j].id;
        SetDescription(*job, kept[j].description, JobNodeDescription(jobs[j].details->status));
      }
      for (int surplus = queue->childCount() - 1; surplus >= static_cast<int>(jobs.size()); --surplus) {
        delete queue->child(surplus);
        kept.pop_back();
      }
      SetDescription(
          *queue, kept_[q].description,
          QueueNodeDescription(state.paused, state.accepting, QueueReasonPhrases(state), queue->childCount()));
      const QString text = QStringLiteral("Q%1").arg(q);
      if (queue->text(0) != text) queue->setText(0, text);
      if (!queue->isExpanded()) queue->setExpanded(true);
    }
    tree_.setUpdatesEnabled(true);
    tree_.viewport()->repaint();
  }

 private:
  static int Picture(network::JobState state) {
    switch (state) {
      case network::JobState::Printing: return resources::kPrintingImage;
      case network::JobState::Ready: return resources::kReadyImage;
      case network::JobState::Held: return resources::kHeldImage;
      case network::JobState::Other: break;
    }
    return resources::kOtherImage;
  }

  static void SetDescription(QTreeWidgetItem& item, QString& kept, const QString& description) {
    if (kept == description) return;
    kept = description;
    item.setData(0, Qt::AccessibleDescriptionRole, description);
  }

  struct Kept {
    int picture = -1;
    QString id;
    QString description;
  };
  struct KeptQueue {
    QString description;
    std::vector<Kept> jobs;
  };

  QTreeWidget tree_;
  QList<QIcon> images_;
  std::vector<KeptQueue> kept_;
};

struct Setup {
  simnet::SimNetwork* net;
  std::unique_ptr<TMain> main;
};

Setup Build(int queues) {
  auto made = std::make_unique<simnet::SimNetwork>();
  simnet::SimNetwork* net = made.get();
  QStringList arguments{QStringLiteral("spoolwarden")};
  for (int q = 0; q < queues; ++q) {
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

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using Change = std::function<void(simnet::SimNetwork&, int queues)>;

// Times the pass (as the benchmark's time) and the bare widget after each change, the change
// untimed.
void TimePasses(benchmark::State& state, const Change& change) {
  const int queues = static_cast<int>(state.range(0));
  Setup setup = Build(queues);
  BareTree bare;
  setup.main->UpdateQ();
  bare.Update(*setup.net, queues);
  const auto created = TTreeNode::CreatedCount();
  double passTotal = 0;
  double bareTotal = 0;
  for (auto _ : state) {
    change(*setup.net, queues);
    const double pass = Seconds([&] { setup.main->UpdateQ(); });
    bareTotal += Seconds([&] { bare.Update(*setup.net, queues); });
    passTotal += pass;
    state.SetIterationTime(pass);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bareTotal / iterations * 1000;
  state.counters["pass_per_bare"] = passTotal / bareTotal;
  state.counters["nodes_created_per_pass"] = static_cast<double>(TTreeNode::CreatedCount() - created) / iterations;
  state.counters["job_nodes"] = queues * kJobs;
}

void ForEachQueue(simnet::SimNetwork& net, int queues, const std::function<void(std::vector<network::Job>&)>& visit) {
  for (int q = 0; q < queues; ++q) visit(net.FindQueue(QueuePath(q))->jobs);
}

void Unchanged(benchmark::State& state) {
  TimePasses(state, [](simnet::SimNetwork&, int) {});
}

void EveryTextChanged(benchmark::State& state) {
  int round = 0;
  TimePasses(state, [&round](simnet::SimNetwork& net, int queues) {
    ++round;
    ForEachQueue(net, queues, [round](std::vector<network::Job>& jobs) {
      for (network::Job& job : jobs) job.description = QStringLiteral("Document, round %1").arg(round);
    });
  });
}

void PrintedAndArrived(benchmark::State& state) {
  int next = 1000000;
  TimePasses(state, [&next](simnet::SimNetwork& net, int queues) {
    ForEachQueue(net, queues, [&next](std::vector<network::Job>& jobs) {
      jobs.erase(jobs.begin());
      jobs.push_back(Job(next++, QStringLiteral("New document")));
    });
  });
}

void Configure(benchmark::internal::Benchmark* b) {
  b->Arg(50)
      ->Arg(100)
      ->ArgName("queues")
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}
BENCHMARK(Unchanged)->Apply(Configure);
BENCHMARK(EveryTextChanged)->Apply(Configure);
BENCHMARK(PrintedAndArrived)->Apply(Configure);

// The console report, and after it the growth from 50 to 100 queues of each change's median pass,
// beside the bare widget's growth on the same machine.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.aggregate_name != "median") continue;
      Times& times = (run.run_name.args == "queues:50" ? small_ : large_)[run.run_name.function_name];
      times.pass = run.GetAdjustedRealTime();
      if (const auto bare = run.counters.find("bare_ms"); bare != run.counters.end()) times.bare = bare->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, small] : small_) {
      const auto large = large_.find(name);
      if (large == large_.end()) continue;
      std::printf("%-18s 100 queues / 50 queues: pass %.2f, bare widget %.2f\n", name.c_str(),
                  large->second.pass / small.pass, large->second.bare / small.bare);
    }
  }

 private:
  struct Times {
    double pass = 0;
    double bare = 0;
  };
  std::map<std::string, Times> small_, large_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
