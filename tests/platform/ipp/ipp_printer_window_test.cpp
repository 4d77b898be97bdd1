// The main window watching the queue of a printer's own IPP service: ippeveprinter, the IPP
// Everywhere reference printer, printing one job. The printer offers cancelling jobs but none of
// the other commands: each of those is refused with its message before anything is sent.

#include "resources/resources.h"
#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/tree_clicks.h"
#include "tests/servers/ippeveprinter_fixture.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/named_cases.h"

#include <cups/cups.h>

#include <QAction>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// The operations that only read.
bool OnlyReads(const QStringList& operations) {
  return std::all_of(operations.begin(), operations.end(), [](const QString& operation) {
    return operation == QLatin1String("Get-Jobs") || operation == QLatin1String("Get-Printer-Attributes");
  });
}

class IppPrinterWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(printer.Start(&why)) << why.toStdString();
    job = printer.Submit(QStringLiteral("Report"));
    ASSERT_FALSE(job.isEmpty()) << "the printer refused the job";
    ASSERT_TRUE(PumpUntil([&] { return Printing(); })) << "the job is printing";
    ASSERT_TRUE(chosen.emplace(printer.Uri()).Open(&why)) << why.toStdString();
    main = StartProgram({printer.QueuePath()});
    ShowMainWindow(*main);
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1) << "the printer's queue was read at start-up";
  }
  void TearDown() override {
    main.reset();
    chosen.reset();
  }
  bool Printing() const {
    const auto jobs = printer.Jobs();
    return jobs.size() == 1 && jobs[0].id == job && jobs[0].state == QLatin1String("processing");
  }
  TTreeNode* Queue() const { return main->TreeView1->TopNode(0); }
  TTreeNode* Job() const { return Queue()->Child(0); }
  QStringList PrintingTree() const { return {"Eve", "  " + QString::fromUtf8(cupsUser()) + "  (Report)"}; }
  // The windows shown after the first one (the menu).
  std::vector<ui::ModalWindow> AfterMenu() const {
    if (answers.Seen().empty()) return {};
    return {answers.Seen().begin() + 1, answers.Seen().end()};
  }
  // The operations the printer answered since the last call.
  QStringList NewOperations() {
    const QStringList all = printer.LoggedOperations();
    const QStringList added = all.mid(logged_);
    logged_ = static_cast<int>(all.size());
    return added;
  }
  // The same, once the printer's log shows `operation`: the printer writes a request's line
  // after it has answered it.
  QStringList NewOperationsWith(const char* operation) {
    QStringList added;
    PumpUntil([&] { return (added += NewOperations()).contains(QLatin1String(operation)); }, 5000);
    return added;
  }
  // Shows in the tree what the printer's watcher has read by now: a printer offers no events, so
  // its queue is read again for each read of the window, and that read shows at the next one.
  void ShowLatest() {
    for (int pass = 0; pass < 2; ++pass) {
      main->UpdateQ();
      CatchUpWithServers();
    }
    main->UpdateQ();
  }

  EvePrinter printer;
  QString job;
  ModalAnswerer answers;
  std::optional<NetworkSetting> chosen;
  std::unique_ptr<TMain> main;

 private:
  int logged_ = 0;
};

TEST_F(IppPrinterWindow, TheTreeShowsThePrintersJobWithItsOwnerNameAndThePrintingPicture) {
  EXPECT_EQ(TreeTexts(*main), PrintingTree());
  EXPECT_EQ(TMain::JobData(Job())->JobID, job);
  EXPECT_EQ(Job()->ImageIndex(), resources::kPrintingImage);
  EXPECT_EQ(TMain::QueueData(Queue())->FullName, printer.QueuePath());
  ShowLatest();
  const QStringList sent = NewOperations();
  EXPECT_FALSE(sent.contains("Create-Printer-Subscriptions")) << "a printer is not asked for events";
  EXPECT_EQ(sent.count("CUPS-Get-Printers"), 1)
      << "what the server is was asked once: " << sent.join(' ').toStdString();
}

TEST_F(IppPrinterWindow, InfoShowsWhatThePrinterSendsOfTheJobAndNothingForWhatItDoesNot) {
  const QStringList lines = InfoLines(*main, answers, Job());
  ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], "Owner:\t\t" + QString::fromUtf8(cupsUser()));
  EXPECT_EQ(lines[1], "Description:\tReport");
  EXPECT_EQ(lines[2], "Banner:\t\t") << "the printer has no start sheets";
  EXPECT_EQ(lines[5], "Flags:\t\t");
  // Its time-at-creation counts from the printer's start: the entry is the job's creation date.
  const auto jobs = *network::Network().Jobs(printer.QueuePath(), network::Reading::Kept);
  ASSERT_EQ(jobs.size(), 1U);
  EXPECT_LE(std::abs(jobs[0].entryTime.secsTo(QDateTime::currentDateTime())), 60);
  EXPECT_FALSE(main->MenuOpen);
}

TEST_F(IppPrinterWindow, DeleteCancelsThePrintingJobOnThePrinter) {
  ASSERT_TRUE(Printing()) << "the job prints when Delete is chosen";
  ChooseFromMenu(*main, answers, Job(), main->JobMenuDelete);
  EXPECT_TRUE(AfterMenu().empty()) << AfterMenu()[0].text.toStdString();
  EXPECT_TRUE(main->StatusBar->currentMessage().isEmpty()) << main->StatusBar->currentMessage().toStdString();
  EXPECT_TRUE(PumpUntil([&] { return printer.Jobs().empty(); }, 15000)) << "the printer stopped printing it";
  // The printer's own account: the job ended cancelled, neither printed to its end nor aborted.
  const auto ended = printer.Jobs(EvePrinter::Which::Completed);
  ASSERT_EQ(ended.size(), 1U);
  EXPECT_EQ(ended[0].id, job);
  EXPECT_EQ(ended[0].state, "canceled") << printer.LoggedOperations().join(' ').toStdString();
  ShowLatest();
  EXPECT_EQ(TreeTexts(*main), QStringList{"Eve"});
  EXPECT_FALSE(main->MenuOpen);
}

TEST_F(IppPrinterWindow, DeleteAllJobsCancelsEachJobWhereThePrinterCancelsNoQueueAtOnce) {
  NewOperations();
  ChooseFromMenu(*main, answers, Queue(), main->DeleteAllJobsMenu);
  EXPECT_TRUE(AfterMenu().empty()) << AfterMenu()[0].text.toStdString();
  const QStringList sent = NewOperationsWith("Cancel-Job");
  EXPECT_EQ(sent.count("Cancel-Job"), 1) << sent.join(' ').toStdString();
  QStringList others = sent;
  others.removeAll(QStringLiteral("Cancel-Job"));
  EXPECT_TRUE(OnlyReads(others)) << "the pause is left as it was, unasked: " << others.join(' ').toStdString();
  EXPECT_TRUE(PumpUntil([&] { return printer.Jobs().empty(); }, 15000));
  EXPECT_FALSE(main->MenuOpen);
}

// Where a refusal shows: the status bar for Hold and Release, a box for the rest.
enum class Shown { StatusBar, Box };

struct RefusalCase {
  const char* name;
  QAction* TMain::*item;  // chosen from the menu of the job or the queue; none for the drop
  bool onJob;
  Shown shown;
  const char* caption;  // of the box
  const char* message;
};

class IppPrinterRefusals : public IppPrinterWindow, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  // The printer takes one job at a time: the job is dropped onto its own place, which is a move
  // all the same.
  void DropOntoItself() {
    main->TreeView1->SetSelected(Job());
    const QPoint at = PointOn(*main, Job(), ui::Hit::OnLabel);
    ASSERT_TRUE(main->TreeView1DragOver(at));
    main->TreeView1DragDrop(at);
  }
};

TEST_P(IppPrinterRefusals, ShowTheirMessageAndChangeNothing) {
  const RefusalCase& c = GetParam();
  NewOperations();
  if (c.item) {
    ChooseFromMenu(*main, answers, c.onJob ? Job() : Queue(), (*main).*c.item);
  } else {
    DropOntoItself();
  }
  const QStringList sent = NewOperations();
  EXPECT_TRUE(OnlyReads(sent)) << "refused before sending: " << sent.join(' ').toStdString();
  std::vector<ui::ModalWindow> boxes;
  for (const ui::ModalWindow& window : answers.Seen())
    if (window.kind != ui::ModalKind::Menu) boxes.push_back(window);
  if (c.shown == Shown::StatusBar) {
    EXPECT_EQ(main->StatusBar->currentMessage(), QString::fromUtf8(c.message));
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
  } else {
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(boxes[0].icon, ui::Icon::Error);
  }
  EXPECT_TRUE(Printing()) << "the job prints on";
  ShowLatest();
  EXPECT_EQ(TreeTexts(*main), PrintingTree());
  EXPECT_EQ(Job()->ImageIndex(), resources::kPrintingImage);
  EXPECT_FALSE(main->MenuOpen);
  // The queue's menu shows the printer as it was: printing and taking jobs.
  bool paused = true, accepting = false;
  ChooseFromMenu(*main, answers, Queue(), nullptr, [&] {
    paused = main->QueueMenu_HoldQueue_Menu->isChecked();
    accepting = main->QueueMenu_CanSubmitJobs_Menu->isChecked();
  });
  EXPECT_FALSE(paused);
  EXPECT_TRUE(accepting);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, IppPrinterRefusals,
    ::testing::Values(RefusalCase{"Hold", &TMain::JobMenuHold, true, Shown::StatusBar, "",
                                  "Could not pause job: The printer Eve does not offer holding jobs."},
                      RefusalCase{"Release", &TMain::JobMenuRelease, true, Shown::StatusBar, "",
                                  "Could not resume job: The printer Eve does not offer releasing jobs."},
                      RefusalCase{"Drop", nullptr, true, Shown::Box, "Spoolwarden",
                                  "Could not move job because\nThe printer Eve does not offer moving jobs."},
                      RefusalCase{"Pause", &TMain::QueueMenu_HoldQueue_Menu, false, Shown::Box, "Eve",
                                  "The printer Eve does not offer pausing its queue."},
                      RefusalCase{"CloseToNewJobs", &TMain::QueueMenu_CanSubmitJobs_Menu, false, Shown::Box, "Eve",
                                  "The printer Eve does not offer closing its queue to new jobs."}),
    testing_support::RowName());

}  // namespace
