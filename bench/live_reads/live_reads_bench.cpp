// What live reads cost and give, on private cupsd servers, with update passes run by a timer as
// the program's own timer runs them:
//  (a) the longest stall of the event loop while one queue's server hangs beside a healthy one;
//  (b) the requests of passes over idle queues, and the requests the window's thread makes;
//  (c) the requests that one changed queue among them costs;
//  (d) the time from a job's creation on the server to its node in the tree;
//  (e) the longest stall of the event loop while a command waits for a server that has hung;
//  (f) the requests and the time of a pass over the queues of a server that refuses subscriptions.

#include "monitor/main_unit.h"
#include "platform/ipp/ipp_network.h"
#include "platform/network/server_wait.h"
#include "platform/ui/error_report.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/modal_observer.h"
#include "shell/program_windows.h"
#include "tests/servers/hanging_proxy.h"
#include "tests/servers/server_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using testing_support::CupsdServer;

constexpr int kPeriodMs = 1000;  // between update passes
constexpr int kTickMs = 5;       // the probe of the event loop

QString QueuePath(const QString& tree, const QString& printer) { return "NDS:\\\\" + tree + "\\" + printer; }

void InstallServers(const QStringList& uris) {
  QString why;
  const auto servers = ipp::ParseServerList(uris.join(','), &why);
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*servers));
}

bool Start(CupsdServer& server, const QStringList& printers) {
  QString why;
  if (StartWithStoppedPrinters(server, CupsdServer::Policy::Open, printers, &why)) return true;
  std::fprintf(stderr, "cupsd did not start: %s\n", qPrintable(why));
  return false;
}

// Runs the event loop for `ms` with a pass every period and a probe every few milliseconds;
// gives the longest time between two probes. `after` is asked after every pass whether to end.
qint64 RunPasses(
    TMain& main, int ms, const std::function<bool()>& after = [] { return false; }) {
  QElapsedTimer sinceTick, total;
  qint64 longest = 0;
  QTimer probe, passes;
  QEventLoop loop;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, sinceTick.restart());
    if (total.elapsed() > ms) loop.quit();
  });
  // The passes come as the timer's would, at the period the watchers are told.
  main.Timer1->SetEnabled(false);
  main.Schedule->UpdateSeconds = kPeriodMs / 1000;
  main.Timer1->SetInterval(kPeriodMs);
  QObject::connect(&passes, &QTimer::timeout, [&] {
    main.UpdateButtonClick(main.Timer1);
    if (after()) loop.quit();
  });
  sinceTick.start();
  total.start();
  probe.start(kTickMs);
  passes.setTimerType(Qt::PreciseTimer);  // as the program's own timer
  passes.start(kPeriodMs);
  loop.exec();
  return longest;
}

bool Shows(const TMain& main, int queue, const QString& title) {
  const TTreeNode* node = main.TreeView1->TopNode(queue);
  for (int row = 0; node && row < node->childCount(); ++row)
    if (node->Child(row)->text(0).endsWith("(" + title + ")")) return true;
  return false;
}

int Count(const QStringList& logged, const char* operation) { return static_cast<int>(logged.count(operation)); }

void HungBesideHealthy() {
  CupsdServer healthy, hung;
  if (!Start(healthy, {"P1"}) || !Start(hung, {"Q1"})) return;
  testing_support::HangingProxy proxy(hung.Port());
  const QString hungTree = QStringLiteral("127.0.0.1:%1").arg(proxy.Port());
  InstallServers({"ipp://" + hungTree, healthy.Uri()});
  auto main = CreateProgramWindows({"spoolwarden", QueuePath(hungTree, "Q1"), QueuePath(healthy.Tree(), "P1")});
  int boxes = 0;
  ui::SetModalObserver([&](const ui::ModalWindow& window) {
    ++boxes;
    ui::PressBoxButton(window.widget, ui::Answer::Ok);
  });
  proxy.Hang();
  healthy.SubmitHeld("P1", "During the hang");
  QElapsedTimer shown;
  shown.start();
  qint64 healthyShownMs = -1;
  const qint64 longest = RunPasses(*main, 30000, [&] {
    if (healthyShownMs < 0 && Shows(*main, 1, "During the hang")) healthyShownMs = shown.elapsed();
    return false;
  });
  ui::SetModalObserver(nullptr);
  std::printf("(a) 30 s of passes, one queue on a hung server, one on a healthy one:\n"
              "    longest stall of the event loop: %lld ms\n"
              "    healthy queue's new job in the tree after: %lld ms\n"
              "    boxes for the hung queue: %d; queues left in the tree: %d\n",
              static_cast<long long>(longest), static_cast<long long>(healthyShownMs), boxes,
              main->TreeView1->topLevelItemCount());
  main.reset();
  network::InstallNetwork(nullptr);
}

void IdleAndChangedQueues() {
  constexpr int kQueues = 50;
  CupsdServer server;
  QStringList printers, queues;
  for (int i = 1; i <= kQueues; ++i) {
    printers << QStringLiteral("P%1").arg(i);
    queues << QueuePath(server.Tree(), printers.back());
  }
  if (!Start(server, printers)) return;
  const QString changing = server.SubmitHeld("P17", "Changing");
  InstallServers({server.Uri()});
  queues.prepend("spoolwarden");
  auto main = CreateProgramWindows(queues);
  testing_support::CatchUpWithServers();

  int windowWaits = 0;
  network::SetWaitIndicator([&](bool waiting) { windowWaits += waiting ? 1 : 0; });
  server.Run("lpstat", {"-c"});  // a mark in the server's log: the program asks for no classes
  int passes = 0;
  RunPasses(*main, 60000, [&] { return ++passes == 10; });
  server.Run("lpstat", {"-c"});
  server.Run("cancel", {"P17-" + changing});
  testing_support::CatchUpWithServers();
  main->UpdateQ();
  const bool gone = !Shows(*main, 16, "Changing");
  network::SetWaitIndicator(nullptr);
  server.Stop();  // writes out the access log
  const QStringList logged = server.LoggedOperations();
  const int first = static_cast<int>(logged.indexOf("CUPS-Get-Classes"));
  const int second = static_cast<int>(logged.lastIndexOf("CUPS-Get-Classes"));
  const QStringList idle = logged.mid(first + 1, second - first - 1);
  const QStringList changed = logged.mid(second + 1);
  std::printf("(b) 10 passes over %d idle queues on one server:\n"
              "    Get-Jobs %d, Get-Printer-Attributes %d, Get-Notifications %d, all requests %lld\n"
              "    requests the window's thread waited for: %d; in flight at once: one (the watcher's)\n",
              kQueues, Count(idle, "Get-Jobs"), Count(idle, "Get-Printer-Attributes"), Count(idle, "Get-Notifications"),
              static_cast<long long>(idle.size()), windowWaits);
  std::printf("(c) one job cancelled on one of them: Get-Jobs %d, Get-Printer-Attributes %d; the tree %s\n",
              Count(changed, "Get-Jobs"), Count(changed, "Get-Printer-Attributes"),
              gone ? "shows it gone" : "STILL SHOWS IT");
  main.reset();
  network::InstallNetwork(nullptr);
}

// Jobs created at moments spread over the period, while passes run; each job's time from just
// before `lp` to the first moment the tree shows it.
void CreationToNode() {
  constexpr int kJobs = 10;
  CupsdServer server;
  if (!Start(server, {"P1"})) return;
  InstallServers({server.Uri()});
  auto main = CreateProgramWindows({"spoolwarden", QueuePath(server.Tree(), "P1")});
  std::vector<QElapsedTimer> since(kJobs);
  std::vector<qint64> times(kJobs, -1);
  for (int i = 0; i < kJobs; ++i)
    QTimer::singleShot(i * (kPeriodMs + kPeriodMs / kJobs) + 50, [&, i] {
      since[i].start();
      server.SubmitHeld("P1", QStringLiteral("Job %1").arg(i));
    });
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    for (int i = 0; i < kJobs; ++i)
      if (times[i] < 0 && since[i].isValid() && Shows(*main, 0, QStringLiteral("Job %1").arg(i)))
        times[i] = since[i].elapsed();
  });
  check.start(kTickMs);
  RunPasses(*main, (kJobs + 3) * (kPeriodMs + kPeriodMs / kJobs),
            [&] { return std::count(times.begin(), times.end(), -1) == 0; });
  std::sort(times.begin(), times.end());
  std::printf("(d) a job's creation (lp) to its node, passes every %d ms, %d jobs:\n"
              "    shortest %lld ms, median %lld ms, longest %lld ms%s\n",
              kPeriodMs, kJobs, static_cast<long long>(times.front()), static_cast<long long>(times[kJobs / 2]),
              static_cast<long long>(times.back()), times.front() < 0 ? " (a job never showed)" : "");
  main.reset();
  network::InstallNetwork(nullptr);
}

// A probe of the event loop every few milliseconds while `work` runs; gives the longest time
// between two probes and how long the work took.
std::pair<qint64, qint64> StallDuring(const std::function<void()>& work) {
  QElapsedTimer sinceTick, taken;
  qint64 longest = 0;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  probe.start(kTickMs);
  sinceTick.start();
  taken.start();
  work();
  longest = std::max(longest, sinceTick.elapsed());
  return {longest, taken.elapsed()};
}

void CommandOnAHungServer() {
  CupsdServer server;
  if (!Start(server, {"Q1"})) return;
  server.SubmitHeld("Q1", "Stuck");
  testing_support::HangingProxy proxy(server.Port());
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(proxy.Port());
  InstallServers({"ipp://" + tree});
  auto main = CreateProgramWindows({"spoolwarden", QueuePath(tree, "Q1")});
  main->Timer1->SetEnabled(false);
  ui::SetModalObserver([](const ui::ModalWindow& window) { ui::PressBoxButton(window.widget, ui::Answer::Ok); });
  TTreeNode* job = main->TreeView1->TopNode(0) ? main->TreeView1->TopNode(0)->Child(0) : nullptr;
  if (!job) {
    std::printf("(e) the queue was not read\n");
    return;
  }
  main->TreeView1->setCurrentItem(job);
  proxy.Hang();
  QString outcome = QStringLiteral("no failure");
  const auto [longest, taken] = StallDuring([&] {
    try {
      main->DeleteJob();
    } catch (const std::exception& failure) {
      outcome = QString::fromUtf8(failure.what());  // what the general error report would show
    }
  });
  ui::SetModalObserver(nullptr);
  std::printf("(e) Delete on a job of a server that has just hung: the command took %lld ms (its bound): %s\n"
              "    longest stall of the event loop meanwhile: %lld ms\n",
              static_cast<long long>(taken), qPrintable(outcome), static_cast<long long>(longest));
  main.reset();
  network::InstallNetwork(nullptr);
}

// The Update button's pass over 20 queues of a server that refuses subscriptions: it waits for
// the watcher's look of its own, so its time is the look's.
void ServerWithoutSubscriptions() {
  constexpr int kQueues = 20, kJobsEach = 5, kPasses = 10;
  CupsdServer server;
  QStringList printers, queues{"spoolwarden"};
  for (int i = 1; i <= kQueues; ++i) {
    printers << QStringLiteral("P%1").arg(i);
    queues << QueuePath(server.Tree(), printers.back());
  }
  QString why;
  if (!StartWithStoppedPrinters(server, CupsdServer::Policy::NoSubscriptions, printers, &why)) {
    std::fprintf(stderr, "cupsd did not start: %s\n", qPrintable(why));
    return;
  }
  for (const QString& printer : printers)
    for (int job = 0; job < kJobsEach; ++job) server.SubmitHeld(printer, QStringLiteral("Job %1").arg(job));
  InstallServers({server.Uri()});
  auto main = CreateProgramWindows(queues);
  main->Timer1->SetEnabled(false);
  testing_support::CatchUpWithServers();
  server.Run("lpstat", {"-c"});  // a mark in the server's log: the program asks for no classes
  std::vector<qint64> times;
  for (int pass = 0; pass < kPasses; ++pass) {
    // What a look read is fresh for half a second: a pass sooner after it asks nothing.
    QEventLoop rest;
    QTimer::singleShot(600, &rest, &QEventLoop::quit);
    rest.exec();
    // The pass writes the time of the update under the tree when it is done.
    main->InfoLabel->clear();
    QElapsedTimer taken;
    taken.start();
    main->UpdateButtonClick(main->UpdateButton);
    while (main->InfoLabel->text().isEmpty() && taken.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    times.push_back(taken.elapsed());
  }
  server.Stop();  // writes out the access log
  const QStringList logged = server.LoggedOperations();
  const QStringList passes = logged.mid(logged.lastIndexOf("CUPS-Get-Classes") + 1);
  std::sort(times.begin(), times.end());
  std::printf("(f) %d passes of the Update button over %d queues of %d jobs, server refusing subscriptions:\n"
              "    requests per pass %.1f (Get-Jobs %d, Get-Printer-Attributes %d, CUPS-Get-Printers %d, all %lld)\n"
              "    a pass with its look: median %lld ms, longest %lld ms\n",
              kPasses, kQueues, kJobsEach, static_cast<double>(passes.size()) / kPasses, Count(passes, "Get-Jobs"),
              Count(passes, "Get-Printer-Attributes"), Count(passes, "CUPS-Get-Printers"),
              static_cast<long long>(passes.size()), static_cast<long long>(times[kPasses / 2]),
              static_cast<long long>(times.back()));
  main.reset();
  network::InstallNetwork(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication application(argc, argv);
  // The parts named by their letters ("live_reads_bench b f"), all of them without arguments.
  const QStringList chosen = application.arguments().mid(1);
  const std::pair<const char*, void (*)()> parts[] = {{"a", HungBesideHealthy},
                                                      {"b", IdleAndChangedQueues},
                                                      {"d", CreationToNode},
                                                      {"e", CommandOnAHungServer},
                                                      {"f", ServerWithoutSubscriptions}};
  for (const auto& [letter, part] : parts)
    if (chosen.isEmpty() || chosen.contains(QLatin1String(letter))) part();
  return 0;
}
