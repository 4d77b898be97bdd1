// What assistive technology reads of the windows, through Qt's accessibility interfaces: the main
// window as a window with its title, the trees and their columns by name, and the state of each
// queue, job and directory object in words.

#include "dialogs/add_queue_unit.h"
#include "tests/platform/nwlib/browse_tree_probe.h"
#include "tests/support/named_cases.h"
#include "tests/support/window_test.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using network::ObjectClass;
using testing_support::PrintTo;

// A user's directory path up to the last part: with "A" added, the tree shows it turned round and
// without the tree name, as "A.SALES.ACME".
const QString kUser = QStringLiteral("NDS:\\\\T\\ACME\\SALES\\");

// Records a failure and returns null when Qt has no interface for the object, so callers check
// before they go on. Qt owns the interface; nobody here deletes it.
QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  if (!face) ADD_FAILURE() << "no accessible interface for " << object->objectName().toStdString();
  return face;
}

// What a screen reader reads of each row shown: "name: description".
QStringList Rows(QTreeWidget* tree) {
  QStringList rows;
  QAccessibleInterface* face = Accessible(tree);
  if (!face) return rows;
  // A tree's accessible children include header cells as well as rows, so the role decides what is
  // taken.
  for (int i = 0; i < face->childCount(); ++i) {
    QAccessibleInterface* row = face->child(i);
    if (row && row->role() == QAccessible::TreeItem)
      rows << row->text(QAccessible::Name) + QStringLiteral(": ") + row->text(QAccessible::Description);
  }
  return rows;
}

class ScreenReader : public FixtureWindowTest {
 protected:
  // The program's window on the screen, where a screen reader finds it.
  void Show(const QStringList& arguments = {}) {
    Start(arguments);
    main->show();
    // Lets the events that showing the window has queued run before the tests read from it.
    QCoreApplication::processEvents();
  }
};

TEST_F(ScreenReader, ReadsTheMainWindowAsAWindowWithItsTitle) {
  Show();
  QAccessibleInterface* window = Accessible(main.get());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Spoolwarden");
  // The link has to hold both ways, from the window to its child and back; a window without
  // children fails here too.
  EXPECT_EQ(window->child(0) ? window->child(0)->parent() : nullptr, window);
}

TEST_F(ScreenReader, NamesTheTreeAndItsColumnWhileTheHeaderStaysHidden) {
  Show({kQ1});
  QAccessibleInterface* tree = Accessible(main->TreeView1);
  // Both pointers are checked, since the column's name is read through the table interface.
  ASSERT_TRUE(tree && tree->tableInterface());
  EXPECT_EQ(tree->role(), QAccessible::Tree);
  EXPECT_EQ(tree->text(QAccessible::Name), "Print queues");
  EXPECT_EQ(tree->tableInterface()->columnDescription(0), "Queue or job");
  EXPECT_TRUE(main->TreeView1->isHeaderHidden());
}

TEST_F(ScreenReader, SaysTheStateOfEachJobInWords) {
  // Six states cover the wordings: both kinds of hold are read as "held", printing and ready in
  // lower case, while "Adding" and "Stopped" are read out as they came.
  Q1().jobs = {MakeJob("1", kUser + "A", "Report", "Printing"), MakeJob("2", kUser + "B", "Letter", "Ready"),
               MakeJob("3", kUser + "C", "Memo", "User Hold"),  MakeJob("4", kUser + "D", "Scan", "Operator Hold"),
               MakeJob("5", kUser + "E", "Draft", "Adding"),    MakeJob("6", kUser + "F", "Old", "Stopped")};
  Show({kQ1});
  EXPECT_EQ(Rows(main->TreeView1),
            (QStringList{"Q1: 6 jobs", "A.SALES.ACME  (Report): printing", "B.SALES.ACME  (Letter): ready",
                         "C.SALES.ACME  (Memo): held", "D.SALES.ACME  (Scan): held", "E.SALES.ACME  (Draft): Adding",
                         "F.SALES.ACME  (Old): Stopped"}));
}

TEST_F(ScreenReader, FollowsAJobWhoseStateChangesInPlace) {
  Q1().jobs = {MakeJob("1", kUser + "A", "Report", "Ready")};
  Show({kQ1});
  // Asserted first, so that the later reading proves a change and not just a state that was there
  // from the start.
  ASSERT_EQ(Rows(main->TreeView1), (QStringList{"Q1: 1 job", "A.SALES.ACME  (Report): ready"}));
  // The job keeps its number "1" and changes its status alone, so the pass meets the same job
  // again.
  Q1().jobs = {MakeJob("1", kUser + "A", "Report", "Printing")};
  // Runs an update pass directly, so the test need not wait for the timer.
  main->UpdateQ();
  QCoreApplication::processEvents();
  EXPECT_EQ(Rows(main->TreeView1), (QStringList{"Q1: 1 job", "A.SALES.ACME  (Report): printing"}));
}

TEST_F(ScreenReader, SaysWhyAQueueNeedsAttentionAndWhatTheServerSaysOfAJob) {
  Q1().paused = true;
  // "paused" comes both as a flag and as a reason yet is said once. The paper reason is put into
  // words, and the unknown one is read as it stands.
  Q1().stateReasons = {"paused", "media-empty-error", "com-example-flux-warning"};
  // Black at 3 lies below its 10 and is heard as low with its percentage; cyan at 60 lies above
  // and is not mentioned.
  Q1().supplies = {{"Black toner", 3, 10}, {"Cyan toner", 60, 10}};
  Q1().jobs = {MakeJob("1", kUser + "A", "Report", "User Hold"), MakeJob("2", kUser + "B", "Letter", "Printing")};
  // The server's reasons win over the plain status: this job would otherwise be "held", and the
  // next one "printing" instead of "stopping".
  Q1().jobs[0].details.Edit().stateReasons = {"cups-held-for-authentication"};
  Q1().jobs[0].details.Edit().holdUntil = "auth-info-required";
  Q1().jobs[1].details.Edit().stateReasons = {"job-printing", "processing-to-stop-point"};
  Show({kQ1});
  EXPECT_EQ(Rows(main->TreeView1),
            (QStringList{"Q1: paused, out of paper, com-example-flux-warning, Black toner low (3%), 2 jobs",
                         "A.SALES.ACME  (Report): held for authentication", "B.SALES.ACME  (Letter): stopping"}));
  // When the server no longer gives the reasons, the row no longer says them.
  Q1().paused = false;
  Q1().stateReasons.clear();
  Q1().supplies.clear();
  main->UpdateQ();
  QCoreApplication::processEvents();
  // value(0) gives an empty string when there are no rows, so that case fails the comparison
  // instead of reading past the end.
  EXPECT_EQ(Rows(main->TreeView1).value(0), "Q1: 2 jobs");
}

// A state of the queue and the description a screen reader is to hear for it.
struct QueueCase {
  const char* name;
  bool paused;
  bool accepting;
  int jobs;
  const char* heard;
};

class QueueStates : public ScreenReader, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueStates, SayWhetherTheQueueIsPausedClosedOrHasJobs) {
  Q1().paused = GetParam().paused;
  Q1().accepting = GetParam().accepting;
  // Q1 comes with three jobs, as the pause test below shows, so with counts from 0 to 3 this cuts
  // the list down or leaves it alone; the job given would fill a longer one.
  Q1().jobs.resize(static_cast<std::size_t>(GetParam().jobs), MakeJob("1", kUser + "A", "Report"));
  Show({kQ1});
  QAccessibleInterface* tree = Accessible(main->TreeView1);
  ASSERT_TRUE(tree && tree->tableInterface());
  QAccessibleInterface* queue = tree->tableInterface()->cellAt(0, 0);
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->text(QAccessible::Name), "Q1");
  EXPECT_EQ(queue->text(QAccessible::Description), GetParam().heard);
}

// The parts come in a fixed order, paused, then closed, then the jobs, joined by commas. The job
// count is said in each row, as "no jobs" for 0 and in the singular for 1.
INSTANTIATE_TEST_SUITE_P(Queues, QueueStates,
                         ::testing::Values(QueueCase{"open_and_empty", false, true, 0, "no jobs"},
                                           QueueCase{"one_job", false, true, 1, "1 job"},
                                           QueueCase{"paused", true, true, 2, "paused, 2 jobs"},
                                           QueueCase{"closed", false, false, 0, "closed to new jobs, no jobs"},
                                           QueueCase{"paused_and_closed", true, false, 3,
                                                     "paused, closed to new jobs, 3 jobs"}),
                         testing_support::RowName());

TEST_F(ScreenReader, HearsAQueuePausedSinceTheLastRead) {
  Show({kQ1});
  // The same cell is asked again after the pass, so the pass has to change the row in place; a row
  // built anew would leave this interface without one.
  QAccessibleInterface* queue = Accessible(main->TreeView1)->tableInterface()->cellAt(0, 0);
  ASSERT_EQ(queue->text(QAccessible::Description), "3 jobs");
  Q1().paused = true;
  Q1().jobs.clear();
  main->UpdateQ();
  QCoreApplication::processEvents();
  EXPECT_EQ(queue->text(QAccessible::Description), "paused, no jobs");
}

// Switching "U&pdate automatically" with its accessible toggle action does what a click does:
// off stops the timer and reads nothing, on starts it with the period in force and re-reads at
// once. Start-up, which checks the box, runs no pass from it.
TEST_F(ScreenReader, TogglesAutomaticUpdatingAsAClickDoes) {
  Show({kQ1, kQ2});
  // The count of job reads is the measure for the rest of the test: each pass adds one read for
  // each of the two queues.
  const int reads = net->Calls(simnet::Operation::Jobs);
  EXPECT_EQ(reads, 2) << "start-up reads each queue once, when it adds it";
  QAccessibleInterface* box = Accessible(main->AutoUpdate);
  ASSERT_TRUE(box && box->actionInterface());
  const QString toggle = QAccessibleActionInterface::toggleAction();
  ASSERT_TRUE(box->actionInterface()->actionNames().contains(toggle));

  box->actionInterface()->doAction(toggle);
  EXPECT_FALSE(main->AutoUpdate->isChecked());
  EXPECT_EQ(main->Timer1->Interval(), 0U);
  EXPECT_EQ(net->Calls(simnet::Operation::Jobs), reads);

  // Changed while updating is off, so that the timer's 7000 ms can come only from the period in
  // force when it starts again, not from the 2 seconds of the start.
  main->Schedule->UpdateSeconds = 7;
  box->actionInterface()->doAction(toggle);
  EXPECT_TRUE(main->AutoUpdate->isChecked());
  EXPECT_EQ(main->Timer1->Interval(), 7000U);
  // Two queues read once each bring the count from 2 to 4; a second pass would make it 6.
  EXPECT_EQ(net->Calls(simnet::Operation::Jobs), reads + 2) << "one pass, not two";
  EXPECT_TRUE(answers.Seen().empty());
}

TEST_F(ScreenReader, ReadsTheClassOfEachObjectInTheAddPrintQueueTree) {
  // The printer is put beside Q1 in SALES but is missing from the rows expected below: the tree is
  // to leave it out.
  net->AddObject(kSales, QStringLiteral("HP4"), ObjectClass::Printer);
  Show();
  TAddQueueForm* form = main->AddQueueForm;
  QStringList rows;
  QString column;
  // Runs while the dialog is open, and so has to be set up before the click, which returns once
  // the dialog is gone. The locals it fills by reference are still alive then.
  answers.Then([&](const ui::ModalWindow&) {
    // ACME is opened first, then SALES inside it, because the rows read are those on show.
    FindNode(*form->NWQTreeView, {"ACME"})->setExpanded(true);
    FindNode(*form->NWQTreeView, {"ACME", "SALES"})->setExpanded(true);
    rows = Rows(form->NWQTreeView);
    column = Accessible(form->NWQTreeView)->tableInterface()->columnDescription(0);
    // Closes the dialog without adding a queue, which lets the click below return.
    form->reject();
  });
  main->AddQueueButton->click();
  // Had the dialog not opened, the list would be empty and this would fail. The rows run from top
  // to bottom, with the contents of SALES after it.
  EXPECT_EQ(rows,
            (QStringList{"ACME: organization", "Q2: print queue", "SALES: organizational unit", "Q1: print queue"}));
  EXPECT_EQ(column, "Directory object");
  EXPECT_TRUE(form->NWQTreeView->isHeaderHidden());
}

}  // namespace
