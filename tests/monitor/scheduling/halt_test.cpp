// The update pass's halt while a menu is open, the tick-in-progress mark, and the warning after
// twelve halted passes in a row.

#include "tests/monitor/scheduling/scheduling_fixture.h"
#include "tests/support/named_cases.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace scheduling_testing;
using testing_support::ModalAnswerer;
using testing_support::PrintTo;

const QString kWarning = QStringLiteral(
    "You did not choose anything from the menu.\nSWD updates are halted while menus are open\n"
    "and continue only when you run a menu point.");

// The sender decides how a pass treats the mark and the halt: a tick respects both, the check box
// respects only the halt, and the button respects neither.
enum class From { Tick, Button, CheckBox };

// The Before fields are put into the window ahead of the pass and the After fields are checked
// once it returns; reRead and warning say what it must have done in between.
struct HaltRow {
  const char* name;
  From from;
  int tagBefore;
  bool menuOpenBefore;
  std::uint16_t haltedBefore;
  bool menuOpenAfter;
  std::uint16_t haltedAfter;
  bool reRead;
  bool warning;
  const char* label;  // what the line under the tree shows after; none: unchanged
};

const char* const kBusy = "Busy";
const char* const kUpdated = "Last updated: ";

class HaltTable : public SchedulingTest, public ::testing::WithParamInterface<HaltRow> {};

// Calls the handler directly with a chosen sender instead of waiting for a tick or clicking, so
// each row meets exactly the state it set up.
TEST_P(HaltTable, OnePassFromEachState) {
  const HaltRow& row = GetParam();
  Start();
  QObject* sender = row.from == From::Tick     ? static_cast<QObject*>(main->Timer1)
                    : row.from == From::Button ? static_cast<QObject*>(main->UpdateButton)
                                               : static_cast<QObject*>(main->AutoUpdate);
  main->Timer1->Tag = row.tagBefore;
  main->MenuOpen = row.menuOpenBefore;
  main->Schedule->HaltedTicks = row.haltedBefore;
  // An interval that no whole number of seconds gives: finding 1234 afterwards shows that the pass
  // returned before re-arming the timer, and 2000 that it went on to re-arm it with the two-second
  // period.
  main->Timer1->SetInterval(1234);
  main->InfoLabel->setText(QStringLiteral("before"));
  const int readsBefore = Reads();
  int readsDuringWarning = -1;
  int tagDuringWarning = -1;
  answers.Then([&](const ui::ModalWindow& window) {
    readsDuringWarning = Reads();
    tagDuringWarning = main->Timer1->Tag;
    ModalAnswerer::Dismiss(window);
  });

  main->UpdateButtonClick(sender);

  EXPECT_EQ(main->MenuOpen, row.menuOpenAfter);
  EXPECT_EQ(main->Schedule->HaltedTicks, row.haltedAfter);
  // Two reads make one pass, one for Q1 and one for Q2.
  EXPECT_EQ(Reads() - readsBefore, row.reRead ? 2 : 0);
  EXPECT_EQ(main->Timer1->Tag, row.tagBefore) << "the mark must be as the pass found it";
  // Only a tick that finds the mark set gives up this early. A halted pass writes "Busy" and reads
  // nothing, yet still re-arms the timer.
  const bool returnedAtOnce = row.from == From::Tick && row.tagBefore == 1;
  EXPECT_EQ(main->Timer1->Interval(), returnedAtOnce ? 1234U : 2000U);
  EXPECT_EQ(Label().startsWith(QString::fromLatin1(row.label ? row.label : "before")), true) << Label().toStdString();
  ASSERT_EQ(answers.Seen().size(), row.warning ? 1U : 0U);
  if (row.warning) {
    const ui::ModalWindow& box = answers.Seen().front();
    EXPECT_EQ(box.kind, ui::ModalKind::MessageBox);
    EXPECT_EQ(box.caption, QStringLiteral("Spoolwarden: Warning"));
    EXPECT_EQ(box.text, kWarning);
    EXPECT_EQ(box.icon, ui::Icon::Warning);
    EXPECT_EQ(box.buttons.size(), 1);
    EXPECT_EQ(readsDuringWarning, readsBefore) << "the queues are re-read once the warning is closed";
    // A tick sets the mark before the warning opens, which keeps further ticks out while the box
    // shows; the other senders leave the mark as they found it.
    EXPECT_EQ(tagDuringWarning, row.from == From::Tick ? 1 : row.tagBefore);
  }
}

// With 11 in the count and the menu open, a tick or the check box warns, clears MenuOpen and
// re-reads but leaves 11 standing, while the button skips the warning and brings the count to 0.
// The 11 goes with the next normal pass, as the 7 does in TickResetsTheCount.
INSTANTIATE_TEST_SUITE_P(
    Rows, HaltTable,
    ::testing::Values(
        HaltRow{"TickWhileATickRuns", From::Tick, 1, false, 0, false, 0, false, false, nullptr},
        HaltRow{"TickWhileATickRunsAtTheWarning", From::Tick, 1, true, 11, true, 11, false, false, nullptr},
        HaltRow{"TickResetsTheCount", From::Tick, 0, false, 7, false, 0, true, false, kUpdated},
        HaltRow{"FirstHaltedTick", From::Tick, 0, true, 0, true, 1, false, false, kBusy},
        HaltRow{"EleventhHaltedTick", From::Tick, 0, true, 10, true, 11, false, false, kBusy},
        HaltRow{"TwelfthHaltedTickWarns", From::Tick, 0, true, 11, false, 11, true, true, kUpdated},
        HaltRow{"ButtonEndsTheHalt", From::Button, 0, true, 7, false, 0, true, false, kUpdated},
        HaltRow{"ButtonAtTheWarningCount", From::Button, 0, true, 11, false, 0, true, false, kUpdated},
        HaltRow{"ButtonInsideATick", From::Button, 1, false, 3, false, 0, true, false, kUpdated},
        HaltRow{"CheckBoxCountsAsAHaltedPass", From::CheckBox, 0, true, 3, true, 4, false, false, kBusy},
        HaltRow{"CheckBoxWarnsAtTheTwelfth", From::CheckBox, 0, true, 11, false, 11, true, true, kUpdated},
        HaltRow{"CheckBoxIgnoresTheMark", From::CheckBox, 1, true, 0, true, 1, false, false, kBusy},
        HaltRow{"CheckBoxInsideATick", From::CheckBox, 1, false, 2, false, 0, true, false, kUpdated}),
    testing_support::RowName());

// With the timer at one second: eleven ticks only write "Busy", the twelfth warns and, once the
// warning is closed, re-reads; the tick after that is a normal pass again.
TEST_F(SchedulingTest, ForgottenMenuWarnsOnTheTwelfthTick) {
  StartDriven();
  main->AutoUpdateTimeEdit->setText(QStringLiteral("1"));
  main->MenuOpen = true;
  const long long halted = clock.Now();
  const int readsBefore = Reads();
  qint64 warnedAfter = -1;
  int readsAtWarning = -1;
  QString labelAtWarning;
  answers.Then([&](const ui::ModalWindow& window) {
    warnedAfter = clock.Now() - halted;
    readsAtWarning = Reads();
    labelAtWarning = Label();
    // The twelfth halted pass warns instead of counting itself, so the count is still 11 here.
    EXPECT_EQ(main->Schedule->HaltedTicks, 11);
    ModalAnswerer::Dismiss(window);
  });
  ASSERT_TRUE(clock.AdvanceUntil([&] { return !answers.Seen().empty(); }, 20000));
  // Twelve ticks one second apart end near 12000 ms; the lower bound rules out a warning on the
  // eleventh, and the upper one leaves some slack.
  EXPECT_GE(warnedAfter, 11500);
  EXPECT_LT(warnedAfter, 16000);
  EXPECT_EQ(readsAtWarning, readsBefore);
  EXPECT_EQ(labelAtWarning, QStringLiteral("Busy"));
  ASSERT_TRUE(clock.AdvanceUntil([&] { return LabelShowsAReRead(); }, 2000));
  EXPECT_EQ(Reads() - readsBefore, 2);
  EXPECT_FALSE(main->MenuOpen);
  // This pass finds the menu closed and so clears the 11 that the warning left behind.
  ASSERT_TRUE(AdvanceUntilReRead(2500));
  EXPECT_EQ(main->Schedule->HaltedTicks, 0);
  EXPECT_EQ(answers.Seen().size(), 1U);
}

// Pressing Update during a halt ends it at once; the ticks after it are normal passes.
TEST_F(SchedulingTest, UpdateDuringAHaltEndsIt) {
  StartDriven();
  main->AutoUpdateTimeEdit->setText(QStringLiteral("1"));
  main->MenuOpen = true;
  const int readsBefore = Reads();
  ASSERT_TRUE(clock.AdvanceUntil([&] { return main->Schedule->HaltedTicks == 2; }, 4000));
  EXPECT_EQ(Label(), QStringLiteral("Busy"));
  EXPECT_EQ(Reads(), readsBefore);
  main->UpdateButton->click();
  EXPECT_FALSE(main->MenuOpen);
  EXPECT_EQ(main->Schedule->HaltedTicks, 0);
  // The click runs its pass before it returns, so the reads are checked without moving the clock.
  EXPECT_EQ(Reads() - readsBefore, 2);
  EXPECT_TRUE(LabelShowsAReRead());
  EXPECT_TRUE(AdvanceUntilReRead(2500));
  EXPECT_TRUE(answers.Seen().empty());
}

}  // namespace
