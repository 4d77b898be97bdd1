// From a printer's change on the server to its desktop notice: a printer of a private cupsd
// whose backend reports "out of paper" and clears it again, round after round, while the program
// watches it with update passes every period, as its own timer makes them.
//
// With --desktop SECONDS it tells the session bus it is given (a real notification daemon) instead
// of a stand-in, shows its window, and stays that long after the notice: the README's picture.

#include "monitor/main_unit.h"
#include "platform/ipp/ipp_network.h"
#include "platform/ui/error_report.h"
#include "shell/program_windows.h"
#include "tests/servers/cupsd_fixture.h"
#include "tests/servers/notification_standin.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

using testing_support::CupsdServer;
using testing_support::NotificationStandIn;

constexpr int kPeriodMs = 2000;  // the program's own update period
constexpr int kRounds = 6;
// The program gives at most three new notices a minute: a round begins this long after the last.
constexpr int kRoundMs = 21000;
constexpr int kGiveUpMs = 20000;

// Runs the event loop, passes and all, until `noticed` holds; gives the time it took, -1 when it
// did not hold in time.
qint64 UntilNoticed(const std::function<bool()>& noticed, int giveUpMs = kGiveUpMs) {
  QElapsedTimer took;
  took.start();
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (noticed() || took.elapsed() > giveUpMs) loop.quit();
  });
  look.start(1);
  loop.exec();
  return noticed() ? took.elapsed() : -1;
}

std::size_t Count(const NotificationStandIn& service, const QString& summary) {
  const auto notices = service.Notices();
  return static_cast<std::size_t>(
      std::count_if(notices.begin(), notices.end(), [&](const auto& call) { return call.summary == summary; }));
}

void Report(const char* what, std::vector<qint64> times) {
  std::sort(times.begin(), times.end());
  std::printf("    %s: median %lld ms, longest %lld ms (of %zu)\n", what,
              static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.back()), times.size());
}

// A private cupsd with the printer P1 going through `steps`, and the program watching it.
std::unique_ptr<TMain> Watch(CupsdServer& server, const QStringList& steps) {
  QString why;
  if (!server.Start(CupsdServer::Policy::Open, &why) || !server.AddTestPrinter("P1", steps)) {
    std::fprintf(stderr, "cupsd did not start: %s\n", qPrintable(why));
    return nullptr;
  }
  const auto servers = ipp::ParseServerList(server.Uri(), &why);
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*servers));
  return CreateProgramWindows({"spoolwarden", "NDS:\\\\" + server.Tree() + "\\P1"});
}

int Measure() {
  testing_support::PrivateSessionBus bus;
  QString why;
  if (!bus.Start(&why)) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
  }
  NotificationStandIn service(bus.Address());
  service.Serve();
  CupsdServer server;
  QStringList steps;
  for (int round = 0; round < kRounds; ++round)
    steps << "wait"
          << "STATE: +media-empty-error"
          << "wait"
          << "STATE: -media-empty-error";
  auto main = Watch(server, steps);
  if (!main) return 1;
  QTimer passes;
  QObject::connect(&passes, &QTimer::timeout, [&] { main->UpdateQ(); });
  passes.start(kPeriodMs);
  server.Submit("P1", "Report");

  std::vector<qint64> appeared, cleared;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer began;
    began.start();
    const std::size_t before = Count(service, "P1: out of paper");
    server.Proceed("P1");
    appeared.push_back(UntilNoticed([&] { return Count(service, "P1: out of paper") > before; }));
    const std::size_t clearedBefore = Count(service, "P1: out of paper cleared");
    server.Proceed("P1");
    cleared.push_back(UntilNoticed([&] { return Count(service, "P1: out of paper cleared") > clearedBefore; }));
    std::fprintf(stderr, "round %d: %lld ms, %lld ms\n", round + 1, static_cast<long long>(appeared.back()),
                 static_cast<long long>(cleared.back()));
    UntilNoticed([&] { return began.elapsed() > kRoundMs; }, kRoundMs);
  }
  std::printf("A printer's change on the server to its notice, update period %d ms, %d rounds:\n", kPeriodMs, kRounds);
  Report("out of paper noticed", appeared);
  Report("cleared noticed", cleared);
  main.reset();
  network::InstallNetwork(nullptr);
  return 0;
}

int Desktop(int seconds) {
  CupsdServer server;
  auto main = Watch(server, {"STATE: +media-empty-error", "wait"});
  if (!main) return 1;
  main->show();
  QTimer passes;
  QObject::connect(&passes, &QTimer::timeout, [&] { main->UpdateQ(); });
  passes.start(kPeriodMs);
  server.Submit("P1", "Report");
  UntilNoticed([] { return false; }, seconds * 1000);
  server.Proceed("P1");
  main.reset();
  network::InstallNetwork(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool desktop = argc == 3 && qstrcmp(argv[1], "--desktop") == 0;
  if (!desktop && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication application(argc, argv);
  return desktop ? Desktop(QByteArray(argv[2]).toInt()) : Measure();
}
