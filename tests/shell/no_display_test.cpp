// The program started where there is no display: the usage on standard error for "?", one line
// and a failing exit code otherwise, never Qt's abort; and the terminal's "--help" and
// "--version".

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


struct Said {
  QString output;
  QString errors;
  int exitCode = -1;
};

// What the program wrote on its standard output and error, and its exit code.
Said RunProgram(const NoDisplayCase& c) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QLatin1String(name));
  if (c.display) environment.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
  environment.insert(QStringLiteral("SPOOLWARDEN_NETWORK"), QStringLiteral("demo"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(SPOOLWARDEN_PROGRAM), c.arguments);
  EXPECT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
  return {QString::fromLocal8Bit(program.readAllStandardOutput()),
          QString::fromLocal8Bit(program.readAllStandardError()), program.exitCode()};
}

// The program's standard error, with the exit code; it writes nothing on standard output.
QString RunWithout(const NoDisplayCase& c, int* exitCode) {
  const Said said = RunProgram(c);
  *exitCode = said.exitCode;
  EXPECT_TRUE(said.output.isEmpty());
  return said.errors;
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
INSTANTIATE_TEST_SUITE_P(Starts, NoDisplay,
                         ::testing::Values(NoDisplayCase{"Usage", {"?"}, nullptr, 1},
                                           NoDisplayCase{"SlashUsage", {"/?", "Q"}, nullptr, 1},
                                           NoDisplayCase{"UsageOnADeadDisplay", {"?"}, "127.0.0.1:99", 1},
                                           NoDisplayCase{"Queue", {".Q1.SALES.ACME"}, nullptr, 2},
                                           NoDisplayCase{"Nothing", {}, nullptr, 2},
                                           NoDisplayCase{"DeadDisplay", {}, "127.0.0.1:99", 2},
                                           // "?" keeps its rule; "--help" is only an option first.
                                           NoDisplayCase{"HelpWithAQuestionMark", {"--help?"}, nullptr, 1},
                                           NoDisplayCase{"HelpAfterAQueue", {".Q1.SALES.ACME", "--help"}, nullptr, 2}),
                         testing_support::RowName());

// "--help" and "--version" are answered on standard output with exit code 0, with a display or
// without one (here offscreen, which needs none), and before the network is opened.
class TerminalOptions : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(TerminalOptions, AreAnsweredOnStandardOutput) {
  const NoDisplayCase& c = GetParam();
  const Said said = RunProgram(c);
  EXPECT_EQ(said.exitCode, c.exitCode);
  EXPECT_EQ(said.output, c.arguments[0] == "--help" ? HelpText() : VersionText());
  EXPECT_TRUE(said.errors.isEmpty()) << said.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Options, TerminalOptions,
    ::testing::Values(NoDisplayCase{"Help", {"--help"}, nullptr, 0},
                      NoDisplayCase{"Version", {"--version"}, nullptr, 0},
                      NoDisplayCase{"HelpOnADeadDisplay", {"--help"}, "127.0.0.1:99", 0},
                      NoDisplayCase{"VersionBeforeQueues", {"--version", ".Q1.SALES.ACME"}, nullptr, 0}),
    testing_support::RowName());

TEST(TerminalOptions, NameTheUsageAndTheVersion) {
  EXPECT_TRUE(HelpText().startsWith("Spoolwarden\nVersion " SPOOLWARDEN_VERSION "\n\nUsage: SWD queue"));
  EXPECT_FALSE(HelpText().contains('\r'));
  EXPECT_TRUE(HelpText().contains("--version  print the name and version and exit\n"));
  EXPECT_EQ(VersionText(), "Spoolwarden " SPOOLWARDEN_VERSION "\n");
}

}  // namespace
