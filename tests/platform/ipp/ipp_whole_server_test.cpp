// A CUPS server that refuses subscriptions, in each way servers refuse them, watched with many of
// its queues in the tree: every pass reads them all in two requests, its printers' listing and
// the jobs of its root, and shows each change of any of them, classes included.

#include "platform/ipp/ipp_network.h"
#include "platform/network/password_prompt.h"
#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/window_clicks.h"

#include <cups/cups.h>

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

constexpr int kPrinters = 19;  // and one class: 20 queues
// Between two passes of the Update button: what a look read is fresh for half a second.
constexpr int kBetweenPassesMs = 600;

struct WholeCase {
  const char* name;
  CupsdServer::Policy policy;
  bool overLocalSocket;  // else over loopback
};

class WholeServerReads : public ::testing::TestWithParam<WholeCase> {
 protected:
  void SetUp() override {
    const WholeCase& c = GetParam();
    QStringList printers;
    for (int i = 1; i <= kPrinters; ++i) printers << QStringLiteral("P%1").arg(i);
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(server, c.policy, printers, &why)) << why.toStdString();
    // A class of one stopped printer holds its jobs as the printer does.
    server.Run("lpadmin", {"-p", "P1", "-c", "Floor"});
    server.Run("cupsenable", {"Floor"});
    server.Run("cupsaccept", {"Floor"});
    printers << QStringLiteral("Floor");
    before = server.SubmitHeld("P5", QStringLiteral("Before"));
    ASSERT_FALSE(server.SubmitHeld("Floor", QStringLiteral("Grouped")).isEmpty());

    std::vector<ipp::ServerAddress> servers{{QStringLiteral("127.0.0.1"), server.Port(), false, server.Tree()}};
    QString tree = server.Tree();
    if (c.overLocalSocket) {
      servers = {{server.Socket(), 0, false, QStringLiteral("localhost")}};
      tree = QStringLiteral("localhost");
    }
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(servers));
    QStringList queues;
    for (const QString& printer : printers) queues << "NDS:\\\\" + tree + "\\" + printer;
    main = StartProgram(queues);
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), queues.size());
    main->Timer1->SetEnabled(false);
    ShowMainWindow(*main);
  }
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  // The user's Update: a pass that asks the watcher for a look of its own.
  void Pass() {
    ClickAsUser(main->UpdateButton);
    Pump(kBetweenPassesMs);
  }
  bool Shows(const QString& printer, const QString& title) const {
    for (int queue = 0; queue < main->TreeView1->topLevelItemCount(); ++queue) {
      const TTreeNode* node = main->TreeView1->TopNode(queue);
      if (node->text(0) != printer) continue;
      for (int row = 0; row < node->childCount(); ++row)
        if (node->Child(row)->text(0).endsWith("(" + title + ")")) return true;
    }
    return false;
  }

  CupsdServer server;
  QString before;
  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
};

TEST_P(WholeServerReads, CostTwoRequestsAPassAndShowEachChange) {
  EXPECT_TRUE(Shows("P5", "Before"));
  EXPECT_TRUE(Shows("Floor", "Grouped"));
  Pass();  // the reads of the start are behind
  constexpr int kPasses = 3;
  server.Mark();
  for (int pass = 0; pass < kPasses; ++pass) Pass();
  server.Mark();

  ASSERT_FALSE(server.SubmitHeld("P17", QStringLiteral("Fresh")).isEmpty());
  Pass();
  EXPECT_TRUE(Shows("P17", "Fresh")) << "a new job shows at the next pass";
  server.Run("cancel", {"P5-" + before});
  Pass();
  EXPECT_FALSE(Shows("P5", "Before")) << "a cancelled job leaves at the next pass";
  EXPECT_TRUE(Shows("P17", "Fresh"));
  EXPECT_TRUE(Shows("Floor", "Grouped")) << "a class's job is its own";
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), kPrinters + 1);
  EXPECT_TRUE(answers.Seen().empty()) << answers.Seen().front().text.toStdString();

  server.Stop();  // writes out the access log
  const QStringList idle = server.LoggedAfterMark(0);
  EXPECT_EQ(idle.count("CUPS-Get-Printers"), kPasses) << idle.join(' ').toStdString();
  EXPECT_EQ(idle.count("Get-Jobs"), kPasses) << idle.join(' ').toStdString();
  EXPECT_EQ(idle.size(), 2 * kPasses) << "nothing else: " << idle.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, WholeServerReads,
                         ::testing::Values(WholeCase{"RefusingAsTooMany", CupsdServer::Policy::NoSubscriptions, false},
                                           WholeCase{"RefusingForAPassword",
                                                     CupsdServer::Policy::SubscriptionsNeedPassword, false},
                                           WholeCase{"Forbidding", CupsdServer::Policy::SubscriptionsForbidden, true}),
                         testing_support::RowName());

// A queue deleted on the server is missing from its listing: it fails as its own read fails, with
// one box, and the others stay, still read whole.
class QueueDeletedOnTheServer : public WholeServerReads {};

TEST_P(QueueDeletedOnTheServer, LeavesWithItsBoxAndTheOthersStay) {
  Pass();  // the reads of the start are behind
  server.Run("lpadmin", {"-x", "P9"});
  Pass();
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].caption, "P9");
  EXPECT_TRUE(answers.Seen()[0].text.contains("The print server " + server.Tree() + " has no print queue P9."))
      << answers.Seen()[0].text.toStdString();
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), kPrinters);
  server.Mark();
  Pass();
  server.Mark();
  ASSERT_FALSE(server.SubmitHeld("P10", QStringLiteral("After")).isEmpty());
  Pass();
  EXPECT_TRUE(Shows("P10", "After"));
  EXPECT_EQ(answers.Seen().size(), 1u);
  server.Stop();
  EXPECT_EQ(server.LoggedAfterMark(0), (QStringList{"CUPS-Get-Printers", "Get-Jobs"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, QueueDeletedOnTheServer,
                         ::testing::Values(WholeCase{"RefusingAsTooMany", CupsdServer::Policy::NoSubscriptions, false}),
                         testing_support::RowName());

// A start-up that names every queue of a CUPS server reads each once before the window shows: all
// in one Get-Jobs of the server's root, after the subscription to its events where it takes one.
// The passes after it read nothing again that did not change: on a server with subscriptions only
// its events are asked, on one without, each pass reads it whole.
struct StartCase {
  const char* name;
  CupsdServer::Policy policy;
  QStringList eachPass;  // the requests of each pass
};

class WholeServerStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(WholeServerStart, ReadsEachQueueOnceAndThePassesOnlyWhatChanged) {
  const StartCase& c = GetParam();
  CupsdServer server;
  QStringList printers;
  for (int i = 1; i <= kPrinters + 1; ++i) printers << QStringLiteral("P%1").arg(i);
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, c.policy, printers, &why)) << why.toStdString();
  ASSERT_FALSE(server.SubmitHeld("P7", QStringLiteral("Waiting")).isEmpty());
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, server.Tree()}}));
  QStringList queues;
  for (const QString& printer : printers) queues << QueuePath(server, printer);
  ModalAnswerer answers;
  server.Mark();
  std::unique_ptr<TMain> main = StartProgram(queues);
  server.Mark();
  main->Timer1->SetEnabled(false);
  ShowMainWindow(*main);
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), queues.size());
  EXPECT_EQ(ShownIds(main->TreeView1->TopNode(6)).size(), 1);
  constexpr int kPasses = 3;
  for (int pass = 0; pass < kPasses; ++pass) {
    ClickAsUser(main->UpdateButton);
    Pump(kBetweenPassesMs);
  }
  EXPECT_TRUE(answers.Seen().empty()) << answers.Seen().front().text.toStdString();
  main.reset();
  network::InstallNetwork(nullptr);
  server.Stop();  // writes out the access log
  const QStringList start = server.LoggedAfterMark(0);
  EXPECT_EQ(start.count("Get-Jobs"), 1) << start.join(' ').toStdString();
  EXPECT_EQ(start.count("Get-Printer-Attributes"), 0) << start.join(' ').toStdString();
  EXPECT_EQ(start.count("Create-Printer-Subscriptions"), 1) << start.join(' ').toStdString();
  EXPECT_LT(start.indexOf("Create-Printer-Subscriptions"), start.indexOf("Get-Jobs")) << start.join(' ').toStdString();
  QStringList passes;
  for (int pass = 0; pass < kPasses; ++pass) passes << c.eachPass;
  QStringList after = server.LoggedAfterMark(1);
  after.removeAll(QStringLiteral("Cancel-Subscription"));  // at Close
  EXPECT_EQ(after, passes) << after.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, WholeServerStart,
                         ::testing::Values(StartCase{"Stock", CupsdServer::Policy::Stock, {"Get-Notifications"}},
                                           StartCase{"WithoutSubscriptions",
                                                     CupsdServer::Policy::NoSubscriptions,
                                                     {"CUPS-Get-Printers", "Get-Jobs"}}),
                         testing_support::RowName());

// A server that shows its queues only after a password: the one given at the first read goes with
// the reads of all its queues at once too, and nothing more is asked.
TEST(WholeServerReadsWithAPassword, TakeThePasswordKeptAtTheFirstRead) {
  if (!TemporaryUser::Makeable())
    GTEST_SKIP() << "Not checked without root: the password of another user, who must be made";
  TemporaryUser user{QStringLiteral("lpadmin")};
  ASSERT_TRUE(user.Made()) << "cannot make a user with a known password: " << user.Why().toStdString();
  CupsdServer server;
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1", "P2", "P3"}, &why))
      << why.toStdString();
  ASSERT_FALSE(server.SubmitHeld("P2", QStringLiteral("Kept")).isEmpty());
  ASSERT_TRUE(server.Start(CupsdServer::Policy::PasswordToRead, &why)) << why.toStdString();
  // The server takes the program's subscription: every look reads every queue whole all the same.
  ipp::Pacing pacing;
  pacing.fullReadEvery = std::chrono::milliseconds(0);
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, server.Tree()}},
      ipp::Deadlines{}, pacing));
  ModalAnswerer answers;
  std::unique_ptr<TMain> main = StartProgram();
  int asked = 0;
  // Answered here instead of in the window's dialog.
  network::SetPasswordPrompt([&](const network::PasswordRequest&) -> std::optional<network::PasswordAnswer> {
    ++asked;
    return network::PasswordAnswer{user.Name(), user.Password()};
  });
  main->NoAutoAdd = true;  // an empty tree opens no dialog
  for (const char* printer : {"P1", "P2", "P3"})
    ASSERT_NE(main->AddQueue(QueuePath(server, printer)), nullptr)
        << printer << ": " << (answers.Seen().empty() ? "" : answers.Seen().back().text.toStdString());
  main->Timer1->SetEnabled(false);
  constexpr int kPasses = 3;
  Pump(kBetweenPassesMs);  // the first reads are behind
  server.Mark();
  for (int pass = 0; pass < kPasses; ++pass) {
    main->UpdateButtonClick(main->UpdateButton);
    Pump(kBetweenPassesMs);
  }
  server.Mark();
  EXPECT_EQ(TreeTexts(*main), (QStringList{"P1", "P2", "  " + QString::fromUtf8(cupsUser()) + "  (Kept)", "P3"}));
  EXPECT_EQ(asked, 1) << "one question, at the first read";
  EXPECT_TRUE(answers.Seen().empty()) << answers.Seen().front().text.toStdString();
  main.reset();
  network::InstallNetwork(nullptr);
  network::SetPasswordPrompt({});
  server.Stop();
  // The server logs a request it challenged once more when the password comes.
  const QStringList passes = server.LoggedAfterMark(0);
  EXPECT_GE(passes.count("CUPS-Get-Printers"), kPasses) << passes.join(' ').toStdString();
  EXPECT_EQ(passes.count("Get-Jobs"), passes.count("CUPS-Get-Printers")) << passes.join(' ').toStdString();
  EXPECT_EQ(passes.count("Get-Printer-Attributes"), 0) << passes.join(' ').toStdString();
}

// A server that takes the program's subscription has each queue read whole now and then all the
// same: queues added at different times have those reads together, two requests for all, not two
// for each queue at its own time.
TEST(WholeReadsOfASubscribingServer, ComeForAllItsQueuesAtOnceThoughTheyWereAddedApart) {
  CupsdServer server;
  QString why;
  const QStringList printers{"P1", "P2", "P3", "P4"};
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Stock, printers, &why)) << why.toStdString();
  ipp::Pacing pacing;
  pacing.fullReadEvery = std::chrono::milliseconds(1500);
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, server.Tree()}},
      ipp::Deadlines{}, pacing));
  ModalAnswerer answers;
  std::unique_ptr<TMain> main = StartProgram();
  main->NoAutoAdd = true;  // an empty tree opens no dialog
  main->Timer1->SetEnabled(false);
  // Two queues, then two more between the whole reads of the first two.
  for (int added = 0; added < printers.size(); ++added) {
    ASSERT_NE(main->AddQueue(QueuePath(server, printers[added])), nullptr) << printers[added].toStdString();
    if (added == 1) Pump(kBetweenPassesMs);
  }
  server.Mark();
  constexpr int kPasses = 8;  // about three whole reads' time
  for (int pass = 0; pass < kPasses; ++pass) {
    ClickAsUser(main->UpdateButton);
    Pump(kBetweenPassesMs);
  }
  server.Mark();
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), printers.size());
  EXPECT_TRUE(answers.Seen().empty()) << answers.Seen().front().text.toStdString();
  main.reset();
  network::InstallNetwork(nullptr);
  server.Stop();
  const QStringList passes = server.LoggedAfterMark(0);
  EXPECT_GE(passes.count("CUPS-Get-Printers"), 2) << passes.join(' ').toStdString();
  EXPECT_EQ(passes.count("Get-Jobs"), passes.count("CUPS-Get-Printers")) << passes.join(' ').toStdString();
  EXPECT_EQ(passes.count("Get-Printer-Attributes"), 0) << passes.join(' ').toStdString();
}

}  // namespace
