// One queue of 500 held jobs on a private cupsd: the program's RefreshQueue of it against
// `lpstat -o` of the same queue, the requests one read makes, and where the client's time goes.

#include "control/NWPrtQAdmLib_TLB.h"
#include "platform/ipp/ipp_network.h"
#include "platform/ipp/job_reading.h"
#include "platform/ui/error_report.h"
#include "shell/program_windows.h"
#include "tests/servers/cupsd_fixture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <iostream>

namespace {

constexpr int kJobs = 500;
const QString kPrinter = QStringLiteral("P500");

testing_support::CupsdServer& Server() {
  static testing_support::CupsdServer server;
  return server;
}

QString QueuePath() { return "NDS:\\\\" + Server().Tree() + "\\" + kPrinter; }

ipp::ServerAddress Address() { return {"127.0.0.1", Server().Port(), false, Server().Tree()}; }

bool Prepare() {
  QString why;
  if (!Server().Start(testing_support::CupsdServer::Policy::Open, &why) || !Server().AddPrinter(kPrinter)) {
    std::cerr << "cupsd: " << why.toStdString() << "\n";
    return false;
  }
  for (int i = 0; i < kJobs; ++i)
    if (Server().SubmitHeld(kPrinter, QStringLiteral("Job %1").arg(i)).isEmpty()) return false;
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(std::vector<ipp::ServerAddress>{Address()}));
  return true;
}

// The whole read of the update pass: select the queue, take the jobs, rewrite the 500 job nodes.
void BM_RefreshQueue(benchmark::State& state) {
  auto main = CreateProgramWindows({QStringLiteral("spoolwarden"), QueuePath()});
  TTreeNode* queue = main->TreeView1->TopNode(0);
  if (!queue || queue->childCount() != kJobs) {
    state.SkipWithError("the queue did not read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(main->RefreshQueue(queue));
}
BENCHMARK(BM_RefreshQueue)->Unit(benchmark::kMillisecond);

void BM_LpstatO(benchmark::State& state) {
  for (auto _ : state) {
    int exitCode = 0;
    benchmark::DoNotOptimize(Server().Run(QStringLiteral("lpstat"), {"-o", kPrinter}, &exitCode));
  }
}
BENCHMARK(BM_LpstatO)->Unit(benchmark::kMillisecond);

// Where the time goes: the selection, the Get-Jobs exchange (server and libcups' reading of the
// answer), and the program's own reading of the answer into jobs.
void BM_SelectQueue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(network::Network().Queue(QueuePath(), network::Reading::Kept));
}
BENCHMARK(BM_SelectQueue)->Unit(benchmark::kMillisecond);

ipp::IppMessage GetJobsRequest(const ipp::IppConnection& server) {
  ipp::IppMessage request = server.NewPrinterRequest(IPP_OP_GET_JOBS, ipp::CupsQueue(kPrinter));
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", ipp::kJobAttributeCount,
                nullptr, ipp::kJobAttributes);
  return request;
}

void BM_GetJobsExchange(benchmark::State& state) {
  ipp::IppConnection server(Address());
  for (auto _ : state) benchmark::DoNotOptimize(server.Send(GetJobsRequest(server), "/"));
}
BENCHMARK(BM_GetJobsExchange)->Unit(benchmark::kMillisecond);

void BM_ReadJobsFromAnswer(benchmark::State& state) {
  ipp::IppConnection server(Address());
  const ipp::IppMessage answer = server.Send(GetJobsRequest(server), "/");
  for (auto _ : state) benchmark::DoNotOptimize(ipp::ReadJobs(answer.get(), Server().Tree()));
}
BENCHMARK(BM_ReadJobsFromAnswer)->Unit(benchmark::kMillisecond);

// Every request of one selection and one read, as the server logged them.
void ReportRequestsOfOneRead() {
  NWPrtQAdmLib_TLB::TNWPrtQAdm control;
  control.SetFullName(QueuePath());
  const auto jobs = control.PrintJobs();
  for (int i = 0; i < jobs->Count(); ++i) {
    const auto job = jobs->Item(i);
    benchmark::DoNotOptimize(job.Owner().Name() + job.Description() + job.ID() + job.Status());
  }
  Server().Stop();  // writes out the access log
  const QStringList logged = Server().LoggedOperations();
  const QStringList read = logged.mid(logged.lastIndexOf(QStringLiteral("Get-Printer-Attributes")));
  std::cout << "Requests of one selection (FullName put): 1 (" << read.value(0).toStdString() << ")\n"
            << "Requests of one read of " << jobs->Count()
            << " jobs (PrintJobs, Count, Item, properties): " << read.size() - 1 << " ("
            << read.mid(1).join(' ').toStdString() << ")\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!Prepare()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  ReportRequestsOfOneRead();
  network::InstallNetwork(nullptr);
  benchmark::Shutdown();
  return 0;
}
