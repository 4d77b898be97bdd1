// The period of automatic updating: the rule for the edit box, the up-down arrows, the check
// box, and how a change of period reaches the running timer.

#include "tests/monitor/scheduling/scheduling_fixture.h"
#include "tests/support/named_cases.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace scheduling_testing;
using testing_support::PrintTo;

// Checks how the period of automatic updating, in seconds, gets from the edit box or the up-down
// arrows into the schedule and on to the timer's interval in milliseconds. The table-driven tests
// put a known period in force, make one change, and compare the text shown, UpdateSeconds or the
// interval. The handlers run within the call that changes the text, so those checks follow at
// once. The tests about ticking use StartDriven, where time passes only as the test advances the
// clock, and recognise a pass by its reads: one pass over Q1 and Q2 makes 2.
struct PeriodRow {
  const char* name;
  const char* typed;
  std::int32_t seconds;  // the period after, with 5 in force before
  const char* shown;
};

class PeriodRule : public SchedulingTest, public ::testing::WithParamInterface<PeriodRow> {};

TEST_P(PeriodRule, TextInTheBox) {
  const PeriodRow& row = GetParam();
  Start();
  // A valid 5 goes in first so that a refused text has a known period to fall back to: after "abc"
  // the box shows 5 again and the schedule still holds 5.
  main->AutoUpdateTimeEdit->setText(QStringLiteral("5"));
  ASSERT_EQ(main->Schedule->UpdateSeconds, 5);
  main->AutoUpdateTimeEdit->setText(QString::fromUtf8(row.typed));
  EXPECT_EQ(main->Schedule->UpdateSeconds, row.seconds);
  EXPECT_EQ(main->AutoUpdateTimeEdit->text(), QString::fromUtf8(row.shown));
  EXPECT_EQ(main->Timer1->Interval(), static_cast<std::uint32_t>(row.seconds) * 1000U);
}

// The rows follow from one rule: a text that reads as a signed 32-bit number is cut to its low 16
// bits, and a result of 0, like an unreadable text, leaves the period alone. So 65537 gives 1, -1
// gives 65535, 65536 gives 0 and is refused, and 2147483648 is already too large to be read.
INSTANTIATE_TEST_SUITE_P(
    Rows, PeriodRule,
    ::testing::Values(PeriodRow{"Zero", "0", 5, "5"}, PeriodRow{"Empty", "", 5, "5"},
                      PeriodRow{"Letters", "abc", 5, "5"}, PeriodRow{"DigitsThenLetters", "12s", 5, "5"},
                      PeriodRow{"Blanks", " 7", 5, "5"}, PeriodRow{"TrailingBlank", "7 ", 5, "5"},
                      PeriodRow{"Hexadecimal", "0x10", 5, "5"}, PeriodRow{"SignOnly", "-", 5, "5"},
                      PeriodRow{"OtherScriptDigits", "\u0667", 5, "5"}, PeriodRow{"Low16BitsZero", "65536", 5, "5"},
                      PeriodRow{"Wraps", "65537", 1, "1"}, PeriodRow{"MinusOne", "-1", 65535, "65535"},
                      PeriodRow{"Thirty", "30", 30, "30"}, PeriodRow{"PlusSign", "+7", 7, "7"},
                      PeriodRow{"LeadingZeros", "007", 7, "7"}, PeriodRow{"Largest", "65535", 65535, "65535"},
                      PeriodRow{"Int32Max", "2147483647", 65535, "65535"}, PeriodRow{"Int32Min", "-2147483648", 5, "5"},
                      PeriodRow{"BeyondInt32", "2147483648", 5, "5"},
                      PeriodRow{"FarBeyondInt32", "99999999999999999999", 5, "5"},
                      PeriodRow{"MinusSixtyFiveThousand", "-65535", 1, "1"}),
    testing_support::RowName());

TEST_F(SchedulingTest, TypingAPeriodKeyByKey) {
  Start();
  // Selecting the text lets the first key replace it. Emptying the box beforehand would not do,
  // since an empty box is filled again with the period in force.
  main->AutoUpdateTimeEdit->selectAll();
  QTest::keyClicks(main->AutoUpdateTimeEdit, QStringLiteral("30"));
  EXPECT_EQ(main->AutoUpdateTimeEdit->text(), QStringLiteral("30"));
  EXPECT_EQ(main->Schedule->UpdateSeconds, 30);
  QTest::keyClick(main->AutoUpdateTimeEdit, Qt::Key_Backspace);
  // The rule runs at each key: the first Backspace leaves "3", which becomes the period, and the
  // second leaves nothing, which is refused. That is why 3 comes back and not 30.
  QTest::keyClick(main->AutoUpdateTimeEdit, Qt::Key_Backspace);
  // Emptied: the period in force, 3 by then, is shown again.
  EXPECT_EQ(main->AutoUpdateTimeEdit->text(), QStringLiteral("3"));
  EXPECT_EQ(main->Schedule->UpdateSeconds, 3);
}

enum class StepBy { Arrow, Key };
// GoogleTest finds this overload through the enum's namespace and prints the word instead of the
// raw value when a case fails.
void PrintTo(StepBy by, std::ostream* out) { *out << (by == StepBy::Key ? "key" : "arrow"); }

// The test uses only the sign of delta, to pick the direction; one click or key press makes one
// step.
struct StepRow {
  const char* name;
  const char* before;
  int delta;
  const char* after;
};

class Stepping : public SchedulingTest, public ::testing::WithParamInterface<std::tuple<StepRow, StepBy>> {};

TEST_P(Stepping, UpDownWithinZeroTo9999) {
  const auto& [row, by] = GetParam();
  Start();
  main->AutoUpdateTimeEdit->setText(QString::fromUtf8(row.before));
  if (by == StepBy::Key) {
    // The key goes to the edit box, not to the up-down control, so this also checks that the box
    // passes Up and Down on.
    QTest::keyClick(main->AutoUpdateTimeEdit, row.delta > 0 ? Qt::Key_Up : Qt::Key_Down);
  } else {
    const QString arrow = row.delta > 0 ? QStringLiteral("Up") : QStringLiteral("Down");
    QToolButton* button = nullptr;
    // The two arrow buttons are told apart by their accessible names, so renaming those makes the
    // assertion below fail before anything is clicked.
    for (QToolButton* b : main->UpdateTimeUpDown->findChildren<QToolButton*>())
      if (b->accessibleName() == arrow) button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(main->AutoUpdateTimeEdit->text(), QString::fromUtf8(row.after));
  // Text and schedule must agree after a refused step too. toInt gives 0 for a text with a group
  // separator, so "1,000" would fail here as well.
  EXPECT_EQ(main->Schedule->UpdateSeconds, main->AutoUpdateTimeEdit->text().toInt());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Stepping,
    ::testing::Combine(::testing::Values(StepRow{"BelowOneIsRefused", "1", -1, "1"},
                                         StepRow{"Above9999WrapsToZeroAndIsRefused", "9999", +1, "9999"},
                                         StepRow{"Up", "5", +1, "6"}, StepRow{"DownToOne", "2", -1, "1"},
                                         StepRow{"NoThousandsSeparator", "999", +1, "1000"},
                                         StepRow{"UpTo9999", "9998", +1, "9999"}),
                       ::testing::Values(StepBy::Arrow, StepBy::Key)),
    [](const auto& testCase) {
      // Combine runs each row with both ways of stepping, so the suffix is needed to keep the test
      // names unique.
      return std::string(std::get<0>(testCase.param).name) +
             (std::get<1>(testCase.param) == StepBy::Key ? "_Key" : "_Arrow");
    });

struct HugePeriodRow {
  const char* name;
  std::int32_t seconds;
  std::uint32_t intervalMs;
};

class HugePeriods : public SchedulingTest, public ::testing::WithParamInterface<HugePeriodRow> {};

// A period beyond what the box allows (a settings file can give one): the milliseconds are taken
// modulo 2^32, never overflowing.
TEST_P(HugePeriods, PassRearmsTheTimerInUnsigned32Bits) {
  Start();
  // Written straight into the schedule, the value bypasses the edit box and its cut to 16 bits;
  // the pass started next has to turn it into an interval as it stands.
  main->Schedule->UpdateSeconds = GetParam().seconds;
  main->UpdateButtonClick(main->UpdateButton);
  EXPECT_EQ(main->Timer1->Interval(), GetParam().intervalMs);
}

// 4294967 * 1000 is the last product below 2^32; 4294968 * 1000 exceeds 2^32 by 704. 536870912 is
// 2^29, so its product is 125 * 2^32 and leaves 0. 4325376 is 66 * 65536, which the edit box would
// refuse, yet here the full value is multiplied.
INSTANTIATE_TEST_SUITE_P(Rows, HugePeriods,
                         ::testing::Values(HugePeriodRow{"Largest16Bit", 65535, 65535000U},
                                           HugePeriodRow{"BeyondSigned", 2147484, 2147484000U},
                                           HugePeriodRow{"LastThatFits", 4294967, 4294967000U},
                                           HugePeriodRow{"FirstThatWraps", 4294968, 704U},
                                           HugePeriodRow{"WrapsToZeroStopsTheTimer", 536870912, 0U},
                                           HugePeriodRow{"SurvivesTheRuleAndWraps", 4325376, 30408704U},
                                           HugePeriodRow{"Negative", -1, 4294966296U}),
                         testing_support::RowName());

// Clearing the check box stops the ticks; Update then re-reads once without starting them;
// checking the box again re-reads at once and ticks with the period in force.
TEST_F(SchedulingTest, CheckBoxOffAndOn) {
  StartDriven();
  main->AutoUpdateTimeEdit->setText(QStringLiteral("1"));
  const int start = Reads();
  main->AutoUpdate->click();
  EXPECT_FALSE(main->AutoUpdate->isChecked());
  EXPECT_EQ(main->Timer1->Interval(), 0U);
  EXPECT_EQ(Reads(), start) << "clearing the box runs no pass";
  // 1600 ms is well past the 1000 ms period, so a timer still running would have ticked and raised
  // the count.
  clock.Advance(1600);
  EXPECT_EQ(Reads(), start);
  main->UpdateButton->click();
  EXPECT_EQ(Reads(), start + 2);
  EXPECT_EQ(main->Timer1->Interval(), 0U);
  clock.Advance(1600);
  EXPECT_EQ(Reads(), start + 2);
  main->AutoUpdate->click();
  EXPECT_TRUE(main->AutoUpdate->isChecked());
  EXPECT_EQ(Reads(), start + 4);
  EXPECT_EQ(main->Timer1->Interval(), 1000U);
  EXPECT_TRUE(AdvanceUntilReRead(2000));
  EXPECT_TRUE(answers.Seen().empty());
}

class PeriodChange : public SchedulingTest, public ::testing::WithParamInterface<bool> {};

// A new period restarts the running count: the next tick comes a full new period after the
// change, not when the old count would have ended; with the check box cleared the ticks start
// again and the box stays cleared.
TEST_P(PeriodChange, RestartsTheCount) {
  const bool automatic = GetParam();
  StartDriven();
  main->AutoUpdateTimeEdit->setText(QStringLiteral("1"));
  if (!automatic) main->AutoUpdate->click();
  // 700 of the 1000 ms have gone by. If the old count ran on, the next tick would come 300 ms
  // after the change, which the lower bound of 1950 ms below rules out.
  clock.Advance(700);
  const int before = Reads();
  const long long changed = clock.Now();
  main->AutoUpdateTimeEdit->setText(QStringLiteral("2"));
  ASSERT_TRUE(AdvanceUntilReRead(4000));
  EXPECT_GE(clock.Now() - changed, 1950);
  // Two reads are one pass over both queues, so the change of period itself ran no pass of its
  // own.
  EXPECT_EQ(Reads() - before, 2);
  EXPECT_EQ(main->AutoUpdate->isChecked(), automatic);
  EXPECT_EQ(main->Timer1->Interval(), 2000U) << "the passes keep the timer armed";
}

INSTANTIATE_TEST_SUITE_P(CheckBox, PeriodChange, ::testing::Values(true, false),
                         [](const auto& testCase) { return std::string(testCase.param ? "Checked" : "Cleared"); });

}  // namespace
