// What the Completed Jobs window costs, on a private cupsd whose queue has 500 ended jobs, with
// update passes every second run by the program's own timer:
//  (a) the window's first rows after it opens, and the longest stall of the event loop meanwhile;
//  (b) the longest stall of the event loop in passes while it is open, and the longest pass;
//  (c) the server's requests per period with the window closed, and with it open: while the pages
//      of its rows are read, and once they are known.

#include "monitor/completed_jobs_form.h"
#include "monitor/main_unit.h"
#include "platform/ipp/ipp_network.h"
#include "platform/ipp/server_list.h"
#include "shell/program_windows.h"
#include "tests/servers/server_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using testing_support::CupsdServer;

constexpr int kJobs = 500;
constexpr int kPeriodMs = 1000;
constexpr int kProbeMs = 5;
constexpr int kPhaseMs = 10 * kPeriodMs;

// The event loop runs until `done` holds or `ms` passed, probed every few milliseconds; gives the
// longest time between two probes.
qint64 LongestStall(
    int ms, const std::function<bool()>& done = [] { return false; }) {
  QElapsedTimer sinceProbe, total;
  qint64 longest = 0;
  QEventLoop loop;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, sinceProbe.restart());
    if (done() || total.elapsed() > ms) loop.quit();
  });
  sinceProbe.start();
  total.start();
  probe.start(kProbeMs);
  loop.exec();
  return longest;
}

void PrintRequests(const char* what, const QStringList& ops, double periods) {
  const auto rate = [&](qsizetype count) { return static_cast<double>(count) / periods; };
  std::printf("    %s: %.2f requests a period (Get-Notifications %.2f, Get-Jobs %.2f, Get-Job-Attributes %.2f)\n", what,
              rate(ops.size()), rate(ops.count("Get-Notifications")), rate(ops.count("Get-Jobs")),
              rate(ops.count("Get-Job-Attributes")));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CupsdServer server;
  QString why;
  if (!server.Start(CupsdServer::Policy::Open, &why) || !server.AddPrinter("P1")) {
    std::fprintf(stderr, "cupsd did not start: %s\n", qPrintable(why));
    return 1;
  }
  std::printf("printing %d jobs...\n", kJobs);
  for (int job = 0; job < kJobs; ++job) server.Submit("P1", QStringLiteral("Job %1").arg(job));
  QElapsedTimer printing;
  printing.start();
  while (!testing_support::ActiveJobs(server, "P1").empty() && printing.elapsed() < 120000) LongestStall(200);

  const auto servers = ipp::ParseServerList(server.Uri(), &why);
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*servers));
  const QString queue = "NDS:\\\\" + server.Tree() + "\\P1";
  auto main = CreateProgramWindows({"spoolwarden", queue});
  main->Schedule->UpdateSeconds = kPeriodMs / 1000;
  main->Timer1->SetInterval(kPeriodMs);
  LongestStall(3 * kPeriodMs);  // the first passes settle

  server.Mark();
  LongestStall(kPhaseMs);
  server.Mark();

  QElapsedTimer opening;
  opening.start();
  TCompletedJobsForm* form = TCompletedJobsForm::ShowFor(main.get(), queue, "P1");
  const qint64 openTook = opening.elapsed();
  qint64 rowsAfter = -1;
  const qint64 openStall = LongestStall(5000, [&] {
    if (rowsAfter < 0 && form->JobsTable->model()->rowCount() > 0) rowsAfter = opening.elapsed();
    return rowsAfter >= 0;
  });
  server.Mark();

  qint64 longestPass = 0;
  QElapsedTimer passClock;
  const qint64 openPhaseStall = LongestStall(kPhaseMs, [&] {
    // One pass timed by hand, among the timer's own.
    if (!passClock.isValid()) {
      passClock.start();
      main->UpdateQ();
      longestPass = passClock.elapsed();
    }
    return false;
  });
  server.Mark();
  // A hundred rows' pages are read five a period: once all are known, the list alone.
  LongestStall(12 * kPeriodMs);
  server.Mark();
  LongestStall(kPhaseMs);
  server.Mark();
  const int rows = form->JobsTable->model()->rowCount();
  form->close();
  main.reset();
  network::InstallNetwork(nullptr);
  server.Stop();  // writes out the access log

  const double periods = static_cast<double>(kPhaseMs) / kPeriodMs;
  std::printf("(a) a queue of %d ended jobs: the window opened in %lld ms, its first rows (%d) in %lld ms;\n"
              "    longest stall of the event loop meanwhile: %lld ms\n",
              kJobs, static_cast<long long>(openTook), rows, static_cast<long long>(rowsAfter),
              static_cast<long long>(openStall));
  std::printf("(b) %d s of passes with the window open: longest stall %lld ms, one pass %lld ms\n", kPhaseMs / 1000,
              static_cast<long long>(openPhaseStall), static_cast<long long>(longestPass));
  std::printf("(c) requests, passes every %d ms:\n", kPeriodMs);
  PrintRequests("window closed", server.LoggedAfterMark(0), periods);
  PrintRequests("window open, its rows' pages being read", server.LoggedAfterMark(2), periods);
  PrintRequests("window open, every row's pages known", server.LoggedAfterMark(4), periods);
  std::printf("    opening the window: %lld requests\n", static_cast<long long>(server.LoggedAfterMark(1).size()));
  return 0;
}
