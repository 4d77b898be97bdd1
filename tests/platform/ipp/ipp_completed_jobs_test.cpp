// The Completed Jobs window on a private cupsd that keeps its job history: jobs printed through a
// slow backend that tells its pages, one cancelled by another user, one aborted by its backend,
// another user's jobs whose names and owners the server keeps private; Reprint and the server's
// refusals; and on a printer's own IPP service.

#include "tests/servers/server_view.h"
#include "tests/support/completed_jobs_window.h"
#include "tests/servers/ippeveprinter_fixture.h"
#include "tests/support/network_setting.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/window_clicks.h"
#include "tests/support/window_test.h"

#include "monitor/ended_job_texts.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

constexpr int kEndedWithinMs = 20000;

QString PathOf(const QString& tree, const QString& printer) { return "NDS:\\\\" + tree + "\\" + printer; }

// A row's cell as shown.
QString Cell(const QString& row, EndedColumn column) {
  return row.section(QStringLiteral(" | "), static_cast<int>(column), static_cast<int>(column));
}

class CupsdCompletedJobs : public ProgramTest {
 protected:
  virtual CupsdServer::Policy Policy() const { return CupsdServer::Policy::Open; }
  // The user the program's requests name, when not this process's own: root, whom the server
  // counts among its administrators, sees every job whole and may print any again.
  virtual QString Viewer() const { return {}; }
  void SetUp() override {
    if (!Viewer().isEmpty()) cupsSetUser(Viewer().toUtf8().constData());
    QString why;
    ASSERT_TRUE(server.Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
    // P1 prints each job as two pages, slowly enough to be seen printing; P2's backend fails and
    // the printer aborts the job.
    ASSERT_TRUE(server.AddTestPrinter(
        "P1", {"PAGE: 1 1", "INFO: Printing page 1", "ATTR: job-media-progress=50", "wait", "PAGE: 2 1"}));
    ASSERT_TRUE(server.AddTestPrinter("P2", {"exit 1"}));
    server.Run("lpadmin", {"-p", "P2", "-o", "printer-error-policy=abort-job"});
    // The printers made, the server goes on under the policy of the test.
    if (Policy() != CupsdServer::Policy::Open) {
      ASSERT_TRUE(server.Start(Policy(), &why)) << why.toStdString();
    }
    ASSERT_TRUE(chosen.emplace(server.Uri()).Open(&why)) << why.toStdString();
    main = StartProgram({PathOf(server.Tree(), "P1"), PathOf(server.Tree(), "P2")});
    ShowMainWindow(*main);
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 2);
  }
  void TearDown() override {
    main.reset();
    chosen.reset();
    cupsSetUser(nullptr);
  }
  // A job of the program's user.
  QString SubmitOwn(const QString& printer, const QString& title, QStringList options = {}) {
    if (!Viewer().isEmpty()) options << "-U" << Viewer();
    return server.Submit(printer, title, options);
  }
  bool PassUntil(const std::function<bool()>& done, int ms = kEndedWithinMs) {
    return testing_support::PassUntil(*main, done, ms);
  }
  bool Ended(const QString& printer) {
    return PassUntil([&] { return ActiveJobs(server, printer).empty(); });
  }
  // Prints a job of the user's own on P1 to its end, watching it print.
  QString PrintReport() {
    const QString id = SubmitOwn("P1", "Report");
    EXPECT_TRUE(PassUntil([&] { return Queue(0)->childCount() == 1 && Queue(0)->Child(0)->toolTip(0) != ""; }));
    server.Proceed("P1");
    EXPECT_TRUE(Ended("P1"));
    return id;
  }
  // Prints a job of another user's on P1 to its end.
  QString PrintTheirs() {
    const QString id = server.Submit("P1", "Payroll", {"-U", "alice"});
    if (!PassUntil([&] { return !ActiveJobs(server, "P1").empty(); })) return {};
    server.Proceed("P1");
    return Ended("P1") ? id : QString();
  }
  QString ShownRow(TCompletedJobsForm& form, const QString& id) {
    for (const QString& row : ShownRows(form))
      if (Cell(row, EndedColumn::Id) == id) return row;
    return {};
  }

  CupsdServer server;
  std::optional<NetworkSetting> chosen;
};

TEST_F(CupsdCompletedJobs, ShowHowEachJobEndedNewestFirstWithItsPages) {
  const QString user = QString::fromUtf8(cupsUser());
  const QString report = PrintReport();
  const QString memo = PrintReport();
  // A job of the user's own, cancelled by someone else while the program watches.
  const QString letter = server.SubmitHeld("P1", "Letter");
  ASSERT_TRUE(PassUntil([&] { return Queue(0)->childCount() == 1; }));
  server.Run("cancel", {"-U", "bob", "P1-" + letter});
  ASSERT_TRUE(Ended("P1"));
  const QString invoice = server.Submit("P2", "Invoice");
  ASSERT_TRUE(Ended("P2"));

  TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, Queue(0));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(RowsIn(*form));
  ASSERT_TRUE(PassUntil([&] {
    return Cell(ShownRow(*form, report), EndedColumn::Pages) == "2" &&
           Cell(ShownRow(*form, memo), EndedColumn::Pages) == "2";
  })) << ShownRows(*form).join('\n').toStdString();
  QStringList ids;
  for (const QString& row : ShownRows(*form)) ids << Cell(row, EndedColumn::Id);
  EXPECT_EQ(ids, (QStringList{letter, memo, report})) << "newest first";
  EXPECT_EQ(ShownRow(*form, report).section(" | ", 1, 3), user + " | Report | printed");
  EXPECT_EQ(ShownRow(*form, letter).section(" | ", 1, 3), user + " | Letter | cancelled by bob");
  EXPECT_EQ(Cell(ShownRow(*form, letter), EndedColumn::Pages), "") << "none printed: not known, never 0";
  EXPECT_FALSE(Cell(ShownRow(*form, report), EndedColumn::Ended).isEmpty());

  TCompletedJobsForm* aborted = OpenCompletedJobs(*main, answers, Queue(1));
  ASSERT_NE(aborted, nullptr);
  ASSERT_TRUE(RowsIn(*aborted));
  EXPECT_EQ(ShownRows(*aborted).size(), 1);
  EXPECT_TRUE(Cell(ShownRow(*aborted, invoice), EndedColumn::Ending).startsWith("aborted"))
      << ShownRows(*aborted).join('\n').toStdString();
  // Each job's pages were asked once: passes now ask for the lists alone.
  server.Mark();
  PassUntil([] { return false; }, 2500);
  server.Mark();
  server.Stop();
  const QStringList passes = server.LoggedAfterMark(0);
  EXPECT_EQ(passes.count("Get-Job-Attributes"), 0) << passes.join(' ').toStdString();
  EXPECT_GE(passes.count("Get-Jobs"), 2) << passes.join(' ').toStdString();
}

// A user of the server who is none of its administrators, as most users are.
class CupsdCompletedJobsOfAUser : public CupsdCompletedJobs {
 protected:
  QString Viewer() const override { return QStringLiteral("swviewer"); }
};

TEST_F(CupsdCompletedJobsOfAUser, SeeTheirOwnJobsWholeAndWhatTheServerKeepsPrivateOfOthersHidden) {
  const QString own = PrintReport();
  const QString theirs = PrintTheirs();
  ASSERT_FALSE(theirs.isEmpty());
  TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, Queue(0));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(PassUntil([&] { return ShownRows(*form).size() == 2; }));
  EXPECT_EQ(ShownRow(*form, own).section(" | ", 1, 3), "swviewer | Report | printed");
  EXPECT_EQ(ShownRow(*form, theirs).section(" | ", 1, 3), "hidden by the server | hidden by the server | printed");
  EXPECT_EQ(HeardDescription(*form, 0, 0).count("hidden by the server"), 2)
      << HeardDescription(*form, 0, 0).toStdString();
}

TEST_F(CupsdCompletedJobs, ReprintPrintsAKeptJobAgainAndTheTreeShowsItAtTheNextPass) {
  const QString report = PrintReport();
  TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, Queue(0));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(RowsIn(*form));
  ClickRow(*form, 0);
  ASSERT_TRUE(form->ReprintButton->isEnabled()) << "the server keeps the files of its jobs for a day";
  ClickAsUser(form->ReprintButton);
  EXPECT_EQ(form->StatusLine->text(), "Job " + report + " is printing again.");
  EXPECT_EQ(answers.Count(ui::ModalKind::MessageBox), 0);
  ASSERT_EQ(ActiveJobIds(server, "P1"), std::vector<int>{report.toInt()});
  main->UpdateQ();
  ASSERT_EQ(Queue(0)->childCount(), 1);
  EXPECT_EQ(TMain::JobData(Queue(0)->Child(0))->JobID, report);
  // Printing again, it is not finished: the row read before says otherwise, the server refuses.
  ClickAsUser(form->ReprintButton);
  ASSERT_EQ(answers.Count(ui::ModalKind::MessageBox), 1);
  EXPECT_EQ(answers.Seen().back().text, "Job " + report +
                                            " of the print queue P1 has not finished yet: it can be "
                                            "printed again once it has ended.");
  server.Proceed("P1");
}

TEST_F(CupsdCompletedJobs, AJobPurgedMeanwhileIsSaidToBeGone) {
  const QString report = PrintReport();
  TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, Queue(0));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(RowsIn(*form));
  ClickRow(*form, 0);
  server.Run("cancel", {"-a", "-x", "P1"});  // the queue's history purged
  ClickAsUser(form->ReprintButton);
  ASSERT_EQ(answers.Count(ui::ModalKind::MessageBox), 1);
  EXPECT_EQ(answers.Seen().back().caption, "Could not reprint job " + report);
  EXPECT_EQ(answers.Seen().back().text, "The print server no longer knows job " + report +
                                            " of the print queue P1: it has been removed from its history.");
  EXPECT_TRUE(PassUntil([&] { return ShownRows(*form).isEmpty(); })) << "gone from the list at the next passes";
}

TEST_F(CupsdCompletedJobs, PrintingJobsProgressIsInTheInfoBoxAndHeardInTheRow) {
  server.Submit("P1", "Report");
  const auto heard = [&] {
    return Queue(0)->childCount() == 1 ? Queue(0)->Child(0)->data(0, Qt::AccessibleDescriptionRole).toString()
                                       : QString();
  };
  ASSERT_TRUE(PassUntil([&] { return heard() == "printing, page 1, 50% done, Printing page 1"; }))
      << heard().toStdString();
  TTreeNode* job = Queue(0)->Child(0);
  EXPECT_EQ(job->toolTip(0), "page 1, 50% done, Printing page 1");
  EXPECT_EQ(job->text(0), QString::fromUtf8(cupsUser()) + "  (Report)") << "the node's text stays as it is";
  ChooseFromMenu(*main, answers, job, main->JobMenuInfo);
  ASSERT_EQ(answers.Seen().size(), 2U);
  EXPECT_TRUE(answers.Seen()[1].text.endsWith("\r\nProgress:\tpage 1, 50% done, Printing page 1"))
      << answers.Seen()[1].text.toStdString();
  server.Proceed("P1");
}

TEST_F(CupsdCompletedJobs, NothingIsAskedOfTheHistoryWhileNoWindowShowsIt) {
  PrintReport();
  const QString queue = TMain::QueueData(Queue(0))->FullName;
  PassUntil([] { return false; }, 1500);  // what the job's end asks is asked by now
  server.Mark();
  PassUntil([] { return false; }, 2500);
  server.Mark();
  TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, Queue(0));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(RowsIn(*form));
  PassUntil([] { return false; }, 2500);
  form->close();
  ASSERT_TRUE(PumpUntil([&] { return !TCompletedJobsForm::Of(queue); }));
  CatchUpWithServers();
  server.Mark();
  PassUntil([] { return false; }, 2500);
  server.Mark();
  server.Stop();
  for (int closed : {0, 2})
    EXPECT_EQ(server.LoggedAfterMark(closed).count("Get-Jobs"), 0)
        << server.LoggedAfterMark(closed).join(' ').toStdString();
  EXPECT_GE(server.LoggedAfterMark(1).count("Get-Jobs"), 2) << "a read each pass while open";
}

// On the stock policy another user's job is theirs to print again: the server asks for a password,
// as for the other commands.
class StockCupsdCompletedJobs : public CupsdCompletedJobsOfAUser {
 protected:
  CupsdServer::Policy Policy() const override { return CupsdServer::Policy::Stock; }
};

TEST_F(StockCupsdCompletedJobs, SomeoneElsesJobAsksForAPasswordAndWithoutOneIsNotPrinted) {
  const QString theirs = PrintTheirs();
  ASSERT_FALSE(theirs.isEmpty());
  TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, Queue(0));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(RowsIn(*form));
  ClickRow(*form, 0);
  ASSERT_TRUE(form->ReprintButton->isEnabled());
  answers.Clear();
  ClickAsUser(form->ReprintButton);  // the password dialog is cancelled, then the box closed
  ASSERT_GE(answers.Seen().size(), 2U);
  EXPECT_EQ(answers.Seen().front().kind, ui::ModalKind::Dialog) << "the password question";
  EXPECT_EQ(answers.Seen().back().caption, "Could not reprint job " + theirs);
  EXPECT_TRUE(ActiveJobs(server, "P1").empty());
}

TEST(EvePrinterCompletedJobs, ListsThePrintersEndedJobsWithTheirDates) {
  EvePrinter printer;
  QString why;
  ASSERT_TRUE(printer.Start(&why)) << why.toStdString();
  const QString id = printer.Submit(QStringLiteral("Report"));
  ASSERT_FALSE(id.isEmpty());
  printer.Cancel(id);
  ASSERT_TRUE(PumpUntil([&] { return !printer.Jobs(EvePrinter::Which::Completed).empty(); }, kEndedWithinMs));
  NetworkSetting chosen(printer.Uri());
  ASSERT_TRUE(chosen.Open(&why)) << why.toStdString();
  ModalAnswerer answers;
  std::unique_ptr<TMain> main = StartProgram({printer.QueuePath()});
  ShowMainWindow(*main);
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, main->TreeView1->TopNode(0));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(PumpUntil(
      [&] {
        main->UpdateQ();
        return !ShownRows(*form).isEmpty();
      },
      kEndedWithinMs));
  const QString row = ShownRows(*form).front();
  EXPECT_EQ(Cell(row, EndedColumn::Id), id);
  EXPECT_EQ(row.section(" | ", 2, 3), "Report | cancelled");
  // The printer counts its times from its start: the date is its own date-time-at-completed.
  EXPECT_FALSE(Cell(row, EndedColumn::Ended).isEmpty());
  main.reset();
}

}  // namespace
