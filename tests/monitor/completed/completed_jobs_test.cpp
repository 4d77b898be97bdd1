// The Completed Jobs window on the simulated network: opened from the queue's menu, one per queue,
// its rows, what a screen reader hears of them, its reads (only while it is open, at the passes),
// and Reprint with each of its refusals.

#include "tests/support/completed_jobs_window.h"
#include "tests/support/named_cases.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/window_clicks.h"
#include "tests/support/window_test.h"

#include "monitor/ended_job_texts.h"
#include "monitor/job_info_text.h"
#include "platform/network/job_status.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using simnet::Operation;
using testing_support::PrintTo;

// Builds a job that ended on one fixed day at a quarter past `hour`, so hour 11 means 11:15. Its
// size is 4096 bytes, which the rows show as 4 KB. A nullopt owner or name stands for a value the
// server hid.
network::EndedJob Ended(const char* id, std::optional<QString> owner, std::optional<QString> name,
                        const QString& status, QStringList reasons, int hour, int pages, bool preserved) {
  return {QString::fromLatin1(id),
          std::move(owner),
          std::move(name),
          status,
          std::move(reasons),
          {},
          QDateTime(QDate(2026, 12, 30), QTime(hour, 15)),
          pages,
          4096,
          preserved};
}

// An end time as the rows show it.
QString At(int hour) { return EntryTimeText(QDateTime(QDate(2026, 12, 30), QTime(hour, 15)), QLocale::system()); }

// Q1 holds three ended jobs, newest first: 903 printed with its files kept, 902 cancelled with
// owner and name hidden and no files kept, 901 aborted with its files kept. The tests rely on
// these positions: row 0 can be reprinted, row 1 cannot.
class CompletedJobsWindow : public FixtureWindowTest {
 protected:
  void SetUp() override {
    FixtureWindowTest::SetUp();
    Q1().finished = {
        Ended("903", QStringLiteral("NDS:\\\\T\\ACME\\SALES\\JSMITH"), QStringLiteral("Report"),
              network::status::kCompleted, {QStringLiteral("job-completed-successfully")}, 11, 3, true),
        Ended("902", std::nullopt, std::nullopt, network::status::kCancelled, {QStringLiteral("job-canceled-by-user")},
              10, 0, false),
        Ended("901", QStringLiteral("NDS:\\\\T\\ACME\\SALES\\MBROWN"), QStringLiteral("Plan"),
              network::status::kAborted,
              {QStringLiteral("aborted-by-system"), QStringLiteral("processing-to-stop-point")}, 9, 0, true),
    };
    // Ended() takes no canceller, so it is set here. The name decides the wording: with it row 902
    // says "cancelled by ADMIN", while its reason alone would give just "cancelled".
    Q1().finished[1].cancelledBy = QStringLiteral("ADMIN");
    Start({kQ1, QStringLiteral(".Q2.ACME")});
    ShowMainWindow(*main);
  }
  // Opens Q1's window through the queue's menu. The result can be null, so callers assert on it
  // before using it. The wait makes sure the window is on screen before clicks and keys are sent
  // to it.
  TCompletedJobsForm* Open() {
    TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, Queue(0));
    if (form) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    return form;
  }
};

TEST_F(CompletedJobsWindow, ListsTheQueuesEndedJobsNewestFirstWithTheValuesTheServerHid) {
  TCompletedJobsForm* form = Open();
  ASSERT_NE(form, nullptr);
  // The choice made in the queue's menu has ended the halt that opening the menu set, so update
  // passes can run again.
  EXPECT_FALSE(main->MenuOpen);
  EXPECT_EQ(form->windowTitle(), "Completed Jobs - Q1.SALES.ACME");
  // Jobs 902 and 901 have 0 pages, which counts as not known and gives an empty cell, not a "0".
  EXPECT_EQ(ShownRows(*form),
            (QStringList{
                "903 | JSMITH.SALES.ACME | Report | printed | " + At(11) + " | 3 | 4 KB",
                "902 | hidden by the server | hidden by the server | cancelled by ADMIN | " + At(10) + " |  | 4 KB",
                "901 | MBROWN.SALES.ACME | Plan | aborted: stopped by the system | " + At(9) + " |  | 4 KB",
            }));
  EXPECT_EQ(form->StatusLine->text(), "3 completed jobs");
}

TEST_F(CompletedJobsWindow, EachCellIsHeardAsItShowsWithItsWholeRow) {
  TCompletedJobsForm* form = Open();
  ASSERT_NE(form, nullptr);
  // A row's cells come joined by " | ", so splitting gives back one text per column. The empty
  // pages cell stays in the list as an empty string and is compared like the others.
  const QStringList rows = ShownRows(*form);
  for (int row = 0; row < rows.size(); ++row) {
    const QStringList cells = rows[row].split(QStringLiteral(" | "));
    for (int column = 0; column < cells.size(); ++column) {
      EXPECT_EQ(HeardText(*form, row, column), cells[column]) << row << "," << column;
      // All cells of a row share the description of its first cell, so the whole row is heard
      // whichever cell is reached.
      EXPECT_EQ(HeardDescription(*form, row, column), HeardDescription(*form, row, 0));
    }
  }
  // The description has words for what the cell leaves empty: the blank pages cell of job 902 is
  // heard as "Pages not known".
  EXPECT_EQ(HeardDescription(*form, 1, 0),
            "Job 902, Owner hidden by the server, Name hidden by the server, Ended cancelled by ADMIN, "
            "When " +
                At(10) + ", Pages not known, Size 4 KB");
}

TEST_F(CompletedJobsWindow, ASecondChoiceRaisesTheQueuesWindowAndAnotherQueueHasItsOwn) {
  TCompletedJobsForm* first = Open();
  ASSERT_NE(first, nullptr);
  // The same pointer must come back: the second choice finds the form that is already open for the
  // queue and makes no new one.
  EXPECT_EQ(Open(), first);
  TCompletedJobsForm* other = OpenCompletedJobs(*main, answers, Queue(1));
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  // Q2 has no ended jobs, so the status line uses its wording for an empty list, not a count of 0.
  EXPECT_EQ(ShownRows(*other), QStringList());
  EXPECT_EQ(other->StatusLine->text(), "No completed jobs");
}

TEST_F(CompletedJobsWindow, ReadsOnlyWhileOpenAtTheUpdatePasses) {
  main->UpdateQ();
  EXPECT_EQ(net->Calls(Operation::EndedJobs), 0) << "nothing is read before the window opens";
  TCompletedJobsForm* form = Open();
  ASSERT_NE(form, nullptr);
  // Opening may read more than once, so the count reached here is only a base. The later checks
  // measure from it: one more for a pass with the window open, none after it has closed.
  const int opened = net->Calls(Operation::EndedJobs);
  EXPECT_GE(opened, 1);
  // Goes in at the front because the list is kept newest first: 904 ended at 12:15, 903 at 11:15.
  Q1().finished.insert(Q1().finished.begin(),
                       Ended("904", QStringLiteral("NDS:\\\\T\\ACME\\SALES\\LCHEN"), QStringLiteral("Memo"),
                             network::status::kCompleted, {}, 12, 1, true));
  main->UpdateQ();
  EXPECT_EQ(net->Calls(Operation::EndedJobs), opened + 1);
  ASSERT_EQ(ShownRows(*form).size(), 4);
  EXPECT_TRUE(ShownRows(*form)[0].startsWith("904 | LCHEN.SALES.ACME | Memo | printed"));
  ClickAsUser(form->CloseButton);
  // Closing may finish only as events run. The passes below must not start while the form can
  // still be found, or they could read for it once more.
  ASSERT_TRUE(PumpUntil([&] { return TCompletedJobsForm::Of(kQ1) == nullptr; }));
  main->UpdateQ();
  main->UpdateQ();
  EXPECT_EQ(net->Calls(Operation::EndedJobs), opened + 1) << "a closed window costs nothing";
}

TEST_F(CompletedJobsWindow, ClosesWhenItsQueueLeavesTheTree) {
  ASSERT_NE(Open(), nullptr);
  ChooseFromMenu(*main, answers, Queue(0), main->DeleteThisQueueMenu);
  main->UpdateQ();
  EXPECT_TRUE(PumpUntil([] { return TCompletedJobsForm::Of(kQ1) == nullptr; }));
}

// The queue leaves the tree while the row's menu is open, and passes run inside it: the window
// stays until the menu has closed, then goes at the next pass.
TEST_F(CompletedJobsWindow, ClosesOnlyOnceItsRowsMenuHasClosed) {
  TCompletedJobsForm* form = Open();
  ASSERT_NE(form, nullptr);
  // The queue's menu used by Open() has been counted already, so the row's menu shows up as one
  // more than this.
  const int menus = answers.Count(ui::ModalKind::Menu);
  // The answer has to be in place before the event is sent: the row's menu runs inside sendEvent
  // below, which returns only after this answer has closed it.
  answers.Then([&](const ui::ModalWindow& menu) {
    main->RemoveQueue(Queue(0));
    main->UpdateQ();
    EXPECT_TRUE(form->isVisible()) << "not closed under its own menu";
    qobject_cast<QMenu*>(menu.widget)->close();
  });
  const QRect cell = form->JobsTable->visualRect(form->JobsTable->model()->index(0, 1));
  QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                          form->JobsTable->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(form->JobsTable->viewport(), &click);
  EXPECT_EQ(answers.Count(ui::ModalKind::Menu), menus + 1);
  main->UpdateQ();
  EXPECT_TRUE(PumpUntil([] { return TCompletedJobsForm::Of(kQ1) == nullptr; }));
}

TEST_F(CompletedJobsWindow, AHeadingClickedSortsByItsColumn) {
  TCompletedJobsForm* form = Open();
  ASSERT_NE(form, nullptr);
  // The rows start as 903, 902, 901, so the opposite order after a single click shows that the
  // first click sorts upwards.
  ClickHeading(*form, static_cast<int>(EndedColumn::Id));
  QStringList ids;
  for (const QString& row : ShownRows(*form)) ids << row.section(QStringLiteral(" | "), 0, 0);
  EXPECT_EQ(ids, (QStringList{"901", "902", "903"}));
}

TEST_F(CompletedJobsWindow, ReprintPrintsAKeptJobAgainAndTheTreeShowsItAtTheNextPass) {
  TCompletedJobsForm* form = Open();
  ASSERT_NE(form, nullptr);
  // Row 1 is job 902, built with `preserved` false; row 0 is job 903, built with it true. The
  // button follows the selected row.
  ClickRow(*form, 1);
  EXPECT_FALSE(form->ReprintButton->isEnabled()) << "the server kept no files of job 902";
  ClickRow(*form, 0);
  ASSERT_TRUE(form->ReprintButton->isEnabled());
  // The reprinted job joins the end of its queue, so this count is also its index after the pass:
  // with three jobs before, it is child 3.
  const int jobsBefore = Queue(0)->childCount();
  ClickAsUser(form->ReprintButton);
  EXPECT_EQ(form->StatusLine->text(), "Job 903 is printing again.");
  // Success is told in the status line alone; a message box is kept for refusals.
  EXPECT_EQ(answers.Count(ui::ModalKind::MessageBox), 0);
  main->UpdateQ();
  ASSERT_EQ(Queue(0)->childCount(), jobsBefore + 1);
  EXPECT_EQ(TMain::JobData(Queue(0)->Child(jobsBefore))->JobID, "903");
  EXPECT_EQ(Queue(0)->Child(jobsBefore)->text(0), "JSMITH.SALES.ACME  (Report)");
  EXPECT_FALSE(ShownRows(*form).join('\n').contains("903 |")) << "it has not ended any more";
}

TEST_F(CompletedJobsWindow, TheRowsMenuReprintsByKeyboardToo) {
  TCompletedJobsForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->JobsTable->setFocus();
  // The two keys end on row 0 whether the first one lands on row 0 or on row 1, because Up stops
  // at the top row.
  QTest::keyClick(form->windowHandle(), Qt::Key_Down);
  QTest::keyClick(form->windowHandle(), Qt::Key_Up);
  ASSERT_EQ(form->JobsTable->currentIndex().row(), 0);
  // Works the menu from inside its own loop: Reprint is made the active item and Return triggers
  // it, so the mouse is not used.
  answers.Then([&](const ui::ModalWindow& menu) {
    EXPECT_TRUE(form->RowMenuReprint->isEnabled());
    qobject_cast<QMenu*>(menu.widget)->setActiveAction(form->RowMenuReprint);
    QTest::keyClick(qobject_cast<QMenu*>(menu.widget), Qt::Key_Return);
  });
  const QRect cell = form->JobsTable->visualRect(form->JobsTable->model()->index(0, 1));
  // The Keyboard reason marks this as a request from the menu key. The event still carries a
  // position, here the middle of a cell in job 903's row.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, cell.center(),
                            form->JobsTable->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(form->JobsTable->viewport(), &menuKey);
  EXPECT_EQ(form->StatusLine->text(), "Job 903 is printing again.");
}

// The server's refusals, each met after the row was read: the window still offers Reprint.
struct RefusalCase {
  const char* name;
  // Changes the queue on the server's side between the reading of the row and the click on
  // Reprint.
  std::function<void(simnet::SimQueue&)> meanwhile;
  // The expected text of the box, with %1 where the queue's name goes.
  const char* says;
};

class ReprintRefusals : public CompletedJobsWindow, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReprintRefusals, GetABoxOfTheirOwn) {
  TCompletedJobsForm* form = Open();
  ASSERT_NE(form, nullptr);
  ClickRow(*form, 0);
  ASSERT_TRUE(form->ReprintButton->isEnabled());
  // No pass is asked for between this change and the click, so the form still holds the old row
  // and its button stays enabled. The refusal therefore comes from the request itself, not from
  // the row's own data.
  GetParam().meanwhile(Q1());
  ClickAsUser(form->ReprintButton);
  ASSERT_EQ(answers.Count(ui::ModalKind::MessageBox), 1);
  const ui::ModalWindow& box = answers.Seen().back();
  EXPECT_EQ(box.caption, "Could not reprint job 903");
  EXPECT_EQ(box.text, QString::fromUtf8(GetParam().says).arg(kQ1));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReprintRefusals,
    ::testing::Values(
        RefusalCase{
            "FilesGone", [](simnet::SimQueue& q) { q.finished[0].preserved = false; },
            "The print server no longer keeps the files of job 903 of the print queue %1: it cannot be printed again."},
        RefusalCase{
            "Purged", [](simnet::SimQueue& q) { q.finished.erase(q.finished.begin()); },
            "The print server no longer knows job 903 of the print queue %1: it has been removed from its history."},
        RefusalCase{"PrintingAgainAlready",
                    [](simnet::SimQueue& q) {
                      // Moves 903 from the ended jobs to the queue's current ones, as if it had
                      // already been reprinted elsewhere. It has to leave the ended list too, so
                      // that the server knows it only as a job still printing.
                      network::Job again;
                      again.id = QStringLiteral("903");
                      again.details.Edit().status = network::status::kPrinting;
                      q.jobs.push_back(again);
                      q.finished.erase(q.finished.begin());
                    },
                    "Job 903 of the print queue %1 has not finished yet: it can be printed again once it has ended."}),
    testing_support::RowName());

// Stands outside the fixture because that one has already started the program without /KIOSK when
// a test body begins. The network and the answerer are therefore set up here, before the program
// starts.
TEST(CompletedJobsKiosk, TheQueueMenuKeepsItsItemUnderKiosk) {
  InstallFixtureNetwork();
  ModalAnswerer answers;
  std::unique_ptr<TMain> main = StartProgram({kQ1, QStringLiteral("/KIOSK")});
  ShowMainWindow(*main);
  EXPECT_EQ(main->QueueMenu->actions().last(), main->QueueMenu_CompletedJobs);
  EXPECT_NE(OpenCompletedJobs(*main, answers, main->TreeView1->TopNode(0)), nullptr);
}

}  // namespace
