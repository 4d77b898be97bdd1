// The self-closing notice box: its time-out in two steps, closing by hand, and its sizing.

#include "dialogs/time_out_box_unit.h"
#include "platform/ui/ui_timer.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/named_cases.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using testing_support::ModalAnswerer;

namespace {

class TimeOutBoxTest : public ::testing::Test {
 protected:
  TimeOutBoxTest() {
    main_.resize(600, 400);
    main_.show();
  }

  // Shows the box; `whileOpen` runs once it is up. Gives how long it stayed up, in milliseconds.
  qint64 ShowTimed(const QString& text, int seconds, std::function<void()> whileOpen = {}) {
    QElapsedTimer shown;
    answerer_.Then([&shown, whileOpen](const ui::ModalWindow&) {
      shown.start();
      if (whileOpen) whileOpen();
    });
    box_.ShowTimeOutBox(text, seconds);
    EXPECT_TRUE(shown.isValid()) << "the box was not shown through the observed loop";
    return shown.isValid() ? shown.elapsed() : -1;
  }

  QWidget main_;
  TTimeOutBox box_{&main_};
  ModalAnswerer answerer_;
};

TEST_F(TimeOutBoxTest, ClosesItselfAboutATenthOfASecondAfterItsTimeOut) {
  const qint64 elapsed = ShowTimed(QStringLiteral("Could not Pause Job"), 1);
  EXPECT_GE(elapsed, 1100 - 20);
  EXPECT_LT(elapsed, 3000);
  EXPECT_FALSE(box_.isVisible());
  EXPECT_FALSE(box_.TimeOutTimer->Enabled());
}

enum class CloseBy { Button, Enter, Escape };
const char* Name(CloseBy by) { return by == CloseBy::Button ? "Button" : by == CloseBy::Enter ? "Enter" : "Escape"; }
void PrintTo(CloseBy by, std::ostream* out) { *out << Name(by); }

class TimeOutBoxClosing : public TimeOutBoxTest, public ::testing::WithParamInterface<CloseBy> {};

// With no time-out the box waits for the user, however long; then any of the three ways closes it.
TEST_P(TimeOutBoxClosing, ZeroSecondsStaysOpenUntilClosedByHand) {
  bool openBeforeClosing = false;
  const qint64 elapsed = ShowTimed(QStringLiteral("Stays"), 0, [&] {
    QTimer::singleShot(1500, &box_, [&] {
      openBeforeClosing = box_.isVisible();
      switch (GetParam()) {
        case CloseBy::Button: QTest::mouseClick(box_.CloseButton, Qt::LeftButton); break;
        case CloseBy::Enter: QTest::keyClick(&box_, Qt::Key_Return); break;
        case CloseBy::Escape: QTest::keyClick(&box_, Qt::Key_Escape); break;
      }
    });
  });
  EXPECT_TRUE(openBeforeClosing);
  EXPECT_GE(elapsed, 1500);
  EXPECT_LT(elapsed, 4000) << "the way of closing did not close the box";
  EXPECT_EQ(box_.result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(Ways, TimeOutBoxClosing, ::testing::Values(CloseBy::Button, CloseBy::Enter, CloseBy::Escape),
                         [](const auto& testCase) { return std::string(Name(testCase.param)); });

struct TimeOutCase {
  const char* name;
  int seconds;
  std::uint32_t countdownMs;  // the timer's interval after its first tick
};
void PrintTo(const TimeOutCase& c, std::ostream* out) { *out << c.name << ' ' << c.seconds << " s"; }

class TimeOutLength : public TimeOutBoxTest, public ::testing::WithParamInterface<TimeOutCase> {};

// The first tick, 100 ms after showing, starts the time-out proper; seconds beyond what fits
// 32 bits in milliseconds, or below 0, are held at the ends.
TEST_P(TimeOutLength, SecondTimerStepCountsTheTimeOut) {
  const TimeOutCase& c = GetParam();
  std::uint32_t firstStep = 0;
  std::uint32_t countdown = 1;
  ShowTimed(QStringLiteral("Counting"), c.seconds, [&] {
    firstStep = box_.TimeOutTimer->Interval();
    testing_support::PumpUntil([&] { return box_.TimeOutTimer->Interval() != 100; }, 2000);
    countdown = box_.TimeOutTimer->Interval();
    box_.CloseButton->click();
  });
  EXPECT_EQ(firstStep, 100U);
  EXPECT_EQ(countdown, c.countdownMs);
  EXPECT_EQ(box_.TimeOutMs, static_cast<std::int32_t>(c.countdownMs));
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeOutLength,
                         ::testing::Values(TimeOutCase{"Zero", 0, 0U}, TimeOutCase{"Sixty", 60, 60000U},
                                           TimeOutCase{"Longest", 2147483, 2147483000U},
                                           TimeOutCase{"BeyondTheLongest", 2147484, 2147483000U},
                                           TimeOutCase{"Negative", -1, 0U}),
                         testing_support::RowName());

// Closing by hand leaves the timer running; the tick it still has due must not cut the next
// showing short. Closed while counting down and while still in the first step.
TEST_F(TimeOutBoxTest, ShowingAgainAfterClosingByHandGetsTheFullTimeOut) {
  for (const int closeAfterMs : {600, 30}) {
    SCOPED_TRACE(closeAfterMs);
    ShowTimed(QStringLiteral("First"), 1,
              [&] { QTimer::singleShot(closeAfterMs, &box_, [&] { box_.CloseButton->click(); }); });
    const qint64 second = ShowTimed(QStringLiteral("Second"), 1);
    // A tick left over from the first showing would close this one about 500 ms in; the first
    // step may at most be shortened by the leftover of its own 100 ms.
    EXPECT_GE(second, 1000 - 20);
    EXPECT_LT(second, 3000);
  }
}

TEST_F(TimeOutBoxTest, CaptionIsTheApplicationTitleWhateverTheText) {
  for (const QString& text : {QStringLiteral("Could not Resume Job"), QString(), QStringLiteral("Spoolwarden: Warning"),
                              QStringLiteral("one\ntwo\nthree")}) {
    SCOPED_TRACE(text.toStdString());
    std::optional<ui::ModalWindow> seen;
    QString titleWhileUp;
    answerer_.Then([&](const ui::ModalWindow& window) {
      seen = window;
      titleWhileUp = box_.windowTitle();
      box_.CloseButton->click();
    });
    box_.ShowTimeOutBox(text, 60);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->kind, ui::ModalKind::Dialog);
    EXPECT_EQ(seen->caption, QStringLiteral("Spoolwarden"));
    EXPECT_EQ(titleWhileUp, QStringLiteral("Spoolwarden"));
    EXPECT_EQ(box_.Text->text(), text);
  }
}

// A text of several lines is shown on several lines: panel and box grow with it, and the button
// stays below the panel.
TEST_F(TimeOutBoxTest, BoxFitsItsText) {
  int oneLineHeight = 0;
  for (const QString& text : {QStringLiteral("Could not Pause Job"), QStringLiteral("Could not\nPause\nJob")}) {
    SCOPED_TRACE(text.toStdString());
    QRect box, panel, label, button;
    answerer_.Then([&](const ui::ModalWindow&) {
      box = box_.geometry();
      panel = box_.Panel1->geometry();
      label = box_.Text->geometry();
      button = box_.CloseButton->geometry();
      box_.CloseButton->click();
    });
    box_.ShowTimeOutBox(text, 60);
    EXPECT_EQ(panel.width(), label.width() + 4);
    EXPECT_EQ(box.width(), panel.width() + 4);
    EXPECT_EQ(button.top(), panel.height() + 10);
    EXPECT_EQ(box.height(), panel.height() + button.height() + 20);
    EXPECT_GE(label.width(), box_.Text->fontMetrics().horizontalAdvance(QStringLiteral("Could not")));
    EXPECT_LE(label.bottom(), panel.bottom());
    EXPECT_LE(qAbs(box.center().x() - main_.geometry().center().x()), 4) << "not centred over the main window";
    if (oneLineHeight == 0) oneLineHeight = label.height();
    else EXPECT_GE(label.height(), 3 * oneLineHeight - 2);
  }
}

struct Centring {
  int panelWidth;
  int buttonWidth;
  int left;
};
void PrintTo(const Centring& c, std::ostream* out) {
  *out << "panel " << c.panelWidth << ", button " << c.buttonWidth << " at " << c.left;
}

class TimeOutBoxCentring : public TimeOutBoxTest, public ::testing::WithParamInterface<Centring> {};

// Halves go to the even neighbour: 62.5 gives 62, 63.5 gives 64.
TEST_P(TimeOutBoxCentring, ButtonIsCentredUnderThePanel) {
  const Centring& c = GetParam();
  box_.Text->resize(c.panelWidth - 4, box_.Text->height());
  box_.CloseButton->resize(c.buttonWidth, box_.CloseButton->height());
  box_.FormShow();
  box_.TimeOutTimer->SetEnabled(false);
  EXPECT_EQ(box_.Panel1->width(), c.panelWidth);
  EXPECT_EQ(box_.CloseButton->x(), c.left);
}

INSTANTIATE_TEST_SUITE_P(Widths, TimeOutBoxCentring,
                         ::testing::Values(Centring{200, 75, 62}, Centring{201, 75, 63}, Centring{202, 75, 64},
                                           Centring{203, 75, 64}, Centring{200, 76, 62}, Centring{60, 75, -8}),
                         [](const auto& testCase) {
                           return "Panel" + std::to_string(testCase.param.panelWidth) + "Button" +
                                  std::to_string(testCase.param.buttonWidth);
                         });

}  // namespace
