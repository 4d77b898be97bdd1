#include "tests/platform/ipp/hostile_watch.h"

#include "platform/ipp/ipp_network.h"
#include "tests/platform/ipp/memory_growth.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/modal_answerer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// How long the window watches the server, with a change of its jobs every second.
constexpr int kWatchMs = 8000;
constexpr int kChangeMs = 1000;
// The most requests the program may send the server within any one second: a watcher that asks
// again without a pause sends hundreds.
constexpr std::size_t kRequestsPerSecond = 10;
constexpr qint64 kLongestStallMs = 50 * kSlowdown;
constexpr qint64 kCloseMs = 1000 * kSlowdown;
// Start-up reads the queue once: at most the bound of reaching the server and of its answer
// (3 and 4 seconds), with room for a slow machine.
constexpr qint64 kStartMs = 9000 * kSlowdown;
// A server back from an outage has the end of its subscription within the longest rest after
// failures (30 s), and the time to see it.
constexpr int kUpAgainEndsMs = 40000 * kSlowdown;
constexpr qint64 kGrowthMiB = 40 * kScale + kFreedMiB + kStacksMiB;

// How long this thread has waited, ready to run, for a processor (ns): on a loaded machine the
// window's thread waits so for others, which is no stall of the program's.
qint64 WaitedForAProcessorNs() {
  QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stat.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// The longest time the event loop went without running a timer due every 5 ms, less the time the
// thread waited for a processor meanwhile.
class LongestGap {
 public:
  LongestGap() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 waited = WaitedForAProcessorNs();
      longest_ = std::max(longest_, since_.nsecsElapsed() - (waited - waited_));
      since_.restart();
      waited_ = waited;
    });
    waited_ = WaitedForAProcessorNs();
    since_.start();
    timer_.start();
  }
  qint64 Ms() const { return longest_ / 1000000; }

 private:
  QTimer timer_;
  QElapsedTimer since_;
  qint64 waited_ = 0;
  qint64 longest_ = 0;  // ns
};

// The processor time the whole program has taken so far (ms), its threads together: a server
// that it reads without a bound costs a processor's share until the deadline.
qint64 ProcessorMs() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  return (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000 + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
}

// The ids of the jobs the tree shows, in its order.
std::multiset<int> TreeJobIds(const TMain& main) {
  std::multiset<int> ids;
  for (int q = 0; q < main.TreeView1->topLevelItemCount(); ++q) {
    const TTreeNode* queue = main.TreeView1->TopNode(q);
    for (int j = 0; j < queue->childCount(); ++j)
      ids.insert(TMain::JobData(static_cast<const TTreeNode*>(queue->child(j)))->JobID.toInt());
  }
  return ids;
}

// The most requests that came within any one second from `from` on.
std::size_t BusiestSecond(std::vector<Clock::time_point> times, Clock::time_point from) {
  times.erase(times.begin(), std::lower_bound(times.begin(), times.end(), from));
  std::size_t busiest = 0;
  for (auto first = times.begin(), last = times.begin(); last != times.end(); ++last) {
    while (*last - *first >= std::chrono::seconds(1)) ++first;
    busiest = std::max(busiest, static_cast<std::size_t>(last - first + 1));
  }
  return busiest;
}

// The reason a box gives after its fixed sentence, which must say something.
void ExpectAClearReason(const QString& box) {
  const QString reason = box.section(QLatin1Char('\r'), 1);
  EXPECT_FALSE(reason.trimmed().isEmpty()) << box.toStdString();
  for (const char* nothing : {"Success", "Unknown error", ": .", "()"})
    EXPECT_FALSE(reason.contains(QLatin1String(nothing))) << box.toStdString();
}

}  // namespace

FakeIppServer::Behaviour Subscribing(FakeIppServer::Events events, FakeIppServer::Wire wire) {
  FakeIppServer::Behaviour behaviour;
  behaviour.wire = wire;
  behaviour.subscriptions = true;
  behaviour.events = events;
  return behaviour;
}

void HostileServers::TearDown() { network::InstallNetwork(nullptr); }

void WatchHostileServer(const HostileCase& c) {
  FakeIppServer server(c.behaviour, c.from);
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(server.Port());
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, tree}}, ipp::Deadlines{},
      c.pacing));
  ModalAnswerer answers;
  const MemoryGrowth memory;
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<TMain> main = StartProgram({"NDS:\\\\" + tree + "\\P1"});
  EXPECT_LT(clock.elapsed(), kStartMs) << "start-up";
  ::testing::Test::RecordProperty("startMs", static_cast<int>(clock.elapsed()));
  std::multiset<int> jobs{1, 2, 3};
  if (c.from == FakeIppServer::From::Told) {
    ASSERT_EQ(TreeJobIds(*main), jobs) << "the sound server's jobs";
    // Watched: the program follows the server's events before the server begins to misbehave.
    if (c.behaviour.subscriptions) PumpUntil([&] { return server.LiveSubscriptions() == 1; }, 2000);
    server.Misbehave();
  }
  QTimer upAgain;
  upAgain.setSingleShot(true);
  QObject::connect(&upAgain, &QTimer::timeout, [&] { server.Behave(); });
  if (c.upAgainAfterMs) upAgain.start(c.upAgainAfterMs);

  const Clock::time_point watched = Clock::now();
  const qint64 processorAtWatch = ProcessorMs();
  std::unique_ptr<LongestGap> gap = std::make_unique<LongestGap>();
  // Each second a job comes; every other second the oldest goes.
  int changes = 0;
  QTimer changing;
  QObject::connect(&changing, &QTimer::timeout, [&] {
    jobs.insert(server.AddJob());
    if (++changes % 2 == 0) {
      server.RemoveJob(*jobs.begin());
      jobs.erase(jobs.begin());
    }
  });
  if (c.jobsChange) changing.start(kChangeMs);
  Pump(kWatchMs);
  changing.stop();
  ::testing::Test::RecordProperty("processorMs", static_cast<int>(ProcessorMs() - processorAtWatch));

  const auto boxes = [&] {
    std::vector<QString> texts;
    for (const ui::ModalWindow& window : answers.Seen())
      if (window.kind == ui::ModalKind::OwnerlessBox) texts.push_back(window.text);
    return texts;
  };
  if (c.box) {
    PumpUntil([&] { return !boxes().empty(); }, c.catchUpSeconds * 1000);
    ASSERT_EQ(boxes().size(), 1u);
    const QRegularExpression said(
        "^" + QRegularExpression::escape("Could not read Queue because:\rThe print server " + tree + " ") + c.box);
    EXPECT_TRUE(said.match(boxes()[0]).hasMatch()) << boxes()[0].toStdString();
    EXPECT_TRUE(TreeTexts(*main).isEmpty()) << "the queue that failed has left the tree";
  } else {
    PumpUntil([&] { return TreeJobIds(*main) == jobs; }, c.catchUpSeconds * 1000);
    EXPECT_EQ(TreeJobIds(*main), jobs) << "the tree shows the server's jobs";
    EXPECT_TRUE(boxes().empty()) << boxes().front().toStdString();
  }
  for (const QString& box : boxes()) ExpectAClearReason(box);

  const std::size_t busiest = BusiestSecond(server.RequestTimes(), watched);
  EXPECT_LE(busiest, kRequestsPerSecond) << "requests within one second";
  EXPECT_LT(gap->Ms(), kLongestStallMs) << "the longest stall of the event loop";
  EXPECT_LT(memory.MiB(), kGrowthMiB);
  ::testing::Test::RecordProperty("busiestSecond", static_cast<int>(busiest));
  ::testing::Test::RecordProperty("stallMs", static_cast<int>(gap->Ms()));
  ::testing::Test::RecordProperty("MiB", static_cast<int>(memory.MiB()));
  gap.reset();

  if (c.upAgainAfterMs) {
    PumpUntil([&] { return server.LiveSubscriptions() == 0; }, kUpAgainEndsMs);
    EXPECT_EQ(server.LiveSubscriptions(), 0) << "the subscription is ended once the server answers again";
    EXPECT_LE(BusiestSecond(server.RequestTimes(), watched), kRequestsPerSecond) << "requests within one second";
  }

  QElapsedTimer closing;
  closing.start();
  main.reset();
  network::InstallNetwork(nullptr);
  EXPECT_LT(closing.elapsed(), kCloseMs) << "Close";
  ::testing::Test::RecordProperty("closeMs", static_cast<int>(closing.elapsed()));
  EXPECT_EQ(server.LiveSubscriptions(), c.takesNothingAtClose ? 1 : 0) << "subscriptions left behind";
  if (c.keepsItsSubscription) {
    EXPECT_EQ(server.SubscriptionsMade(), 1) << "subscriptions made";
  }
}

}  // namespace testing_support
