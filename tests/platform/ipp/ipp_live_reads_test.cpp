// The main window following private cupsd servers as they change behind its back: through the
// servers' events, through polling where a server refuses subscriptions, past a server that
// hangs and one that restarts. The tests run update passes as the timer would and wait for what
// the tree shows, never for a server.

#include "platform/ipp/ipp_network.h"
#include "tests/servers/hanging_proxy.h"
#include "tests/platform/ipp/window_fixture.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;

// Long enough for any watcher to see a change many times over, short of a hung server's bound
// being mistaken for it.
constexpr int kShowsWithinMs = 3000;
// Longer than a hung server's bound, with room for a slow machine.
constexpr int kBoxWithinMs = 15000;

class LiveReads : public ::testing::Test {
 protected:
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  // The program watching the given queues, on the given servers (by their addresses).
  void StartWatching(const QStringList& servers, const QStringList& queues) {
    QString why;
    const auto list = ipp::ParseServerList(servers.join(','), &why);
    ASSERT_TRUE(list) << why.toStdString();
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*list));
    main = StartProgram(queues);
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), queues.size());
  }
  // Runs update passes, as the timer would, until `shown` holds; gives whether it came to hold.
  bool PassUntil(const std::function<bool()>& shown, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      QElapsedTimer pass;
      pass.start();
      main->UpdateButtonClick(main->Timer1);
      longestPassMs = std::max(longestPassMs, pass.elapsed());
      if (shown()) return true;
      Pump(50);
    }
    return shown();
  }
  bool Shows(int queue, const QString& title) const {
    const TTreeNode* node = main->TreeView1->TopNode(queue);
    for (int row = 0; node && row < node->childCount(); ++row)
      if (node->Child(row)->text(0).endsWith("(" + title + ")")) return true;
    return false;
  }
  int ImageOf(int queue, const QString& title) const {
    const TTreeNode* node = main->TreeView1->TopNode(queue);
    for (int row = 0; node && row < node->childCount(); ++row)
      if (node->Child(row)->text(0).endsWith("(" + title + ")")) return node->Child(row)->ImageIndex();
    return -1;
  }

  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
  qint64 longestPassMs = 0;
};

TEST_F(LiveReads, AHungServerHoldsUpNoPassAndItsQueueLeavesAfterTheBound) {
  CupsdServer healthy, hung;
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(healthy, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  ASSERT_TRUE(StartWithStoppedPrinters(hung, CupsdServer::Policy::Open, {"Q1"}, &why)) << why.toStdString();
  HangingProxy proxy(hung.Port());
  const QString hungTree = QStringLiteral("127.0.0.1:%1").arg(proxy.Port());
  // The hung server's queue comes first: a pass that waited for it would show its box before
  // the healthy queue's news.
  StartWatching({"ipp://" + hungTree, healthy.Uri()}, {"NDS:\\\\" + hungTree + "\\Q1", QueuePath(healthy, "P1")});
  proxy.Hang();
  ASSERT_FALSE(healthy.SubmitHeld("P1", QStringLiteral("Behind")).isEmpty());

  ASSERT_TRUE(PassUntil([&] { return Shows(1, "Behind"); }, kShowsWithinMs));
  EXPECT_TRUE(answers.Seen().empty()) << "the healthy queue's job showed before any wait for the hung server";
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 2);

  ASSERT_TRUE(PassUntil([&] { return !answers.Seen().empty(); }, kBoxWithinMs));
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(answers.Seen()[0].caption, "Q1");
  EXPECT_TRUE(answers.Seen()[0].text.contains("The print server " + hungTree + " stopped answering"))
      << answers.Seen()[0].text.toStdString();
  EXPECT_EQ(TreeTexts(*main), ShownLines(healthy, "P1")) << "the hung server's queue left, the other stays";
  RecordProperty("longest_pass_ms", static_cast<int>(longestPassMs));
}

TEST_F(LiveReads, QueuesOfARestartedServerGoOn) {
  CupsdServer server;
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  StartWatching({server.Uri()}, {QueuePath(server, "P1")});
  server.Stop();
  ASSERT_TRUE(server.Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
  ASSERT_FALSE(server.SubmitHeld("P1", QStringLiteral("After")).isEmpty());
  CatchUpWithServers();  // the watcher has found the server again
  EXPECT_TRUE(PassUntil([&] { return Shows(0, "After"); }, kShowsWithinMs));
  EXPECT_TRUE(answers.Seen().empty());
  EXPECT_EQ(TreeTexts(*main), ShownLines(server, "P1"));
}

// One job, changed step by step behind the program's back; each step reaches the tree.
struct Step {
  const char* name;
  std::function<void(CupsdServer&, QString& id)> change;
  int image;  // the job's picture in the tree then; -1 when the job is gone
};

class LiveJobChanges : public LiveReads {
 protected:
  CupsdServer server;
};

TEST_F(LiveJobChanges, EachChangeOnTheServerReachesTheTree) {
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  StartWatching({server.Uri()}, {QueuePath(server, "P1")});
  QString id;
  const Step steps[] = {
      {"created held", [](CupsdServer& s, QString& job) { job = s.SubmitHeld("P1", QStringLiteral("Late")); }, 3},
      {"released",
       [](CupsdServer& s, QString& job) {
         s.Run("lp", {"-i", job, "-H", "resume"});
       },
       2},
      {"held again",
       [](CupsdServer& s, QString& job) {
         s.Run("lp", {"-i", job, "-H", "hold"});
       },
       3},
      {"cancelled", [](CupsdServer& s, QString& job) { s.Run("cancel", {"P1-" + job}); }, -1},
  };
  for (const Step& step : steps) {
    step.change(server, id);
    EXPECT_TRUE(PassUntil([&] { return ImageOf(0, "Late") == step.image; }, kShowsWithinMs)) << step.name;
  }
  EXPECT_TRUE(answers.Seen().empty());
}

// What reading costs the server, from its own log: the requests after a mark the test makes.
QStringList LoggedAfterMark(CupsdServer& server) {
  server.Stop();  // writes out the access log
  const QStringList logged = server.LoggedOperations();
  return logged.mid(logged.lastIndexOf("CUPS-Get-Classes"));
}

// A request that nothing else makes: the program knows no classes.
void Mark(const CupsdServer& server) { server.Run("lpstat", {"-c"}); }

TEST_F(LiveJobChanges, IdleQueuesCostNoReadsAndAChangedOneCostsOneGetJobs) {
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1", "P2", "P3"}, &why))
      << why.toStdString();
  const QString job = server.SubmitHeld("P1", QStringLiteral("Idle"));
  StartWatching({server.Uri()}, {QueuePath(server, "P1"), QueuePath(server, "P2"), QueuePath(server, "P3")});
  CatchUpWithServers();
  Mark(server);
  for (int pass = 0; pass < 10; ++pass) {
    main->UpdateQ();
    CatchUpWithServers();
  }
  server.Run("cancel", {"P1-" + job});
  CatchUpWithServers();
  main->UpdateQ();
  EXPECT_FALSE(Shows(0, "Idle"));
  const QStringList after = LoggedAfterMark(server);
  EXPECT_EQ(after.count("Get-Jobs"), 1) << after.join(' ').toStdString();
  EXPECT_EQ(after.count("Get-Printer-Attributes"), 0) << after.join(' ').toStdString();
  EXPECT_GE(after.count("Get-Notifications"), 10);
}

TEST_F(LiveJobChanges, AServerWithoutSubscriptionsIsReadOnceForEachPass) {
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::NoSubscriptions, {"P1"}, &why))
      << why.toStdString();
  StartWatching({server.Uri()}, {QueuePath(server, "P1")});
  ASSERT_FALSE(server.SubmitHeld("P1", QStringLiteral("Polled")).isEmpty());
  EXPECT_TRUE(PassUntil([&] { return Shows(0, "Polled"); }, kShowsWithinMs)) << "shown by a later pass";
  main->Timer1->SetInterval(0);  // only the passes below
  Pump(600);
  Mark(server);
  constexpr int kPasses = 5;
  for (int pass = 0; pass < kPasses; ++pass) {
    main->UpdateButtonClick(main->UpdateButton);
    Pump(600);
  }
  const QStringList after = LoggedAfterMark(server);
  EXPECT_EQ(after.count("Get-Notifications"), 0);
  EXPECT_EQ(after.count("Get-Jobs"), kPasses) << after.join(' ').toStdString();
  EXPECT_EQ(after.count("Get-Printer-Attributes"), kPasses)
      << "the printer too, for its pause" << after.join(' ').toStdString();
  EXPECT_TRUE(answers.Seen().empty());
}

}  // namespace
