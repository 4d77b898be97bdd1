// A print server that stops while the main window's update pass is reading the queues of two
// private cupsd servers: the pass itself waits for neither server; once the stopped server's
// watcher has found it gone, the next pass takes its queues out of the tree, each with its box,
// and the other server's queues go on being read.

#include "platform/ipp/ipp_network.h"
#include "tests/servers/server_view.h"
#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/named_cases.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// The program's IPP network, with a look at each read of a queue's jobs as it begins.
class WatchedIppNetwork : public ipp::IppNetwork {
 public:
  using IppNetwork::IppNetwork;
  network::JobsRead Jobs(const QString& queue, network::Reading reading) override {
    if (onRead) onRead(queue);
    return IppNetwork::Jobs(queue, reading);
  }
  std::function<void(const QString&)> onRead;
};

// One queue in the tree: the server (0 or 1) and the printer.
struct Watched {
  int server;
  const char* printer;
};

struct StopCase {
  const char* name;
  int stopped;             // the server that stops
  int whileReading;        // during the read of this queue of the tree
  std::vector<int> leave;  // queues of the tree, by their place at the start
};

// The tree at the start: the servers' queues mixed, so that the pass goes from one server to the
// other and back.
const Watched kWatched[] = {{1, "Q1"}, {0, "P1"}, {1, "Q2"}};

class ServerStopsDuringAPass : public ::testing::TestWithParam<StopCase> {
 protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(servers[0], CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
    ASSERT_TRUE(StartWithStoppedPrinters(servers[1], CupsdServer::Policy::Open, {"Q1", "Q2"}, &why))
        << why.toStdString();
    QStringList arguments;
    for (const Watched& queue : kWatched) {
      ASSERT_FALSE(servers[queue.server].SubmitHeld(queue.printer, QStringLiteral("First")).isEmpty());
      arguments << QueuePath(servers[queue.server], queue.printer);
    }
    const auto list = ipp::ParseServerList(servers[0].Uri() + "," + servers[1].Uri(), &why);
    ASSERT_TRUE(list) << why.toStdString();
    auto made = std::make_unique<WatchedIppNetwork>(*list);
    net = made.get();
    network::InstallNetwork(std::move(made));
    main = StartProgram(arguments);
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 3);
  }
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  // What the servers that still run hold now; a stopped server's queues keep what they held.
  void ReadServers() {
    for (int at = 0; at < 3; ++at) {
      const CupsdServer& server = servers[kWatched[at].server];
      if (server.Running()) held[at] = ShownLines(server, kWatched[at].printer);
    }
  }
  // The tree expected when the queues at these places of the start have left.
  QStringList TreeWithout(const std::vector<int>& gone) const {
    QStringList lines;
    for (int at = 0; at < 3; ++at)
      if (std::find(gone.begin(), gone.end(), at) == gone.end()) lines << held[at];
    return lines;
  }
  void Pass() {
    QElapsedTimer clock;
    clock.start();
    main->UpdateQ();
    longestPassMs = std::max(longestPassMs, clock.elapsed());
  }
  // Checks that the boxes shown so far name the queues at these places, one box each, in any order.
  void ExpectBoxesFor(const std::vector<int>& gone) {
    ASSERT_EQ(answers.Seen().size(), gone.size());
    QStringList named, expected;
    for (const ui::ModalWindow& box : answers.Seen()) {
      EXPECT_EQ(box.kind, ui::ModalKind::OwnerlessBox);
      EXPECT_EQ(box.icon, ui::Icon::Error);
      named << box.caption;
      const auto queue = std::find_if(std::begin(kWatched), std::end(kWatched),
                                      [&](const Watched& w) { return box.caption == QLatin1String(w.printer); });
      ASSERT_NE(queue, std::end(kWatched)) << box.caption.toStdString();
      EXPECT_TRUE(
          box.text.startsWith("Could not read Queue because:\rThe print server " + servers[queue->server].Tree() + " "))
          << box.text.toStdString();
    }
    for (int at : gone) expected << QString::fromLatin1(kWatched[at].printer);
    named.sort();
    expected.sort();
    EXPECT_EQ(named, expected);
  }

  CupsdServer servers[2];
  WatchedIppNetwork* net = nullptr;
  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
  QStringList held[3];  // the lines of each queue of the start, as its server holds them
  qint64 longestPassMs = 0;
};

// Far longer than reading what the watchers keep takes, far shorter than a server's bounded wait.
constexpr qint64 kPassBoundMs = 12000;

TEST_P(ServerStopsDuringAPass, TakesItsQueuesOutWithTheirBoxesAndTheOtherServerGoesOn) {
  const StopCase& c = GetParam();
  const QString stopAt = QueuePath(servers[kWatched[c.whileReading].server], kWatched[c.whileReading].printer);
  ReadServers();
  net->onRead = [&](const QString& queue) {
    if (queue != stopAt) return;
    servers[c.stopped].Stop();
    net->onRead = nullptr;
  };
  answers.Clear();
  Pass();
  EXPECT_FALSE(servers[c.stopped].Running());
  // The pass waits for neither server. Queues read before the stop show what their server held
  // last; a later one may already be gone, if the watcher found the server gone meanwhile.
  for (const ui::ModalWindow& box : answers.Seen())
    EXPECT_EQ(box.caption, QLatin1String(kWatched[c.leave.back()].printer)) << "only a queue read after the stop";

  // New jobs on the server still running show in the next pass; the stopped one's queues go.
  const int running = 1 - c.stopped;
  for (const Watched& queue : kWatched)
    if (queue.server == running) servers[running].SubmitHeld(queue.printer, QStringLiteral("Second"));
  ReadServers();
  CatchUpWithServers();
  Pass();
  ExpectBoxesFor(c.leave);
  EXPECT_EQ(TreeTexts(*main), TreeWithout(c.leave));
  EXPECT_EQ(TreeTexts(*main).filter(QRegularExpression("\\(Second\\)$")).size(),
            3 - static_cast<qsizetype>(c.leave.size()));
  EXPECT_LT(longestPassMs, kPassBoundMs);
  RecordProperty("longest_pass_ms", static_cast<int>(longestPassMs));
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerStopsDuringAPass,
                         ::testing::Values(
                             // The first server stops while the second one's first queue is read: its one queue goes.
                             StopCase{"QueueBetweenTheOthers", 0, 0, {1}},
                             // The second server stops after its first queue was read: both its queues go.
                             StopCase{"QueuesAroundTheOther", 1, 1, {0, 2}}),
                         testing_support::RowName());

}  // namespace
