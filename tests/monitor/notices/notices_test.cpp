// The desktop notices: a private cupsd whose printers go through the test backend, reporting
// reasons and supplies as CUPS backends do, watched by the program, which tells a stand-in
// notification service on a session bus of the test's own.

#include "dialogs/credentials_dialog.h"
#include "monitor/attention_notices.h"
#include "platform/network/print_network.h"
#include "tests/servers/server_view.h"
#include "tests/support/fixture_network.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/named_cases.h"
#include "tests/support/network_setting.h"
#include "tests/servers/notification_standin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

constexpr int kNoticedWithinMs = 15000;

PrivateSessionBus* bus = nullptr;
NotificationStandIn* service = nullptr;

// One bus for the whole program: a process reaches its session bus once.
class BusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    bus = new PrivateSessionBus;
    QString why;
    ASSERT_TRUE(bus->Start(&why)) << why.toStdString();
    service = new NotificationStandIn(bus->Address());
  }
  void TearDown() override {
    delete service;
    delete bus;
  }
};
[[maybe_unused]] ::testing::Environment* const kBus = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

QString QueuePath(const CupsdServer& server, const QString& printer) {
  return "NDS:\\\\" + server.Tree() + "\\" + printer;
}

class DesktopNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service && service->Serve());
    service->Forget();
    QString why;
    ASSERT_TRUE(server.Start(Policy(), &why)) << why.toStdString();
  }
  virtual CupsdServer::Policy Policy() const { return CupsdServer::Policy::Open; }
  void TearDown() override {
    main.reset();
    chosen.reset();
  }
  void Watch(const QStringList& printers, const QStringList& more = {}) {
    QString why;
    EXPECT_TRUE(chosen.emplace(server.Uri()).Open(&why)) << why.toStdString();  // else the start throws
    QStringList arguments;
    for (const QString& printer : printers) arguments << QueuePath(server, printer);
    main = StartProgram(arguments + more);
    main->show();
    QCoreApplication::processEvents();
  }
  // Update passes, as the timer would make them, until `done` holds.
  bool PassUntil(const std::function<bool()>& done, int ms = kNoticedWithinMs) {
    return testing_support::PassUntil(*main, done, ms);
  }
  // The latest Notify whose summary contains `text`; none when there is none.
  std::optional<NoticeCall> Noticed(const QString& text) const {
    std::optional<NoticeCall> found;
    for (const NoticeCall& call : service->Notices())
      if (call.summary.contains(text)) found = call;
    return found;
  }
  QString AllSummaries() const {
    QStringList all;
    for (const NoticeCall& call : service->Calls()) all << call.method + ": " + call.summary;
    return all.join(" | ");
  }
  QString JobDescription(int queue, int row) const {
    const TTreeNode* node = main->TreeView1->TopNode(queue);
    return node && row < node->childCount() ? node->Child(row)->data(0, Qt::AccessibleDescriptionRole).toString()
                                            : QString();
  }

  QString QueueDescription() const {
    return main->TreeView1->TopNode(0)->data(0, Qt::AccessibleDescriptionRole).toString();
  }

  CupsdServer server;
  ModalAnswerer answers;
  std::optional<NetworkSetting> chosen;
  std::unique_ptr<TMain> main;
};

// A printer's reason, told by the backend while it prints a job: noticed while it lasts, with its
// server and queue named, and, when a step after the test's go-ahead clears it, replaced by a
// notice that says so.
struct ReasonCase {
  const char* name;
  QStringList steps;
  const char* noticed;  // in the notice's summary
  int urgency;
  const char* cleared;  // in the notice that replaces it, when the steps clear it
};

class PrinterReasons : public DesktopNotices, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(PrinterReasons, AreNoticedWhileTheyLast) {
  const ReasonCase& row = GetParam();
  ASSERT_TRUE(server.AddTestPrinter("P1", row.steps));
  Watch({"P1"});
  ASSERT_FALSE(server.Submit("P1", "Report").isEmpty());
  ASSERT_TRUE(PassUntil([&] { return Noticed(row.noticed).has_value(); })) << AllSummaries().toStdString();
  const NoticeCall notice = *Noticed(row.noticed);
  EXPECT_EQ(notice.urgency, row.urgency);
  EXPECT_TRUE(notice.body.contains("Queue P1 on server " + server.Tree())) << notice.body.toStdString();
  EXPECT_TRUE(notice.actions.contains("default"));
  // One notice while it lasts, however many passes read it.
  PassUntil([] { return false; }, 1500);
  const auto notices = service->Notices();
  EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                          [&](const NoticeCall& call) { return call.summary.contains(row.noticed); }),
            1)
      << AllSummaries().toStdString();
  server.Proceed("P1");
  if (!row.cleared) return;
  ASSERT_TRUE(PassUntil([&] { return Noticed(row.cleared).has_value(); })) << AllSummaries().toStdString();
  EXPECT_EQ(Noticed(row.cleared)->replaces, notice.id) << "the notice is replaced, not added to";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PrinterReasons,
    ::testing::Values(
        ReasonCase{"OutOfPaperAppearsAndClears",
                   {"STATE: +media-empty-error", "wait", "STATE: -media-empty-error", "wait"},
                   "P1: out of paper",
                   2,
                   "P1: out of paper cleared"},
        ReasonCase{"TonerLowIsAWarning",
                   {"STATE: +toner-low-warning", "wait", "STATE: -toner-low-warning", "wait"},
                   "P1: toner low",
                   1,
                   "P1: toner low cleared"},
        ReasonCase{"AnUnknownKeywordShowsAsSent",
                   {"STATE: +com-example-flux-error", "wait"},
                   "P1: com-example-flux-error",
                   2,
                   nullptr},
        ReasonCase{
            "ASupplyBelowItsLowLevel",
            {"ATTR: marker-names=Black marker-types=toner marker-colors=#000000 marker-levels=4 marker-low-levels=10",
             "wait", "ATTR: marker-levels=90", "wait"},
            "P1: Black low (4%)",
            1,
            "P1: Black refilled"}),
    testing_support::RowName());

TEST_F(DesktopNotices, AJamThatStopsTheQueueIsNoticedAndHeard) {
  ASSERT_TRUE(server.AddTestPrinter("P1", {"STATE: +media-jam-error", "exit 4"}));
  Watch({"P1"});
  ASSERT_FALSE(server.Submit("P1", "Report").isEmpty());
  ASSERT_TRUE(PassUntil([&] { return Noticed("P1: paper jam").has_value(); })) << AllSummaries().toStdString();
  EXPECT_TRUE(Noticed("P1: paper jam")->body.contains("stopped")) << Noticed("P1: paper jam")->body.toStdString();
  ASSERT_TRUE(PassUntil([&] { return QueueDescription() == "paused, paper jam, 1 job"; }))
      << QueueDescription().toStdString();
}

TEST_F(DesktopNotices, APausedQueueWithoutAReasonIsNoNews) {
  ASSERT_TRUE(server.AddTestPrinter("P1", {}));
  server.Run("cupsdisable", {"P1"});
  Watch({"P1"});
  PassUntil([] { return false; }, 1500);
  EXPECT_TRUE(service->Calls().empty()) << AllSummaries().toStdString();
}

// A slow backend tells how far it has got, as printers do: the row is heard to say so while the
// job prints, and the notice of its end says its pages.
TEST_F(DesktopNotices, AnOwnJobThatPrintedIsNoticedQuietlyWithItsPages) {
  ASSERT_TRUE(server.AddTestPrinter(
      "P1", {"PAGE: 1 1", "PAGE: 2 1", "INFO: Printing page 2", "ATTR: job-media-progress=50", "wait", "PAGE: 3 1"}));
  Watch({"P1"});
  ASSERT_FALSE(server.Submit("P1", "Report").isEmpty());
  ASSERT_TRUE(PassUntil([&] { return JobDescription(0, 0) == "printing, page 2, 50% done, Printing page 2"; }))
      << JobDescription(0, 0).toStdString();
  EXPECT_EQ(main->TreeView1->TopNode(0)->Child(0)->toolTip(0), "page 2, 50% done, Printing page 2");
  server.Proceed("P1");
  ASSERT_TRUE(PassUntil([&] { return Noticed("Your job Report has printed").has_value(); }))
      << AllSummaries().toStdString();
  EXPECT_EQ(Noticed("Your job Report has printed")->urgency, 0);
  EXPECT_TRUE(Noticed("Your job Report has printed")->body.endsWith(": 3 pages."))
      << Noticed("Your job Report has printed")->body.toStdString();
}

// The end of an own job that was printing, on a server that lists only the jobs not yet ended:
// told as it ended, from the server's events or, on a server that refuses subscriptions, asked
// of the server once the job has left; never taken for printed.
struct CupsdEndCase {
  const char* name;
  CupsdServer::Policy policy;
  QStringList steps;        // the backend's, after its "wait"
  const char* errorPolicy;  // the printer's, when it is not the usual one
  const char* cancelledBy;  // who cancels the job while it prints ("me": its owner); none: it goes on
  const char* noticed;      // none: nothing is said of its end
  int urgency;
};

class OwnJobEnds : public DesktopNotices, public ::testing::WithParamInterface<CupsdEndCase> {
 protected:
  CupsdServer::Policy Policy() const override { return GetParam().policy; }
};

TEST_P(OwnJobEnds, AreNoticedAsTheyEnded) {
  const CupsdEndCase& row = GetParam();
  ASSERT_TRUE(server.AddTestPrinter("P1", QStringList{"wait"} + row.steps));
  if (row.errorPolicy)
    server.Run("lpadmin", {"-p", "P1", "-o", QStringLiteral("printer-error-policy=") + row.errorPolicy});
  Watch({"P1"});
  const QString id = server.Submit("P1", "Report");
  ASSERT_FALSE(id.isEmpty());
  ASSERT_TRUE(PassUntil([&] { return JobDescription(0, 0) == "printing"; })) << JobDescription(0, 0).toStdString();
  if (!row.cancelledBy) server.Proceed("P1");
  else if (row.cancelledBy == std::string_view("me")) server.Run("cancel", {"P1-" + id});
  else server.Run("cancel", {"-U", row.cancelledBy, "P1-" + id});
  if (row.noticed) {
    ASSERT_TRUE(PassUntil([&] { return Noticed(row.noticed).has_value(); })) << AllSummaries().toStdString();
    EXPECT_EQ(Noticed(row.noticed)->urgency, row.urgency);
  }
  // Told once, and nothing else said of it.
  ASSERT_TRUE(PassUntil([&] { return main->TreeView1->TopNode(0)->childCount() == 0; }));
  PassUntil([] { return false; }, 1500);
  const auto notices = service->Notices();
  const auto told = std::count_if(notices.begin(), notices.end(),
                                  [](const NoticeCall& call) { return call.summary.startsWith("Your job Report"); });
  EXPECT_EQ(told, row.noticed ? 1 : 0) << AllSummaries().toStdString();
  if (!row.noticed || std::string_view(row.noticed) != "Your job Report has printed") {
    EXPECT_FALSE(Noticed("has printed")) << AllSummaries().toStdString();
  }
  // The server is asked after the job's end only when no event told it, and once.
  const QStringList operations = server.LoggedOperations();
  EXPECT_LE(operations.count("Get-Job-Attributes"), row.policy == CupsdServer::Policy::NoSubscriptions ? 1 : 0)
      << operations.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OwnJobEnds,
    ::testing::Values(CupsdEndCase{"AbortedByTheBackend",
                                   CupsdServer::Policy::Open,
                                   {"exit 1"},
                                   "abort-job",
                                   nullptr,
                                   "Your job Report was aborted",
                                   2},
                      CupsdEndCase{"CancelledBySomeoneElse",
                                   CupsdServer::Policy::Open,
                                   {},
                                   nullptr,
                                   "someone",
                                   "Your job Report was cancelled",
                                   1},
                      CupsdEndCase{"CancelledByItsOwner", CupsdServer::Policy::Open, {}, nullptr, "me", nullptr, 0},
                      CupsdEndCase{"PrintedWithoutEvents",
                                   CupsdServer::Policy::NoSubscriptions,
                                   {},
                                   nullptr,
                                   nullptr,
                                   "Your job Report has printed",
                                   0},
                      CupsdEndCase{"AbortedWithoutEvents",
                                   CupsdServer::Policy::NoSubscriptions,
                                   {"exit 1"},
                                   "abort-job",
                                   nullptr,
                                   "Your job Report was aborted",
                                   2},
                      // Such a server marks a job cancelled by anyone as cancelled by its user, and a job asked
                      // after while it still stops it, as cupsd run by a normal user does for a while (it
                      // signals the backend alone, not its process group as it does as root), names no one at
                      // all: either could be the user's own doing, so nothing is said.
                      CupsdEndCase{"CancelledBySomeoneElseWithoutEvents",
                                   CupsdServer::Policy::NoSubscriptions,
                                   {},
                                   nullptr,
                                   "someone",
                                   nullptr,
                                   0}),
    testing_support::RowName());

TEST_F(DesktopNotices, AnOwnJobHeldForAuthenticationIsNoticedAndHeard) {
  ASSERT_TRUE(server.AddTestPrinter("P1", {"exit 2"}));
  Watch({"P1"});
  const QString id = server.Submit("P1", "Payslip");
  ASSERT_FALSE(id.isEmpty());
  ASSERT_TRUE(PassUntil([&] { return Noticed("Your job Payslip is held for authentication").has_value(); }))
      << AllSummaries().toStdString();
  EXPECT_EQ(JobDescription(0, 0), "held for authentication");
  // Gone from the queue, the job needs no password: its notice is withdrawn.
  const uint notice = Noticed("Your job Payslip is held for authentication")->id;
  server.Run("cancel", {"P1-" + id});
  const auto withdrawn = [&] {
    const auto& calls = service->Calls();
    return std::any_of(calls.begin(), calls.end(),
                       [&](const NoticeCall& call) { return call.method == "CloseNotification" && call.id == notice; });
  };
  EXPECT_TRUE(PassUntil(withdrawn)) << AllSummaries().toStdString();
}

// "Authenticate..." on the notice brings the window up with the job selected and asks what the
// printer wants, as Release does; the right password prints the job.
TEST_F(DesktopNotices, AuthenticateOnTheNoticeOfAJobHeldForAuthenticationAsksAndPrintsIt) {
  if (!CupsdServer::HandsOnCredentials()) GTEST_SKIP() << CupsdServer::kNoCredentialsHandedOn;
  ASSERT_TRUE(server.AddTestPrinter("P1", {"auth username,password right-pw"}));
  Watch({"P1"});
  main->showMinimized();
  const QString id = server.Submit("P1", "Payslip");
  ASSERT_FALSE(id.isEmpty());
  ASSERT_TRUE(PassUntil([&] { return Noticed("Your job Payslip is held for authentication").has_value(); }))
      << AllSummaries().toStdString();
  const NoticeCall notice = *Noticed("Your job Payslip is held for authentication");
  EXPECT_EQ(notice.actions, (QStringList{"default", "Show", "authenticate", "Authenticate..."}));
  bool jobSelected = false;
  answers.Then([&](const ui::ModalWindow& window) {
    auto* dialog = qobject_cast<TCredentialsDialog*>(window.widget);
    ASSERT_NE(dialog, nullptr) << window.caption.toStdString();
    const QTreeWidgetItem* current = main->TreeView1->currentItem();
    jobSelected = current && current->parent() && TMain::JobData(static_cast<const TTreeNode*>(current))->JobID == id;
    QTest::keyClicks(dialog->Edits.back(), QStringLiteral("right-pw"));
    QTest::keyClick(dialog->Edits.back(), Qt::Key_Return);
  });
  service->Choose(notice.id, "authenticate");
  ASSERT_TRUE(PumpUntil([&] { return !answers.Seen().empty(); })) << "no question was asked";
  EXPECT_TRUE(jobSelected);
  EXPECT_FALSE(main->isMinimized());
  EXPECT_TRUE(PumpUntil([&] { return !server.BackendUser("P1").isEmpty(); }, kNoticedWithinMs)) << "the job printed";
}

TEST_F(DesktopNotices, TwentyPrintersFailingAtOnceDoNotFlood) {
  QStringList printers;
  for (int at = 1; at <= 20; ++at) {
    printers << QStringLiteral("P%1").arg(at);
    ASSERT_TRUE(server.AddTestPrinter(printers.back(), {"STATE: +media-empty-error", "wait"}));
  }
  Watch(printers);
  for (const QString& printer : printers) ASSERT_FALSE(server.Submit(printer, "Report").isEmpty());
  ASSERT_TRUE(PassUntil([&] { return Noticed("17 more printers need attention").has_value(); }))
      << AllSummaries().toStdString();
  PassUntil([] { return false; }, 2000);
  const auto notices = service->Notices();
  const auto single = std::count_if(notices.begin(), notices.end(),
                                    [](const NoticeCall& call) { return call.summary.endsWith("out of paper"); });
  EXPECT_EQ(single, 3) << AllSummaries().toStdString();
  const auto sums = std::count_if(notices.begin(), notices.end(),
                                  [](const NoticeCall& call) { return call.summary.contains("more printer"); });
  EXPECT_LE(sums, 2) << AllSummaries().toStdString();
  for (const QString& printer : printers) server.Proceed(printer);
}

TEST_F(DesktopNotices, AClickOnANoticeBringsUpItsQueue) {
  ASSERT_TRUE(server.AddTestPrinter("P2", {"STATE: +door-open-error", "wait"}));
  ASSERT_TRUE(server.AddTestPrinter("P1", {}));
  Watch({"P1", "P2"});
  main->showMinimized();
  ASSERT_FALSE(server.Submit("P2", "Report").isEmpty());
  ASSERT_TRUE(PassUntil([&] { return Noticed("P2: door open").has_value(); })) << AllSummaries().toStdString();
  service->Click(Noticed("P2: door open")->id);
  ASSERT_TRUE(PumpUntil([&] { return main->TreeView1->currentItem() == main->TreeView1->TopNode(1); }));
  EXPECT_FALSE(main->isMinimized());
  server.Proceed("P2");
}

TEST_F(DesktopNotices, KioskModeSendsNothing) {
  ASSERT_TRUE(server.AddTestPrinter("P1", {"STATE: +media-empty-error", "wait"}));
  Watch({"P1"}, {"/KIOSK"});
  ASSERT_FALSE(server.Submit("P1", "Report").isEmpty());
  ASSERT_TRUE(PassUntil([&] { return QueueDescription().contains("out of paper"); }));
  PassUntil([] { return false; }, 1500);
  EXPECT_TRUE(service->Calls().empty()) << AllSummaries().toStdString();
  server.Proceed("P1");
}

TEST_F(DesktopNotices, WithoutANotificationServiceNothingBreaks) {
  service->Leave();
  ASSERT_TRUE(server.AddTestPrinter("P1", {"STATE: +media-empty-error", "wait", "STATE: -media-empty-error", "wait"}));
  Watch({"P1"});
  ASSERT_FALSE(server.Submit("P1", "Report").isEmpty());
  ASSERT_TRUE(PassUntil([&] { return QueueDescription().contains("out of paper"); }));
  server.Proceed("P1");
  ASSERT_TRUE(PassUntil([&] { return !QueueDescription().contains("out of paper"); }));
  EXPECT_TRUE(service->Calls().empty());
  EXPECT_TRUE(answers.Seen().empty()) << "no box about it";
  server.Proceed("P1");
}

// The end of a job, where the network lists ended jobs with their state (the simulated network
// does): the user's own aborted job and one cancelled by someone else are news; a job the user
// cancelled, and another user's job, are not.
struct EndCase {
  const char* name;
  bool own;
  const char* status;
  QStringList reasons;
  const char* noticed;  // none: nothing is noticed
  int urgency;
};

// The program on the fixture network, which the test scripts.
class SimulatedNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service && service->Serve());
    service->Forget();
    net = &InstallFixtureNetwork();
  }
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  simnet::SimNetwork* net = nullptr;
  std::unique_ptr<TMain> main;
};

class JobEnds : public SimulatedNotices, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JobEnds, AreNoticedForTheUsersOwnJobs) {
  const EndCase& row = GetParam();
  const QString user = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
  const QString owner = QStringLiteral("NDS:\\\\T\\ACME\\SALES\\") + (row.own ? user : QStringLiteral("someone"));
  simnet::SimQueue& q1 = *net->FindQueue(kQ1);
  q1.jobs = {MakeJob("1", owner, "Report", "Printing")};
  main = StartProgram({kQ1});
  q1.jobs[0].details.Edit().status = QString::fromLatin1(row.status);
  q1.jobs[0].details.Edit().stateReasons = row.reasons;
  main->UpdateQ();
  Pump(300);
  if (!row.noticed) {
    EXPECT_TRUE(service->Calls().empty());
    return;
  }
  ASSERT_EQ(service->Notices().size(), 1U);
  EXPECT_EQ(service->Notices()[0].summary, row.noticed);
  EXPECT_EQ(service->Notices()[0].urgency, row.urgency);
  EXPECT_TRUE(service->Notices()[0].body.startsWith("Queue Q1 on server FS1"))
      << service->Notices()[0].body.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JobEnds,
    ::testing::Values(
        EndCase{"OwnJobAborted", true, "Aborted", {"aborted-by-system"}, "Your job Report was aborted", 2},
        EndCase{"OwnJobCancelledByAnOperator",
                true,
                "Cancelled",
                {"job-canceled-by-operator"},
                "Your job Report was cancelled",
                1},
        EndCase{"OwnJobPrinted", true, "Completed", {}, "Your job Report has printed", 0},
        EndCase{"OwnJobCancelledAtThePrinter",
                true,
                "Cancelled",
                {"job-canceled-at-device"},
                "Your job Report was cancelled",
                1},
        EndCase{"OwnJobCancelledByItsOwner", true, "Cancelled", {"job-canceled-by-user"}, nullptr, 0},
        // Asked while the server still stops it, a job says nothing yet of who cancelled it.
        EndCase{"OwnJobCancelledStillStopping", true, "Cancelled", {"processing-to-stop-point"}, nullptr, 0},
        EndCase{"OwnJobCancelledByNoOneNamed", true, "Cancelled", {}, nullptr, 0},
        EndCase{"AnotherUsersJobAborted", false, "Aborted", {"aborted-by-system"}, nullptr, 0}),
    testing_support::RowName());

// A server's name that reads as markup, told to a service that renders markup in bodies and to
// one that does not: both show it as the server gave it. Notices made before the service has said
// which it is wait for its answer, and it is asked once.
struct MarkupCase {
  const char* name;
  bool rendersMarkup;
  const char* body;  // as sent to the service
};

class MarkupInNotices : public SimulatedNotices, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(MarkupInNotices, ShowsTheServersTextsAsTheyAre) {
  const MarkupCase& row = GetParam();
  service->RenderMarkup(row.rendersMarkup);
  const QString owner = QStringLiteral("NDS:\\\\T\\ACME\\SALES\\") +
                        QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
  simnet::SimQueue& q1 = *net->FindQueue(kQ1);
  q1.hostServer = QStringLiteral("NDS:\\\\T\\ACME\\<b>FS1</b> & \"Rob's\"");
  q1.jobs = {MakeJob("1", owner, "<img src=x> & y", "Printing"), MakeJob("2", owner, "Report", "Printing")};
  main = StartProgram({kQ1});
  for (network::Job& job : q1.jobs) job.details.Edit().status = QStringLiteral("Aborted");
  main->UpdateQ();
  ASSERT_TRUE(PumpUntil([] { return service->Notices().size() == 2; })) << service->Notices().size();
  Pump(300);
  const auto notices = service->Notices();
  ASSERT_EQ(notices.size(), 2U);
  // A summary is plain text to every service.
  EXPECT_EQ(notices[0].summary, "Your job <img src=x> & y was aborted");
  for (const NoticeCall& notice : notices) EXPECT_EQ(notice.body, row.body);
  EXPECT_EQ(service->CapabilitiesAsked(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MarkupInNotices,
    ::testing::Values(MarkupCase{"ToAServiceOfPlainText", false, "Queue Q1 on server <b>FS1</b> & \"Rob's\"."},
                      MarkupCase{"ToAServiceThatRendersMarkup", true,
                                 "Queue Q1 on server &lt;b&gt;FS1&lt;/b&gt; &amp; &quot;Rob&apos;s&quot;."}),
    testing_support::RowName());

// Until the service says whether it renders markup, the latest notice of each key waits; one
// withdrawn meanwhile is never sent. Another service in its place is asked again.
TEST(NoticesBeforeTheServiceAnswers, WaitAndAreAskedForAgainOfANewService) {
  ASSERT_TRUE(service && service->Serve());
  service->Forget();
  ui::DesktopNotices notices;
  notices.Show("a", "A", "<b>a</b>", ui::Urgency::Low);
  notices.Withdraw("a");
  notices.Show("b", "B", "first", ui::Urgency::Low);
  notices.Show("b", "B", "<b>b</b>", ui::Urgency::Low);
  ASSERT_TRUE(PumpUntil([] { return !service->Notices().empty(); }));
  Pump(300);
  ASSERT_EQ(service->Calls().size(), 1U);
  EXPECT_EQ(service->Calls()[0].summary, "B");
  EXPECT_EQ(service->Calls()[0].body, "<b>b</b>");
  EXPECT_EQ(service->CapabilitiesAsked(), 1);

  service->Leave();
  service->RenderMarkup(true);
  ASSERT_TRUE(service->Serve());
  Pump(300);
  notices.Show("c", "C", "<b>c</b>", ui::Urgency::Low);
  ASSERT_TRUE(PumpUntil([] { return service->Notices().size() == 2; }));
  EXPECT_EQ(service->Notices()[1].body, "&lt;b&gt;c&lt;/b&gt;");
  EXPECT_EQ(service->CapabilitiesAsked(), 2);
}

// The budgets of new notices, on queues added to the fixture network: those that need
// attention have turns of their own, which routine ones never take, and a sum of them names its
// printers.
class NoticeBudgets : public SimulatedNotices {
 protected:
  // Queues P1 to Pn, each with a job of the user's own that prints, watched by the program.
  void Watch(int count) {
    const QString owner = QStringLiteral("NDS:\\\\T\\ACME\\") + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
    QStringList paths;
    for (int at = 1; at <= count; ++at) {
      paths << QStringLiteral("NDS:\\\\T\\ACME\\P%1").arg(at);
      net->AddQueue(paths.back(), {}, QStringLiteral("NDS:\\\\T\\ACME\\FS1")).jobs = {
          MakeJob(QString::number(at), owner, QStringLiteral("Report"), QStringLiteral("Printing"))};
    }
    main = StartProgram(paths);
  }
  simnet::SimQueue& P(int at) { return *net->FindQueue(QStringLiteral("NDS:\\\\T\\ACME\\P%1").arg(at)); }
  // A pass, and the time for a sum to be told.
  void Pass() {
    main->UpdateQ();
    Pump(1300);
  }
  QStringList Summaries() const {
    QStringList summaries;
    for (const NoticeCall& call : service->Notices()) summaries << call.summary;
    return summaries;
  }
  std::optional<NoticeCall> Latest(const QString& summary) const {
    std::optional<NoticeCall> found;
    for (const NoticeCall& call : service->Notices())
      if (call.summary == summary) found = call;
    return found;
  }
};

TEST_F(NoticeBudgets, ProblemsAfterABurstOfRoutineNoticesAreEachToldByName) {
  Watch(8);
  for (int at = 1; at <= 5; ++at) P(at).jobs[0].details.Edit().status = QStringLiteral("Completed");
  Pass();
  const auto routine = Summaries();
  EXPECT_EQ(routine.count("Your job Report has printed"), AttentionNotices::kRoutinePerMinute)
      << routine.join(" | ").toStdString();
  ASSERT_TRUE(Latest("3 more notices")) << routine.join(" | ").toStdString();
  EXPECT_EQ(Latest("3 more notices")->body, "Of P3, P4 and P5.");
  EXPECT_EQ(Latest("3 more notices")->urgency, 0);
  for (int at = 6; at <= 8; ++at) P(at).stateReasons = {"media-empty-error"};
  Pass();
  for (int at = 6; at <= 8; ++at)
    EXPECT_TRUE(Latest(QStringLiteral("P%1: out of paper").arg(at))) << Summaries().join(" | ").toStdString();
  EXPECT_FALSE(Summaries().join(' ').contains("need")) << Summaries().join(" | ").toStdString();
  // A fourth in the same minute is summed up, by name.
  P(1).stateReasons = {"media-jam-error"};
  Pass();
  ASSERT_TRUE(Latest("1 more printer needs attention")) << Summaries().join(" | ").toStdString();
  EXPECT_EQ(Latest("1 more printer needs attention")->body, "P1. Spoolwarden shows them in its window.");
  // Cleared, it leaves the sum.
  P(1).stateReasons.clear();
  const std::size_t before = service->Calls().size();
  Pass();
  const auto& calls = service->Calls();
  EXPECT_TRUE(std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                          [](const NoticeCall& call) { return call.method == "CloseNotification"; }));
}

// The sum of many printers needing attention at once names ten of them and counts the rest; an
// own job aborted among them is named too.
TEST_F(NoticeBudgets, TheSumNamesTheFirstTenPrintersAndCountsTheRest) {
  Watch(15);
  for (int at = 1; at <= 14; ++at) P(at).stateReasons = {"door-open-error"};
  P(15).jobs[0].details.Edit().status = QStringLiteral("Aborted");
  Pass();
  const auto summaries = Summaries();
  EXPECT_EQ(summaries.filter(QRegularExpression(QStringLiteral("^P\\d+: door open$"))).size(),
            AttentionNotices::kPerMinute)
      << summaries.join(" | ").toStdString();
  ASSERT_TRUE(Latest("12 more printers need attention")) << summaries.join(" | ").toStdString();
  EXPECT_EQ(Latest("12 more printers need attention")->body,
            "P4, P5, P6, P7, P8, P9, P10, P11, P12, P13 and 2 more. Spoolwarden shows them in its window.");
}

TEST_F(NoticeBudgets, RoutineNoticesAloneNeverReadAsPrintersNeedingAttention) {
  Watch(6);
  for (int at = 1; at <= 6; ++at) P(at).jobs[0].details.Edit().status = QStringLiteral("Completed");
  Pass();
  EXPECT_FALSE(Summaries().join(' ').contains("need")) << Summaries().join(" | ").toStdString();
  EXPECT_TRUE(Latest("4 more notices")) << Summaries().join(" | ").toStdString();
}

}  // namespace
