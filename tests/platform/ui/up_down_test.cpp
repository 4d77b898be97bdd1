// Up-down arrows bound to an edit box: stepping, range, wrapping, and how they read the box.

#include "platform/ui/up_down.h"
#include "tests/support/named_cases.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct StepCase {
  const char* name;
  bool wrap;
  const char* before;
  int delta;
  const char* after;
};
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name << ": " << c.before << " by " << c.delta; }

class UpDownSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(UpDownSteps, WithinZeroTo9999) {
  const StepCase& c = GetParam();
  QWidget form;
  auto* edit = new QLineEdit(&form);
  auto* arrows = new ui::TUpDown(&form);
  arrows->SetRange(0, 9999);
  arrows->SetWrap(c.wrap);
  arrows->SetAssociate(edit);
  edit->setText(QString::fromUtf8(c.before));
  arrows->Step(c.delta);
  EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
  EXPECT_EQ(arrows->Position(), edit->text().toInt());
}

INSTANTIATE_TEST_SUITE_P(Cases, UpDownSteps,
                         ::testing::Values(StepCase{"Up", true, "41", +1, "42"}, StepCase{"Down", true, "42", -1, "41"},
                                           StepCase{"WrapsAboveTheTop", true, "9999", +1, "0"},
                                           StepCase{"WrapsBelowTheBottom", true, "0", -1, "9999"},
                                           StepCase{"StopsAtTheTop", false, "9999", +1, "9999"},
                                           StepCase{"StopsAtTheBottom", false, "0", -1, "0"},
                                           StepCase{"NoThousandsSeparator", true, "999", +1, "1000"},
                                           StepCase{"AboveTheRangeComesBackIn", true, "65535", -1, "9998"},
                                           StepCase{"NegativeComesBackIn", false, "-5", +1, "1"}),
                         testing_support::RowName());

// A box that reads no number steps from the last position the arrows know.
TEST(UpDown, UnreadableTextStepsFromTheLastPosition) {
  QWidget form;
  auto* edit = new QLineEdit(&form);
  auto* arrows = new ui::TUpDown(&form);
  arrows->SetRange(0, 9999);
  arrows->SetAssociate(edit);
  edit->setText(QStringLiteral("7"));
  arrows->Step(+1);
  edit->setText(QStringLiteral("abc"));
  arrows->Step(+1);
  EXPECT_EQ(edit->text(), QStringLiteral("9"));
}

// The arrows, the keys in the box, and each an accessible name; the arrows take no focus away
// from the box.
TEST(UpDown, ArrowsAndKeysStep) {
  QWidget form;
  auto* edit = new QLineEdit(QStringLiteral("10"), &form);
  auto* arrows = new ui::TUpDown(&form);
  arrows->SetRange(0, 9999);
  arrows->SetAssociate(edit);
  QStringList names;
  for (QToolButton* button : arrows->findChildren<QToolButton*>()) {
    names << button->accessibleName();
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("Up"), QStringLiteral("Down")}));
  EXPECT_EQ(edit->text(), QStringLiteral("10"));
  QTest::keyClick(edit, Qt::Key_Up);
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("11"));
}

// Tab reaches the arrows as a stop of their own, after the box; a click on them leaves the focus
// where it was; with the focus they step the box by the arrow keys.
TEST(UpDown, IsATabStopThatStepsByTheArrowKeys) {
  QWidget form;
  auto* edit = new QLineEdit(QStringLiteral("10"), &form);
  auto* arrows = new ui::TUpDown(&form);
  arrows->SetRange(0, 9999);
  arrows->SetAssociate(edit);
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  edit->setFocus();
  QTest::mouseClick(arrows->findChildren<QToolButton*>().first(), Qt::LeftButton);
  EXPECT_TRUE(edit->hasFocus());
  QTest::keyClick(edit, Qt::Key_Tab);
  ASSERT_TRUE(arrows->hasFocus());
  QTest::keyClick(arrows, Qt::Key_Up);
  QTest::keyClick(arrows, Qt::Key_Up);
  QTest::keyClick(arrows, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

// The box may go before the arrows.
TEST(UpDown, OutlivesItsBox) {
  QWidget form;
  auto* edit = new QLineEdit(QStringLiteral("3"), &form);
  auto* arrows = new ui::TUpDown(&form);
  arrows->SetRange(0, 9999);
  arrows->SetAssociate(edit);
  delete edit;
  arrows->Step(+1);
  EXPECT_EQ(arrows->Position(), 1);
}

}  // namespace
