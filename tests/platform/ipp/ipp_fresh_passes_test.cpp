// What an update pass shows of private servers: the server as it was a moment before the pass, on
// every kind of server; nothing kept of a queue once it leaves the tree; and what a command puts
// back read at the time of the command.

#include "platform/ipp/ipp_network.h"
#include "tests/servers/hanging_proxy.h"
#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/tree_clicks.h"
#include "tests/servers/ippeveprinter_fixture.h"
#include "tests/support/named_cases.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// Longer than any pass's own wait for its round, and than a watcher's lead before a pass.
constexpr int kAfterChangeMs = 600;

// The program watching one queue on a server of some kind, with the timer under the test's hand.
class WatchedServer {
 public:
  virtual ~WatchedServer() = default;
  virtual bool Start(QString* why) = 0;
  virtual QString Uri() const = 0;
  virtual QString Queue() const = 0;
  // Adds a job to the queue behind the program's back; gives its title as the tree shows it.
  virtual QString AddJob(const QString& title) = 0;
  virtual void RemoveJob() = 0;
};

class Cupsd : public WatchedServer {
 public:
  explicit Cupsd(CupsdServer::Policy policy) : policy_(policy) {}
  bool Start(QString* why) override { return StartWithStoppedPrinters(server_, policy_, {"P1"}, why); }
  QString Uri() const override { return server_.Uri(); }
  QString Queue() const override { return QueuePath(server_, "P1"); }
  QString AddJob(const QString& title) override {
    id_ = server_.SubmitHeld("P1", title);
    return title;
  }
  void RemoveJob() override { server_.Run("cancel", {"P1-" + id_}); }

 private:
  CupsdServer::Policy policy_;
  CupsdServer server_;
  QString id_;
};

class Printer : public WatchedServer {
 public:
  bool Start(QString* why) override { return printer_.Start(why); }
  QString Uri() const override { return printer_.Uri(); }
  QString Queue() const override { return printer_.QueuePath(); }
  QString AddJob(const QString& title) override {
    id_ = printer_.Submit(title);
    return title;
  }
  void RemoveJob() override { printer_.Cancel(id_); }

 private:
  EvePrinter printer_;
  QString id_;
};

enum class Kind { Subscribed, RefusesSubscriptions, SubscriptionsNeedPassword, Printer };
enum class By { Tick, UpdateButton };

struct FreshCase {
  const char* name;
  Kind kind;
  By by;
};

std::unique_ptr<WatchedServer> Make(Kind kind) {
  switch (kind) {
    case Kind::Subscribed: return std::make_unique<Cupsd>(CupsdServer::Policy::Open);
    case Kind::RefusesSubscriptions: return std::make_unique<Cupsd>(CupsdServer::Policy::NoSubscriptions);
    case Kind::SubscriptionsNeedPassword:
      return std::make_unique<Cupsd>(CupsdServer::Policy::SubscriptionsNeedPassword);
    case Kind::Printer: return std::make_unique<Printer>();
  }
  return nullptr;
}

bool Shows(const TMain& main, const QString& title) {
  const TTreeNode* node = main.TreeView1->TopNode(0);
  for (int row = 0; node && row < node->childCount(); ++row)
    if (node->Child(row)->text(0).endsWith("(" + title + ")")) return true;
  return false;
}

class FreshPasses : public ::testing::TestWithParam<FreshCase> {
 protected:
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  void Watch(WatchedServer& server) {
    QString why;
    const auto list = ipp::ParseServerList(server.Uri(), &why);
    ASSERT_TRUE(list) << why.toStdString();
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*list));
    main = StartProgram({server.Queue()});
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
    // The passes come from the test alone; the period the timer would have stays in force.
    main->Timer1->SetEnabled(false);
  }
  // One pass as the timer starts it, or as the Update button does.
  void Pass(By by) {
    main->UpdateButtonClick(by == By::Tick ? static_cast<QObject*>(main->Timer1) : main->UpdateButton);
  }
  // After a pass that began a period, the next one, a period later.
  void NextPass(By by) {
    if (by == By::Tick) Pump(static_cast<int>(main->Timer1->Interval()));
    else Pump(kAfterChangeMs);
    Pass(by);
  }

  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
};

TEST_P(FreshPasses, APassShowsEveryChangeMadeBeforeIt) {
  const FreshCase& c = GetParam();
  const std::unique_ptr<WatchedServer> server = Make(c.kind);
  QString why;
  ASSERT_TRUE(server->Start(&why)) << why.toStdString();
  Watch(*server);
  if (c.by == By::UpdateButton) main->Timer1->SetInterval(0);  // automatic updating off
  Pass(c.by);

  const QString title = server->AddJob(QStringLiteral("Fresh"));
  NextPass(c.by);
  EXPECT_TRUE(Shows(*main, title)) << "a new job shows at the first pass after it";
  server->RemoveJob();
  NextPass(c.by);
  EXPECT_FALSE(Shows(*main, title)) << "a job the server dropped goes at the first pass after";
  EXPECT_TRUE(answers.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FreshPasses,
    ::testing::Values(FreshCase{"SubscribedByTick", Kind::Subscribed, By::Tick},
                      FreshCase{"SubscribedByUpdate", Kind::Subscribed, By::UpdateButton},
                      FreshCase{"RefusingSubscriptionsByTick", Kind::RefusesSubscriptions, By::Tick},
                      FreshCase{"RefusingSubscriptionsByUpdate", Kind::RefusesSubscriptions, By::UpdateButton},
                      FreshCase{"SubscriptionsForAPasswordByTick", Kind::SubscriptionsNeedPassword, By::Tick},
                      FreshCase{"SubscriptionsForAPasswordByUpdate", Kind::SubscriptionsNeedPassword, By::UpdateButton},
                      FreshCase{"PrinterByTick", Kind::Printer, By::Tick},
                      FreshCase{"PrinterByUpdate", Kind::Printer, By::UpdateButton}),
    testing_support::RowName());

// What reading costs the server, from its own log: the requests after a mark the test makes.
QStringList LoggedAfterMark(CupsdServer& server) {
  server.Stop();  // writes out the access log
  const QStringList logged = server.LoggedOperations();
  return logged.mid(logged.lastIndexOf("CUPS-Get-Classes"));
}

// A request that nothing else makes: the program knows no classes.
void Mark(const CupsdServer& server) { server.Run("lpstat", {"-c"}); }

class RemovedQueues : public IppWindowFixture {};

TEST_F(RemovedQueues, AQueueAddedAgainIsReadAfresh) {
  main->UpdateButtonClick(main->Timer1);
  ChooseFromMenu(*main, answers, Queue(1), main->DeleteThisQueueMenu);
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  // Deleted and made again on the server while the program does not show it.
  server.Run("lpadmin", {"-x", "P2"});
  Pump(kAfterChangeMs);
  main->UpdateButtonClick(main->Timer1);
  ASSERT_TRUE(server.AddPrinter("P2"));
  EXPECT_NE(main->AddQueue(QueuePath(server, "P2")), nullptr);
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 2);
  EXPECT_EQ(AfterMenu().size(), 0U) << "no box: nothing of the queue's earlier life was kept";
}

TEST_F(RemovedQueues, CostNoRequestsAndAServerWithoutQueuesGetsNone) {
  main->UpdateButtonClick(main->Timer1);
  ChooseFromMenu(*main, answers, Queue(1), main->DeleteThisQueueMenu);
  main->UpdateButtonClick(main->Timer1);
  Pump(kAfterChangeMs);
  // Changes to the removed queue are none of the program's business.
  server.SubmitHeld("P2", QStringLiteral("Unseen"));
  Mark(server);
  for (int pass = 0; pass < 3; ++pass) {
    main->UpdateButtonClick(main->Timer1);
    Pump(kAfterChangeMs);
  }
  ChooseFromMenu(*main, answers, Queue(0), main->DeleteThisQueueMenu);
  Pump(kAfterChangeMs);
  const QStringList withoutQueues = server.LoggedOperations();
  for (int pass = 0; pass < 3; ++pass) {
    main->UpdateButtonClick(main->Timer1);
    Pump(kAfterChangeMs);
  }
  const QStringList after = LoggedAfterMark(server);
  EXPECT_EQ(after.count("Get-Jobs"), 0) << "nothing changed on P1, and P2 is not watched: "
                                        << after.join(' ').toStdString();
  EXPECT_EQ(after.count("Get-Printer-Attributes"), 0) << after.join(' ').toStdString();
  EXPECT_EQ(server.LoggedOperations().mid(withoutQueues.size()).filter(QRegularExpression("^(?!Cancel-Subscription)")),
            QStringList())
      << "a server whose queues all left gets nothing but the end of the subscription";
}

// Delete all Jobs puts back whether the queue is paused as the queue is when the command runs,
// not as the menu's check mark read it: someone may have paused or resumed it meanwhile.
struct PauseCase {
  const char* name;
  bool pausedWhenMenuOpens;
};

class DeleteAllJobsPause : public IppWindowFixture, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(DeleteAllJobsPause, KeepsAChangeMadeWhileTheMenuWasOpen) {
  const PauseCase& c = GetParam();
  // The fixture's printers are stopped: paused.
  if (!c.pausedWhenMenuOpens) server.Run("cupsenable", {"P1"});
  Pump(kAfterChangeMs);
  main->UpdateButtonClick(main->UpdateButton);
  ChooseFromMenu(*main, answers, Queue(0), main->DeleteAllJobsMenu, [&] {
    EXPECT_EQ(main->QueueMenu_HoldQueue_Menu->isChecked(), c.pausedWhenMenuOpens);
    server.Run(c.pausedWhenMenuOpens ? "cupsenable" : "cupsdisable", {"P1"});
  });
  EXPECT_EQ(PrinterEnabled(server, "P1"), c.pausedWhenMenuOpens) << "as someone else left it";
  EXPECT_TRUE(ActiveJobs(server, "P1").empty());
}

INSTANTIATE_TEST_SUITE_P(Queues, DeleteAllJobsPause,
                         ::testing::Values(PauseCase{"ResumedMeanwhile", true}, PauseCase{"PausedMeanwhile", false}),
                         testing_support::RowName());

// While a command waits for a server that has hung, the window goes on: its event loop runs, and
// what the user does meanwhile waits for the command to end.
TEST(CommandWaits, KeepTheWindowsLoopRunning) {
  CupsdServer server;
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  server.SubmitHeld("P1", QStringLiteral("Stuck"));
  HangingProxy proxy(server.Port());
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(proxy.Port());
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{*ipp::ParseServerList("ipp://" + tree, &why)->begin()}));
  ModalAnswerer answers;
  std::unique_ptr<TMain> main = StartProgram({"NDS:\\\\" + tree + "\\P1"});
  ShowMainWindow(*main);
  ASSERT_EQ(main->TreeView1->TopNode(0)->childCount(), 1);
  main->Timer1->SetEnabled(false);

  int ticks = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
  beat.start(20);
  proxy.Hang();
  QElapsedTimer taken;
  ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0)->Child(0), main->JobMenuDelete, [&] { taken.start(); });
  const qint64 ms = taken.elapsed();
  ASSERT_GT(ms, 1000) << "the command waited for the hung server";
  EXPECT_GT(ticks, ms / 20 / 4) << "the window's loop ran while the command waited";
  ASSERT_FALSE(answers.Seen().empty());
  EXPECT_TRUE(answers.Seen().back().text.contains("stopped answering")) << answers.Seen().back().text.toStdString();
  main.reset();
  network::InstallNetwork(nullptr);
}

}  // namespace
