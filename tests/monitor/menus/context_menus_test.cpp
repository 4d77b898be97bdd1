// The context menus: which clicks open which menu, what the queue menu shows, and the halt that
// an opened menu leaves.

#include "tests/support/tree_clicks.h"
#include "tests/support/named_cases.h"
#include "tests/support/window_test.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using simnet::Operation;
using testing_support::PrintTo;

// Starts with two queues, so that what happens to one can be checked against the other. The second
// is named with a leading dot, which its Full Name line has to keep.
class ContextMenuTest : public FixtureWindowTest {
 protected:
  void SetUp() override {
    FixtureWindowTest::SetUp();
    Start({kQ1, QStringLiteral(".Q2.ACME")});
    ShowMainWindow(*main);
  }
  TTreeNode* Job(int at) const { return Queue(0)->Child(at); }
  // The items the menu shows.
  QStringList Captions(const QMenu& menu) const {
    QStringList captions;
    // Hidden items are left out and a separator is written as "-", so two separators with nothing
    // visible between them appear as two dashes in a row.
    for (const QAction* item : menu.actions())
      if (item->isVisible()) captions << (item->isSeparator() ? "-" : item->text());
    return captions;
  }
};

// BelowLastNode is the case without a node: the click falls on the empty part of the tree.
enum class Target { QueueNode, JobNode, BelowLastNode };
enum class Opens { Nothing, JobMenu, QueueMenu };

struct ClickCase {
  const char* name;
  Qt::MouseButton button;
  Target target;
  ui::Hit part;
  Opens opens;
};

class MenuClicks : public ContextMenuTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(MenuClicks, OpenOnlyOnARightClickOnIconOrLabelAndMoveTheSelection) {
  const ClickCase& c = GetParam();
  // Null for BelowLastNode. The same pointer later serves as the expected selection, so a right
  // click on the empty part has to leave nothing selected.
  TTreeNode* node = c.target == Target::QueueNode ? Queue(0) : c.target == Target::JobNode ? Job(1) : nullptr;
  // Q2 is the target of no row, so a selection that has moved away from it must come from the
  // click.
  main->TreeView1->SetSelected(Queue(1));
  ClickTree(*main, c.button, node ? PointOn(*main, node, c.part) : PointBelowLastNode(*main));

  // With Opens::Nothing this holds the queue menu, but that branch does not use it.
  const QWidget* expected = c.opens == Opens::JobMenu ? main->JobMenu : main->QueueMenu;
  if (c.opens == Opens::Nothing) {
    EXPECT_EQ(answers.Count(ui::ModalKind::Menu), 0);
    EXPECT_FALSE(main->MenuOpen);
  } else {
    ASSERT_EQ(answers.Count(ui::ModalKind::Menu), 1);
    EXPECT_EQ(answers.Seen()[0].widget, expected);
    EXPECT_TRUE(main->MenuOpen) << "a menu closed without a choice leaves updating halted";
  }
  // A right click moves the selection even where no menu opens, such as on the indent. For the
  // other buttons the selection is left unchecked.
  if (c.button == Qt::RightButton) {
    EXPECT_EQ(main->TreeView1->Selected(), node);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, MenuClicks,
    ::testing::Values(
        ClickCase{"RightOnQueueLabel", Qt::RightButton, Target::QueueNode, ui::Hit::OnLabel, Opens::QueueMenu},
        ClickCase{"RightOnQueueIcon", Qt::RightButton, Target::QueueNode, ui::Hit::OnIcon, Opens::QueueMenu},
        ClickCase{"RightOnQueueButton", Qt::RightButton, Target::QueueNode, ui::Hit::OnButton, Opens::Nothing},
        ClickCase{"RightRightOfQueueLabel", Qt::RightButton, Target::QueueNode, ui::Hit::OnRight, Opens::Nothing},
        ClickCase{"RightOnJobLabel", Qt::RightButton, Target::JobNode, ui::Hit::OnLabel, Opens::JobMenu},
        ClickCase{"RightOnJobIcon", Qt::RightButton, Target::JobNode, ui::Hit::OnIcon, Opens::JobMenu},
        ClickCase{"RightInJobIndent", Qt::RightButton, Target::JobNode, ui::Hit::OnIndent, Opens::Nothing},
        ClickCase{"RightBelowLastNode", Qt::RightButton, Target::BelowLastNode, ui::Hit::Nowhere, Opens::Nothing},
        ClickCase{"LeftOnQueueLabel", Qt::LeftButton, Target::QueueNode, ui::Hit::OnLabel, Opens::Nothing},
        ClickCase{"LeftOnJobLabel", Qt::LeftButton, Target::JobNode, ui::Hit::OnLabel, Opens::Nothing},
        ClickCase{"MiddleOnJobLabel", Qt::MiddleButton, Target::JobNode, ui::Hit::OnLabel, Opens::Nothing},
        ClickCase{"MiddleOnQueueIcon", Qt::MiddleButton, Target::QueueNode, ui::Hit::OnIcon, Opens::Nothing}),
    testing_support::RowName());

TEST_F(ContextMenuTest, TheMenusHoldTheirItemsInOrderWithTheDefaultItemFirst) {
  EXPECT_EQ(Captions(*main->JobMenu), (QStringList{"Delete", "Info", "Release", "Hold"}));
  EXPECT_EQ(main->JobMenu->defaultAction(), main->JobMenuDelete);
  // The queue's information lines are filled in as its menu opens, so it is opened once, without a
  // choice, before its captions are read. The job menu's captions can be read without that.
  ChooseFromMenu(*main, answers, Queue(0), nullptr);
  EXPECT_EQ(Captions(*main->QueueMenu),
            (QStringList{"Delete all Jobs", "Remove Queue", "Move Queue to Top", "Show Jobs in this Queue", "-",
                         "Users Can Submit Jobs", "Queue is Paused", "-", "-", "Full Name:\tQ1.SALES.ACME",
                         "Description:\tSales printer", "Server:\tFS1.ACME", "Completed Jobs..."}));
  EXPECT_EQ(main->QueueMenu->defaultAction(), main->DeleteAllJobsMenu);
  for (QAction* check :
       {main->QueueMenu_ShowExpanded, main->QueueMenu_CanSubmitJobs_Menu, main->QueueMenu_HoldQueue_Menu})
    EXPECT_TRUE(check->isCheckable()) << check->text().toStdString();
}

TEST_F(ContextMenuTest, TheInformationLinesShowTheQueueAsItWasGiven) {
  net->FindQueue(kQ2)->description.clear();
  // The path runs from the tree's name down to the server, while the menu line runs the other way
  // and leaves the tree out: T, ACME, EAST, FS2 becomes FS2.EAST.ACME.
  net->FindQueue(kQ2)->hostServer = QStringLiteral("NDS:\\\\T\\ACME\\EAST\\FS2");
  ChooseFromMenu(*main, answers, Queue(1), nullptr);
  // The name is shown as it was given at the start, leading dot included, unlike Q1's, which was
  // given without one.
  EXPECT_EQ(main->QueueMenu_Info_fullname->text(), "Full Name:\t.Q2.ACME");
  EXPECT_EQ(main->QueueMenu_Info_Description->text(), "Description:\t");
  EXPECT_EQ(main->QueueMenu_Info_Server->text(), "Server:\tFS2.EAST.ACME");
}

TEST_F(ContextMenuTest, AnAmpersandInAnInformationLineIsNoShortcut) {
  // Qt reads a single ampersand in an item's text as the mark of a shortcut letter: left alone,
  // "R&D" would lose its ampersand and make D a shortcut.
  net->FindQueue(kQ1)->description = QStringLiteral("R&D printer");
  ChooseFromMenu(*main, answers, Queue(0), nullptr);
  // A doubled ampersand shows as one.
  EXPECT_EQ(main->QueueMenu_Info_Description->text(), "Description:\tR&&D printer");
}

TEST_F(ContextMenuTest, AnInformationLineLongerThanAScreenIsCut) {
  const QString clef = QStringLiteral("\U0001D11E");  // one character of two UTF-16 units
  // The cut comes after 254 units, here in the middle of the clef: 253 letters and the first of
  // its two units. Keeping that unit would leave half a character, so the text ends after the 253
  // letters. The ampersands all lie beyond the cut, so none of them, single or doubled, may show.
  net->FindQueue(kQ1)->description = QString(253, QLatin1Char('d')) + clef + QString(1'000'000, QLatin1Char('&'));
  // The plain case beside it: nothing is split at the cut, so 254 of the 300 letters stay, and the
  // ellipsis makes 255 units.
  net->FindQueue(kQ1)->hostServer = QStringLiteral("NDS:\\\\T\\") + QString(300, QLatin1Char('s'));
  ChooseFromMenu(*main, answers, Queue(0), nullptr);
  // The character across the cut is left out whole.
  EXPECT_EQ(main->QueueMenu_Info_Description->text(),
            "Description:\t" + QString(253, QLatin1Char('d')) + QChar(u'\u2026'));
  EXPECT_EQ(main->QueueMenu_Info_Server->text(), "Server:\t" + QString(254, QLatin1Char('s')) + QChar(u'\u2026'));
}

struct MarksCase {
  bool accepting;
  bool paused;
  bool expanded;
};
// Gives a row its name both in the test's title and in failure messages: {true, false, true}
// becomes "OpenRunningExpanded". The names must differ between rows, since GoogleTest refuses
// duplicates.
std::string Name(const MarksCase& c) {
  return std::string(c.accepting ? "Open" : "Closed") + (c.paused ? "Paused" : "Running") +
         (c.expanded ? "Expanded" : "Collapsed");
}
// GoogleTest finds this overload through the argument's type and prints the row by name; without
// it the row would appear as raw bytes.
void PrintTo(const MarksCase& c, std::ostream* out) { *out << Name(c); }

class CheckMarks : public ContextMenuTest, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(CheckMarks, ShowWhatWasReadAtThisOpening) {
  const MarksCase& c = GetParam();
  // The marks left by an earlier opening must not survive into this one.
  main->QueueMenu_CanSubmitJobs_Menu->setChecked(!c.accepting);
  main->QueueMenu_HoldQueue_Menu->setChecked(!c.paused);
  main->QueueMenu_ShowExpanded->setChecked(!c.expanded);
  Q1().accepting = c.accepting;
  Q1().paused = c.paused;
  // The third mark comes from the tree's own data for the queue, while the other two are read from
  // the network.
  TMain::QueueData(Queue(0))->Expanded = c.expanded;
  bool seenAccepting = false, seenPaused = false, seenExpanded = false;
  // The callback copies the marks during this opening; the checks wait until the menu is done.
  ChooseFromMenu(*main, answers, Queue(0), nullptr, [&] {
    seenAccepting = main->QueueMenu_CanSubmitJobs_Menu->isChecked();
    seenPaused = main->QueueMenu_HoldQueue_Menu->isChecked();
    seenExpanded = main->QueueMenu_ShowExpanded->isChecked();
  });
  EXPECT_EQ(seenAccepting, c.accepting);
  EXPECT_EQ(seenPaused, c.paused);
  EXPECT_EQ(seenExpanded, c.expanded);
}

// Four of the eight combinations. Accepting and paused meet in all four pairings, and expanded is
// the opposite of paused in each row, so every mark is seen both set and clear.
INSTANTIATE_TEST_SUITE_P(States, CheckMarks,
                         ::testing::Values(MarksCase{true, false, true}, MarksCase{false, true, false},
                                           MarksCase{true, true, false}, MarksCase{false, false, true}),
                         [](const auto& row) { return Name(row.param); });

TEST_F(ContextMenuTest, TheMenuOpensBelowThePointerByTheFontHeight) {
  const QPoint at = PointOn(*main, Job(0), ui::Hit::OnLabel);
  QPoint shownAt;
  // The position is taken while the menu is on screen. The answer then closes it, so that the
  // click below can return.
  answers.Then([&](const ui::ModalWindow& window) {
    shownAt = window.widget->pos();
    window.widget->close();
  });
  ClickTree(*main, Qt::RightButton, at);
  const QRect frame = main->frameGeometry();
  // The sum starts at the corner of the window's frame and adds the tree's place and the click's,
  // then the font's pixel size to y alone. With the frame's top at 0, the tree at 30, a click at
  // 40 and a 13 pixel font, the menu's top is at 83.
  EXPECT_EQ(shownAt, QPoint(frame.left() + main->TreeView1->x() + at.x(),
                            frame.top() + main->TreeView1->y() + at.y() + main->font().pixelSize()));
}

TEST_F(ContextMenuTest, AnInformationLineEndsTheHaltAndEscapeDoesNot) {
  // A line that only informs still counts as a choice, and a choice is what clears MenuOpen.
  ChooseFromMenu(*main, answers, Queue(0), main->QueueMenu_Info_Server);
  EXPECT_FALSE(main->MenuOpen);
  // Escape closes the menu with nothing chosen, so MenuOpen stays set. The answer is given first
  // because the menu runs inside the click.
  answers.Then([](const ui::ModalWindow& window) { QTest::keyClick(window.widget, Qt::Key_Escape); });
  ClickTree(*main, Qt::RightButton, PointOn(*main, Queue(0), ui::Hit::OnLabel));
  EXPECT_EQ(answers.Count(ui::ModalKind::Menu), 2);
  EXPECT_TRUE(main->MenuOpen);
}

TEST_F(ContextMenuTest, TheContextMenuKeyOpensNothing) {
  main->TreeView1->SetSelected(Job(0));
  main->TreeView1->setFocus();
  // The key is tried by three routes: pressed on the tree, sent to the viewport as a context menu
  // event with the Keyboard reason, and pressed on the window itself. The job is selected and the
  // tree has the focus, so a missing target cannot be why nothing opens.
  QTest::keyClick(main->TreeView1, Qt::Key_Menu);
  const QPoint at = main->TreeView1->visualItemRect(Job(0)).center();
  QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, at, main->TreeView1->viewport()->mapToGlobal(at));
  QApplication::sendEvent(main->TreeView1->viewport(), &keyboard);
  QTest::keyClick(main->windowHandle(), Qt::Key_Menu);
  // Gives anything the keys have queued time to run; a menu opening late would otherwise be missed
  // by the checks.
  Pump(50);
  EXPECT_EQ(answers.Count(ui::ModalKind::Menu), 0);
  EXPECT_FALSE(main->MenuOpen);
}

TEST_F(ContextMenuTest, ABusyQueueOpensNeitherItsMenuNorItsJobsMenu) {
  TMain::QueueData(Queue(0))->Busy = true;
  ClickTree(*main, Qt::RightButton, PointOn(*main, Queue(0), ui::Hit::OnLabel));
  ClickTree(*main, Qt::RightButton, PointOn(*main, Job(2), ui::Hit::OnLabel));
  EXPECT_EQ(answers.Count(ui::ModalKind::Menu), 0);
  EXPECT_FALSE(main->MenuOpen);
  // Being busy holds back the menu but not the selection, which has followed the second click to
  // the job.
  EXPECT_EQ(main->TreeView1->Selected(), Job(2));
  TMain::QueueData(Queue(0))->Busy = false;
  ChooseFromMenu(*main, answers, Queue(1), nullptr);
  EXPECT_EQ(answers.Count(ui::ModalKind::Menu), 1) << "another queue is not held back";
}

TEST_F(ContextMenuTest, AFailingQueueReadReachesTheGeneralReportAndLeavesTheHalt) {
  // The failure is tied to reading Q1, which happens on the way to its menu. The error box is
  // therefore the single modal window seen, and the menu itself never shows.
  net->Fail(Operation::Queue, QStringLiteral("The server does not answer."), kQ1);
  ClickTree(*main, Qt::RightButton, PointOn(*main, Queue(0), ui::Hit::OnLabel));
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(answers.Seen()[0].kind, ui::ModalKind::MessageBox);
  EXPECT_EQ(answers.Seen()[0].caption, "Spoolwarden");
  EXPECT_EQ(answers.Seen()[0].text, "The server does not answer.");
  EXPECT_EQ(answers.Seen()[0].icon, ui::Icon::Error);
  // The halt is set before the queue is read, so a read that throws leaves it in place although no
  // menu opened.
  EXPECT_TRUE(main->MenuOpen);
  // Passing Timer1 as the sender makes this a timer's pass and not a press of Update, which would
  // end the halt.
  main->UpdateButtonClick(main->Timer1);
  EXPECT_EQ(main->InfoLabel->text(), "Busy") << "updates stay halted until the warning or Update";
}

}  // namespace
