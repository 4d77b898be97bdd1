// Whether fixed captions fit their controls: the measure, and the report an installation check
// asks the program for (SPOOLWARDEN_CAPTION_CHECK).

#include "platform/ui/caption_fit.h"
#include "tests/support/named_cases.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::PrintTo;

// One control of a given kind and width, all with the same caption, and whether that caption
// should fit.
struct FitCase {
  const char* name;
  const char* kind;  // "label", "check box" or "button"
  int width;
  bool fits;
};


class CaptionFit : public ::testing::TestWithParam<FitCase> {};

// Puts a single control in a window and measures the window, so exactly one result is expected.
// The window is never shown; the measure has to work from the control's size and caption alone.
TEST_P(CaptionFit, TellsACaptionThatIsCutFromOneThatFits) {
  QWidget window;
  const QString caption = QStringLiteral("U&pdate automatically");
  QWidget* control = nullptr;
  const QString kind = QLatin1String(GetParam().kind);
  // A kind that is neither of the two named texts makes a button, so a misspelt kind in the table
  // would quietly test the wrong control.
  if (kind == QLatin1String("label")) control = new QLabel(caption, &window);
  else if (kind == QLatin1String("check box")) control = new QCheckBox(caption, &window);
  else control = new QPushButton(caption, &window);
  // The result names a control by its object name, which is also how the report's lines are found
  // in the test below.
  control->setObjectName(QStringLiteral("Control"));
  control->resize(GetParam().width, 25);
  const auto fits = ui::CaptionFits(window);
  ASSERT_EQ(fits.size(), 1U);
  EXPECT_EQ(fits[0].control, "Control");
  EXPECT_EQ(fits[0].caption, "Update automatically") << "shown without the mnemonic's marker";
  EXPECT_EQ(fits[0].Fits(), GetParam().fits) << fits[0].needed << " of " << fits[0].room;
}

// The widths lie well to either side of what the caption needs, so that differences between fonts
// do not change the outcome.
INSTANTIATE_TEST_SUITE_P(Controls, CaptionFit,
                         ::testing::Values(FitCase{"WideLabel", "label", 400, true},
                                           FitCase{"NarrowLabel", "label", 40, false},
                                           FitCase{"WideCheckBox", "check box", 400, true},
                                           FitCase{"NarrowCheckBox", "check box", 60, false},
                                           FitCase{"WideButton", "button", 400, true},
                                           FitCase{"NarrowButton", "button", 60, false}),
                         testing_support::RowName());

// Runs the real program as a separate process and reads its report from standard output: first a
// line saying that the window was shown, then one for each control with its name, a tab and, at
// the end, the verdict.
TEST(CaptionReport, TheProgramSaysItsWindowOpenedAndEachCaptionFits) {
  // Starts from the environment of the test itself, so the program still finds its libraries. The
  // demo network and the offscreen platform let it run without a directory or a display.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("SPOOLWARDEN_NETWORK"), QStringLiteral("demo"));
  environment.insert(QStringLiteral("SPOOLWARDEN_CAPTION_CHECK"), QStringLiteral("1"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess program;
  program.setProcessEnvironment(environment);
  // SPOOLWARDEN_PROGRAM must be defined by the build as a quoted string, as QStringLiteral accepts
  // only a literal.
  program.start(QStringLiteral(SPOOLWARDEN_PROGRAM), {QStringLiteral(".Q1.SALES.ACME")});
  // False if the program did not start or has not ended after 30 seconds; the exit code and output
  // mean nothing then, so the test stops here.
  ASSERT_TRUE(program.waitForFinished(30000));
  const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(program.exitCode(), 0) << lines.join('\n').toStdString();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines[0].startsWith("window shown ")) << lines[0].toStdString();
  for (const char* control : {"AutoUpdate", "UpdateButton", "AddQueueButton", "AboutButton", "Label1", "Label2",
                              "LoadButton", "SaveButton", "CloseButton", "InfoLabel"}) {
    // The start anchor and the tab make the whole name match, so "Label1" would not find a
    // "Label10". Exactly one line is required: a control left out of the report fails as surely as
    // one whose caption is cut.
    const QStringList reported = lines.filter(QRegularExpression(QStringLiteral("^%1\\t").arg(control)));
    ASSERT_EQ(reported.size(), 1) << control;
    EXPECT_TRUE(reported[0].endsWith("\tfits")) << reported[0].toStdString();
  }
}

}  // namespace
