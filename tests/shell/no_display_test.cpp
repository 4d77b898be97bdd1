// The program started where there is no display: the usage on standard error for "?", one line
// and a failing exit code otherwise, never Qt's abort.

#include "shell/usage_text.h"
#include "tests/support/named_cases.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using testing_support::PrintTo;

struct NoDisplayCase {
  const char* name;
  QStringList arguments;
  const char* display;  // DISPLAY, or none
  int exitCode;
};


// The program's standard error, with the exit code.
QString RunWithout(const NoDisplayCase& c, int* exitCode) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QLatin1String(name));
  if (c.display) environment.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
  environment.insert(QStringLiteral("SPOOLWARDEN_NETWORK"), QStringLiteral("demo"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(SPOOLWARDEN_PROGRAM), c.arguments);
  EXPECT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
  *exitCode = program.exitCode();
  EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
  return QString::fromLocal8Bit(program.readAllStandardError());
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, UsageGoesToStandardErrorAndAnyOtherStartSaysSoInOneLine) {
  int exitCode = -1;
  const QString said = RunWithout(GetParam(), &exitCode);
  EXPECT_EQ(exitCode, GetParam().exitCode);
  if (GetParam().exitCode == 1) {
    EXPECT_EQ(said, UsageText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + "\n");
  } else {
    EXPECT_TRUE(said.startsWith("spoolwarden: ")) << said.toStdString();
    EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("display")) << said.toStdString();
  }
}

// Display 99 of a loopback X server nobody started stands for a display that cannot be opened.
INSTANTIATE_TEST_SUITE_P(
    Starts, NoDisplay,
    ::testing::Values(NoDisplayCase{"Usage", {"?"}, nullptr, 1}, NoDisplayCase{"SlashUsage", {"/?", "Q"}, nullptr, 1},
                      NoDisplayCase{"UsageOnADeadDisplay", {"?"}, "127.0.0.1:99", 1},
                      NoDisplayCase{"Queue", {".Q1.SALES.ACME"}, nullptr, 2}, NoDisplayCase{"Nothing", {}, nullptr, 2},
                      NoDisplayCase{"DeadDisplay", {}, "127.0.0.1:99", 2}),
    testing_support::RowName());

}  // namespace
