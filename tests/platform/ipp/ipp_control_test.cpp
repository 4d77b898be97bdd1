// The print queue control over a real print server: a private cupsd on a loopback port, every
// member of the control, and the server's state checked after each.

#include "control/NWPrtQAdmLib_TLB.h"
#include "tests/servers/server_view.h"
#include "tests/support/failure_of.h"
#include "tests/servers/ippeveprinter_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/network_setting.h"
#include "tests/support/qt_print.h"

#include <cups/cups.h>

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using namespace NWPrtQAdmLib_TLB;
using namespace testing_support;
using testing_support::PrintTo;

// The control on the print server at `uri`, reached the program's own way: the setting names it.
class ControlOnServer : public ::testing::Test {
 protected:
  void Open(const QString& uri) {
    QString why;
    ASSERT_TRUE(chosen.emplace(uri).Open(&why)) << why.toStdString();
    control = std::make_unique<TNWPrtQAdm>();
  }
  void TearDown() override {
    control.reset();
    chosen.reset();
  }

  std::optional<NetworkSetting> chosen;
  std::unique_ptr<TNWPrtQAdm> control;
};

class IppControl : public ControlOnServer {
 protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1", "P2"}, &why)) << why.toStdString();
    Open(server.Uri());
  }
  QString Path(const QString& printer) const { return "NDS:\\\\" + server.Tree() + "\\" + printer; }
  void Select(const QString& printer) { control->SetFullName(Path(printer)); }
  QStringList Held(const QStringList& titles, const QString& printer = QStringLiteral("P1")) {
    QStringList ids;
    for (const QString& title : titles) ids << server.SubmitHeld(printer, title);
    return ids;
  }
  int State(int id) const {
    for (const ServerJob& job : ActiveJobs(server, "P1"))
      if (job.id == id) return job.state;
    return IPP_JSTATE_COMPLETED;  // gone from the active jobs
  }

  CupsdServer server;
};

TEST_F(IppControl, SelectingAQueueGivesItsAttributesInTheServersSpelling) {
  control->SetFullName("nds:\\\\" + server.Tree() + "\\p1");
  EXPECT_EQ(control->FullName(), Path("P1"));
  EXPECT_EQ(control->QueueName(), "P1");
  EXPECT_EQ(control->Description(), "P1 printer");
  EXPECT_EQ(control->HostServer(), "NDS:\\\\" + server.Tree() + "\\" + server.Tree())
      << "the server by its tree's name, port and all";
  EXPECT_NE(control->IsHeld(), kOleFalse);  // cupsdisable stopped it
  EXPECT_NE(control->CanSubmitJobs(), kOleFalse);
  server.Run("cupsenable", {"P2"});
  server.Run("cupsreject", {"P2"});
  Select("P2");
  EXPECT_EQ(control->IsHeld(), kOleFalse);
  EXPECT_EQ(control->CanSubmitJobs(), kOleFalse);
}

struct BadPathCase {
  const char* name;
  const char* path;     // %1 stands for the private server's tree
  const char* message;  // what the failure's message contains
};

class BadPaths : public IppControl, public ::testing::WithParamInterface<BadPathCase> {};

TEST_P(BadPaths, FailWithAClearMessage) {
  const QString path = QString::fromUtf8(GetParam().path).replace("%1", server.Tree());
  const QString message = FailureOf([&] { control->SetFullName(path); });
  EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().message).replace("%1", server.Tree())))
      << message.toStdString();
  EXPECT_FALSE(FailureOf([&] { control->QueueName(); }).isEmpty()) << "a failed put leaves no queue selected";
}

INSTANTIATE_TEST_SUITE_P(
    IppControl, BadPaths,
    ::testing::Values(BadPathCase{"UnknownQueue", "NDS:\\\\%1\\NOPE", "The print server %1 has no print queue NOPE."},
                      // Only configured servers are reached, whatever a settings file or command line names.
                      BadPathCase{"OtherServer", "NDS:\\\\print.example.com\\P1",
                                  "print.example.com is not one of the configured"},
                      BadPathCase{"SamePortOtherHost", "NDS:\\\\localhost:631\\P1", "not one of the configured"},
                      BadPathCase{"Container", "NDS:\\\\%1\\ACME\\P1", "stand directly below"},
                      BadPathCase{"NotAPath", "P1", "Not a print queue name"}),
    testing_support::RowName());

TEST_F(IppControl, OneGetJobsGivesTheSnapshotThatEveryJobPropertyReads) {
  const QStringList ids = Held({"Report", "Letter"});
  const QDateTime submitted = QDateTime::currentDateTime();
  Select("P1");
  const auto jobs = control->PrintJobs();
  ASSERT_EQ(jobs->Count(), 2);
  const INWPrintJob first = jobs->Item(0);
  EXPECT_EQ(first.ID(), ids[0]);
  EXPECT_EQ(first.Owner().Name(), "NDS:\\\\" + server.Tree() + "\\" + QString::fromUtf8(cupsUser()));
  EXPECT_EQ(first.Description(), "Report");
  EXPECT_EQ(first.Banner(), "none");
  EXPECT_EQ(first.Size(), 1024);
  EXPECT_LE(std::abs(first.EntryTime().secsTo(submitted)), 30);
  EXPECT_EQ(first.Status(), "User Hold");
  EXPECT_EQ(first.Flags(), network::kUserHold);
  EXPECT_EQ(jobs->Item(ids[1]).Description(), "Letter");
  // The snapshot stays as it was taken.
  server.Run("cancel", {"P1-" + ids[1]});
  EXPECT_EQ(jobs->Count(), 2);
  EXPECT_EQ(jobs->Item(1).Description(), "Letter");
  // Once the queue is watched, selecting and reading it again asks the server nothing: the
  // cancel's event has had its one Get-Jobs by the time the watcher caught up.
  CatchUpWithServers();
  server.Run("lpstat", {"-c"});  // marks the place in the server's log: the program knows no classes
  Select("P1");
  EXPECT_EQ(control->PrintJobs()->Count(), 1);
  server.Stop();  // writes out the access log
  const QStringList logged = server.LoggedOperations();
  const QStringList after = logged.mid(logged.lastIndexOf("CUPS-Get-Classes"));
  EXPECT_EQ(after.count("Get-Jobs"), 0) << after.join(' ').toStdString();
  EXPECT_EQ(after.count("Get-Printer-Attributes"), 0) << after.join(' ').toStdString();
}

TEST_F(IppControl, JobStatesGiveTheWordsTheTreeLooksFor) {
  const QStringList ids = Held({"Held", "Pending"});
  server.Run("lp", {"-i", ids[1], "-H", "resume"});
  Select("P1");
  const auto jobs = control->PrintJobs();
  EXPECT_EQ(jobs->Item(ids[0]).Status(), "User Hold");
  EXPECT_EQ(jobs->Item(ids[1]).Status(), "Ready");
  EXPECT_EQ(jobs->Item(ids[1]).Flags(), 0);
}

enum class JobAction { Hold, Resume, Remove };

struct JobActionCase {
  const char* name;
  bool releasedFirst;  // the job is pending rather than held when the action comes
  JobAction action;
  bool answer;     // what Hold or Resume gives
  int stateAfter;  // the job's state on the server afterwards
};

class JobActions : public IppControl, public ::testing::WithParamInterface<JobActionCase> {};

TEST_P(JobActions, ReachTheServer) {
  const JobActionCase& c = GetParam();
  const QString id = Held({"Job"}).front();
  if (c.releasedFirst) server.Run("lp", {"-i", id, "-H", "resume"});
  Select("P1");
  INWPrintJob job = control->PrintJobs()->Item(id);
  switch (c.action) {
    case JobAction::Hold: EXPECT_EQ(job.Hold() != kOleFalse, c.answer); break;
    case JobAction::Resume: EXPECT_EQ(job.Resume() != kOleFalse, c.answer); break;
    case JobAction::Remove: control->PrintJobs()->Remove(id); break;
  }
  EXPECT_EQ(State(id.toInt()), c.stateAfter);
}

INSTANTIATE_TEST_SUITE_P(
    IppControl, JobActions,
    ::testing::Values(JobActionCase{"HoldPending", true, JobAction::Hold, true, IPP_JSTATE_HELD},
                      JobActionCase{"HoldHeld", false, JobAction::Hold, true, IPP_JSTATE_HELD},
                      JobActionCase{"ResumeHeld", false, JobAction::Resume, true, IPP_JSTATE_PENDING},
                      JobActionCase{"ResumePending", true, JobAction::Resume, false, IPP_JSTATE_PENDING},
                      JobActionCase{"RemoveHeld", false, JobAction::Remove, false, IPP_JSTATE_COMPLETED}),
    testing_support::RowName());

TEST_F(IppControl, AHeldJobReleasedGetsItsHoldUntilBack) {
  // Releasing through job-hold-until would leave the job marked held on the server.
  const QString id = Held({"Job"}).front();
  Select("P1");
  ASSERT_NE(control->PrintJobs()->Item(id).Resume(), kOleFalse);
  ASSERT_NE(control->PrintJobs()->Item(id).Hold(), kOleFalse);
  EXPECT_EQ(State(id.toInt()), IPP_JSTATE_HELD);
  EXPECT_EQ(control->PrintJobs()->Item(id).Status(), "User Hold");
}

TEST_F(IppControl, UnknownJobsFailWithTheServersMessage) {
  Select("P1");
  const auto jobs = control->PrintJobs();
  EXPECT_EQ(FailureOf([&] { jobs->Remove("9999"); }), "Job #9999 does not exist.");
  EXPECT_EQ(FailureOf([&] { jobs->Remove("abc"); }), "There is no job abc in the print queue.");
  EXPECT_EQ(FailureOf([&] { jobs->Item(QStringLiteral("9999")); }), "There is no job 9999 in the print queue.");
}

TEST_F(IppControl, RemoveAllCancelsEveryJobOfTheQueueOnly) {
  Held({"A", "B", "C"});
  const QString other = Held({"Other"}, "P2").front();
  Select("P1");
  control->PrintJobs()->RemoveAll();
  EXPECT_TRUE(ActiveJobIds(server, "P1").empty());
  EXPECT_EQ(ActiveJobIds(server, "P2"), std::vector<int>{other.toInt()});
}

TEST_F(IppControl, QueueSwitchesReachTheServer) {
  Select("P1");
  ASSERT_NE(control->ReleaseQueue(), kOleFalse);
  EXPECT_TRUE(PrinterEnabled(server, "P1"));
  ASSERT_NE(control->HoldQueue(), kOleFalse);
  EXPECT_FALSE(PrinterEnabled(server, "P1"));
  control->SetCanSubmitJobs(kOleFalse);
  EXPECT_FALSE(PrinterAccepting(server, "P1"));
  control->SetFullName({});
  Select("P1");
  EXPECT_EQ(control->CanSubmitJobs(), kOleFalse);
  EXPECT_NE(control->IsHeld(), kOleFalse);
  control->SetCanSubmitJobs(-7);  // any value but 0 is true
  EXPECT_TRUE(PrinterAccepting(server, "P1"));
}

struct MoveCase {
  const char* name;
  int from, to;            // positions in the queue of four jobs
  std::vector<int> order;  // positions of the original jobs, in the server's order afterwards
};

class Moves : public IppControl, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, PutTheJobInTheTargetsPlace) {
  const MoveCase& c = GetParam();
  const QStringList ids = Held({"J0", "J1", "J2", "J3"});
  Select("P1");
  const auto jobs = control->PrintJobs();
  jobs->Item(c.from).Move(jobs->Item(c.to).ID());
  std::vector<int> expected;
  for (int position : c.order) expected.push_back(ids[position].toInt());
  EXPECT_EQ(ActiveJobIds(server, "P1"), expected);
  // The program reads the same order.
  const auto after = control->PrintJobs();
  for (int i = 0; i < after->Count(); ++i)
    EXPECT_EQ(after->Item(i).ID().toInt(), expected[static_cast<std::size_t>(i)]);
}

INSTANTIATE_TEST_SUITE_P(IppControl, Moves,
                         ::testing::Values(MoveCase{"Up", 3, 1, {0, 3, 1, 2}}, MoveCase{"ToTheTop", 2, 0, {2, 0, 1, 3}},
                                           MoveCase{"Down", 0, 2, {1, 2, 0, 3}},
                                           MoveCase{"ToTheBottom", 1, 3, {0, 2, 3, 1}},
                                           MoveCase{"OntoItself", 2, 2, {0, 1, 2, 3}}),
                         testing_support::RowName());

TEST_F(IppControl, AMoveOntoAJobOfAnotherQueueFails) {
  const QString mine = Held({"Mine"}).front();
  const QString other = Held({"Other"}, "P2").front();
  Select("P1");
  const QString message = FailureOf([&] { control->PrintJobs()->Item(mine).Move(other); });
  EXPECT_TRUE(message.contains("is not in the print queue P1")) << message.toStdString();
  EXPECT_EQ(ActiveJobs(server, "P2").front().priority, 50);
}

// CUPS answers "not found" to CUPS-Get-Printers while it has no queue: it stays a CUPS server, whose
// queues come when they are added.
TEST(IppServerKind, ACupsServerWithoutQueuesIsStillACupsServer) {
  CupsdServer server;
  QString why;
  ASSERT_TRUE(server.Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
  std::optional<NetworkSetting> chosen(server.Uri());
  ASSERT_TRUE(chosen->Open(&why)) << why.toStdString();
  EXPECT_TRUE(network::Network().List(server.Tree(), {}).empty());
  ASSERT_TRUE(server.AddPrinter(QStringLiteral("P1")));
  const auto listed = network::Network().List(server.Tree(), {});
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].name, "P1");
  EXPECT_EQ(network::Network().Queue("NDS:\\\\" + server.Tree() + "\\P1", network::Reading::Kept).name, "P1");
  chosen.reset();
  server.Stop();  // writes out the access log
  const QStringList logged = server.LoggedOperations();
  EXPECT_FALSE(logged.contains("Get-Printers"))
      << "no print service was looked for: " << logged.join(' ').toStdString();
}

// The control on the queue of a printer's own IPP service, read at the printer's own URI.
class IppPrinterControl : public ControlOnServer {
 protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(printer.Start(&why)) << why.toStdString();
    Open(printer.Uri());
  }

  EvePrinter printer;
};

TEST_F(IppPrinterControl, SelectingThePrintersQueueGivesItsAttributesInThePrintersSpelling) {
  control->SetFullName("NDS:\\\\" + printer.Tree() + "\\eve");
  EXPECT_EQ(control->FullName(), printer.QueuePath());
  EXPECT_EQ(control->QueueName(), "Eve");
  EXPECT_EQ(control->Description(), "Eve") << "its printer-info";
  EXPECT_EQ(control->HostServer(), "NDS:\\\\" + printer.Tree() + "\\" + printer.Tree());
  EXPECT_EQ(control->IsHeld(), kOleFalse);
  EXPECT_NE(control->CanSubmitJobs(), kOleFalse);
  EXPECT_EQ(control->PrintJobs()->Count(), 0);
}

TEST_F(IppPrinterControl, AQueueThePrinterDoesNotHaveFailsWithItsName) {
  const QString message = FailureOf([&] { control->SetFullName("NDS:\\\\" + printer.Tree() + "\\Laser"); });
  EXPECT_EQ(message, "The print server " + printer.Tree() + " has no printer Laser.");
}

}  // namespace
