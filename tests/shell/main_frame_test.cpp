// The main window's frame: controls, kiosk mode, keys, closing and the About box.

#include "platform/ui/error_report.h"
#include "platform/ui/placement.h"
#include "shell/usage_text.h"
#include "tests/support/fixture_network.h"
#include "tests/support/main_window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Each test gets the fixture network before it starts the program itself. The answerer lives as
// long as the test, so that modal boxes are answered and recorded in Seen() instead of blocking
// it.
class MainFrame : public ::testing::Test {
 protected:
  void SetUp() override { InstallFixtureNetwork(); }
  ModalAnswerer answers;
};

TEST_F(MainFrame, StartsWithItsControlsInPlace) {
  auto main = StartProgram();
  EXPECT_EQ(main->windowTitle(), "Spoolwarden");
  EXPECT_EQ(main->InfoLabel->text(), "Spoolwarden version 1.5");
  EXPECT_EQ(main->AutoUpdateTimeEdit->text(), "2");
  // The period stands in three places that have to agree: "2" in the edit field, 2 seconds in the
  // schedule and 2000 milliseconds in the timer.
  EXPECT_EQ(main->Schedule->UpdateSeconds, 2);
  EXPECT_EQ(main->Timer1->Interval(), 2000u);
  EXPECT_TRUE(main->AutoUpdate->isChecked());
  EXPECT_FALSE(main->NoAutoAdd);
  EXPECT_FALSE(main->MenuOpen);
  EXPECT_EQ(main->TreeView1->toolTip(), "Point & Right-Click for available options");
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 0);
  const std::vector<std::pair<QPushButton*, const char*>> captions = {
      {main->UpdateButton, "&Update"}, {main->AddQueueButton, "Add &Queue"}, {main->AboutButton, "&About"},
      {main->LoadButton, "&Load"},     {main->SaveButton, "&Save"},          {main->CloseButton, "&Close"}};
  for (const auto& [button, caption] : captions) EXPECT_EQ(button->text(), caption);
  EXPECT_EQ(main->AutoUpdate->text(), "U&pdate automatically");
  EXPECT_EQ(main->Label2->text(), "each");
  EXPECT_EQ(main->Label1->text(), "Seconds.");
  // Expected places are given in design units and pass through ui::Scaled, so they hold at other
  // scales too.
  EXPECT_EQ(main->CloseButton->geometry(), ui::Scaled(QRect(337, 275, 73, 25)));
  EXPECT_EQ(main->TreeView1->geometry(), ui::Scaled(QRect(0, 0, 420, 213)));
}

TEST_F(MainFrame, TheTabOrderRunsAsLaidOut) {
  auto main = StartProgram();
  const std::vector<QWidget*> order = {main->UpdateButton,       main->AutoUpdate,     main->CloseButton,
                                       main->AboutButton,        main->AddQueueButton, main->UpdateTimeUpDown,
                                       main->AutoUpdateTimeEdit, main->LoadButton,     main->SaveButton};
  // The focus chain links widgets of all kinds, also those that Tab skips, so the walk goes on to
  // the next one whose policy includes Tab.
  const auto nextTabStop = [](QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
  };
  // Nine controls make eight pairs; the step from the last back to the first is not compared.
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    EXPECT_EQ(nextTabStop(order[i]), order[i + 1]) << order[i]->objectName().toStdString();
  EXPECT_EQ(main->TreeView1->focusPolicy() & Qt::TabFocus, 0) << "the tree is no tab stop";
  EXPECT_EQ(main->focusWidget(), main->TreeView1) << "yet it has the focus when the window opens";
}

TEST_F(MainFrame, ControlsKeepTheirAnchoredDistancesWhenTheWindowGrows) {
  auto main = StartProgram();
  // Qt holds back the resize event of a hidden window until it is shown, so the window has to be
  // visible for the controls to move at once.
  main->show();
  const QRect close = main->CloseButton->geometry();
  const QRect update = main->UpdateButton->geometry();
  const QRect tree = main->TreeView1->geometry();
  main->resize(main->width() + 100, main->height() + 50);
  // The three expectations show three anchorings: Close follows the right and bottom edges, Update
  // the bottom one, and the tree keeps its top left corner and grows by 100 and 50.
  EXPECT_EQ(main->CloseButton->geometry(), close.translated(100, 50));
  EXPECT_EQ(main->UpdateButton->geometry(), update.translated(0, 50));
  EXPECT_EQ(main->TreeView1->geometry(), tree.adjusted(0, 0, 100, 50));
  // QRect::bottom() is the last row inside the rectangle, hence the height less one.
  EXPECT_EQ(main->StatusBar->geometry().bottom(), main->height() - 1);
}

TEST_F(MainFrame, KioskModeHidesLoadSaveAndAddQueueAndKeepsTheOthersInPlace) {
  auto main = StartProgram({QStringLiteral(".Q1.SALES.ACME"), kQ2, QStringLiteral("/kiosk")});
  main->show();
  // The filter keeps the rows that begin with Q, so other rows in the tree do not matter here.
  EXPECT_EQ(TreeTexts(*main).filter(QRegularExpression("^Q")), (QStringList{"Q1", "Q2"}));
  for (QWidget* hidden : {main->LoadButton, main->SaveButton, main->AddQueueButton})
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  // isVisible() also needs a visible parent, which is why the window is shown first; isHidden()
  // above tells of the control's own state.
  for (QWidget* shown : {main->UpdateButton, main->AboutButton, main->CloseButton})
    EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
  EXPECT_TRUE(main->NoAutoAdd);
  EXPECT_EQ(main->CloseButton->geometry(), ui::Scaled(QRect(337, 275, 73, 25)));
}

TEST_F(MainFrame, EnterAndEscapeOnTheTreePressClose) {
  // The first key closes the window, so each key gets a program of its own.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    auto main = StartProgram({kQ1});
    main->show();
    main->TreeView1->setFocus();
    // The key goes to the tree, not to a button: the window itself has to turn it into Close.
    QTest::keyClick(main->TreeView1, key);
    EXPECT_FALSE(main->isVisible()) << key;
    EXPECT_TRUE(main->MenuOpen) << "closing halts updates for good";
    EXPECT_EQ(main->Timer1->Interval(), 0u);
    EXPECT_FALSE(main->Timer1->Enabled());
  }
}

// The counterpart to the test above: with the focus on a button, Enter belongs to that button, so
// About opens and the window stays.
TEST_F(MainFrame, EnterOnAnotherButtonPressesThatButton) {
  auto main = StartProgram();
  main->show();
  main->AboutButton->setFocus();
  QTest::keyClick(main->AboutButton, Qt::Key_Return);
  EXPECT_TRUE(main->isVisible());
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].caption, "About");
}

TEST_F(MainFrame, AboutShowsTheUsageInAnApplicationModalBox) {
  auto main = StartProgram();
  main->AboutButton->click();
  // Asserted, not expected, because the lines below index the first entry.
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].kind, ui::ModalKind::MessageBox);
  EXPECT_EQ(answers.Seen()[0].text, UsageText());
  EXPECT_EQ(answers.Seen()[0].icon, ui::Icon::None);
}

TEST_F(MainFrame, AFailureEscapingAHandlerBecomesAnErrorBoxAndTheProgramGoesOn) {
  auto main = StartProgram({kQ1});
  // Guarded has to catch the exception itself: one that got through would end the test before the
  // box is looked at. The exception's message becomes the text, under the program's name.
  ui::Guarded([] { throw NWPrtQAdmLib_TLB::EPrintQueueError(QStringLiteral("Something broke.")); });
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].caption, "Spoolwarden");
  EXPECT_EQ(answers.Seen()[0].text, "Something broke.");
  EXPECT_EQ(answers.Seen()[0].icon, ui::Icon::Error);
}

}  // namespace
