// Program start: the usage box, the missing control, and a normal start and end.

#include "shell/network_choice.h"
#include "shell/program_start.h"
#include "shell/usage_text.h"
#include "tests/support/fixture_network.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/network_setting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Runs the whole program through RunProgram and checks its exit code, its boxes, its error output
// and the global Main, which must be null when no window is made and again after the end. The
// second argument of RunProgram decides where the network comes from: KeepInstalledNetwork uses
// the one the test installed, while OpenChosenNetwork goes by the NetworkSetting in force.
// RunProgram returns only when the program is over, so boxes and clicks have to be arranged
// beforehand.
struct UsageCase {
  const char* name;
  const char* argument;
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << '"' << c.argument << '"'; }

class StartUp : public ::testing::TestWithParam<UsageCase> {};

TEST_P(StartUp, AQuestionMarkInTheFirstArgumentShowsUsageAndEndsWithOne) {
  InstallFixtureNetwork();
  ModalAnswerer answers;
  // A valid queue follows the question mark, so the single box also shows that the queue is not
  // opened.
  EXPECT_EQ(RunProgram({"spoolwarden", QString::fromUtf8(GetParam().argument), kQ1}, KeepInstalledNetwork), 1);
  ASSERT_EQ(answers.Seen().size(), 1u);
  const ui::ModalWindow& box = answers.Seen()[0];
  EXPECT_EQ(box.kind, ui::ModalKind::OwnerlessBox);
  EXPECT_EQ(box.caption, "About");
  EXPECT_EQ(box.text, UsageText());
  EXPECT_EQ(box.icon, ui::Icon::None);
  EXPECT_EQ(box.buttons, QStringList{"OK"});
  EXPECT_EQ(Main, nullptr) << "no window is made";
}

INSTANTIATE_TEST_SUITE_P(Forms, StartUp,
                         ::testing::Values(UsageCase{"QuestionMark", "?"}, UsageCase{"SlashQuestionMark", "/?"},
                                           UsageCase{"DashQuestionMark", "-?"},
                                           UsageCase{"QuestionMarkInsideAWord", "x?y"}),
                         testing_support::RowName());

TEST(StartUpText, UsageReadsAsDocumented) {
  EXPECT_TRUE(UsageText().startsWith("Spoolwarden\r\nVersion 1.5\r\n\r\nUsage: SWD queue [queue ...] [/KIOSK]\r\n"));
  EXPECT_TRUE(UsageText().contains("use the MS notation (NDS:\\\\Tree\\YourOU\\YourContext\\Queue)\r\n\r\n"));
  EXPECT_TRUE(UsageText().endsWith("/KIOSK disables the load & save & add queue buttons"));
}

TEST(StartUpFailure, AnUnusableNetworkMeansTheControlIsMissing) {
  // Removes a network left by an earlier test, so that the last check speaks of this run alone.
  network::InstallNetwork(nullptr);
  const NetworkSetting setting(QStringLiteral("/nonexistent/network.json"));
  ModalAnswerer answers;
  ::testing::internal::CaptureStderr();
  // The code is kept and checked later, so that the capture of stderr ends before any check can
  // fail.
  const int code = RunProgram({"spoolwarden", kQ1}, OpenChosenNetwork);
  const std::string cause = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].text, "You need the Novell ActiveX NWPQA.OCX control to run this program.");
  EXPECT_EQ(answers.Seen()[0].caption, "Spoolwarden");
  EXPECT_EQ(answers.Seen()[0].icon, ui::Icon::Error);
  EXPECT_NE(cause.find("SPOOLWARDEN_NETWORK=/nonexistent/network.json"), std::string::npos) << cause;
  int ours = 0;
  // Counts the program's own messages by searching on from one place past each hit; the cause must
  // be reported exactly once.
  for (std::size_t at = cause.find("spoolwarden:"); at != std::string::npos; at = cause.find("spoolwarden:", at + 1))
    ++ours;
  EXPECT_EQ(ours, 1) << cause;
  EXPECT_FALSE(network::HasNetwork()) << "nothing was read";
}

TEST(StartUpFailure, ABrokenNetworkDescriptionNamesWhereItIsWrong) {
  network::InstallNetwork(nullptr);
  // The process number keeps test processes running at the same time from sharing the file.
  const QString file = QDir::temp().filePath(
      QStringLiteral("spoolwarden-broken-%1.json").arg(QCoreApplication::applicationPid()));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(R"({"trees": [{"name": "T", "objects": [{"name": "Q", "class": "Printr"}]}]})");
  // Closing flushes the text, which the program is about to read by its path.
  out.close();
  const NetworkSetting setting(file);
  ModalAnswerer answers;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"spoolwarden"}, OpenChosenNetwork), 0);
  const std::string cause = ::testing::internal::GetCapturedStderr();
  QFile::remove(file);
  EXPECT_NE(cause.find("trees[0].objects[0]: unknown class \"Printr\""), std::string::npos) << cause;
}

TEST(StartUpRun, TheProgramRunsUntilTheMainWindowCloses) {
  InstallFixtureNetwork();
  ModalAnswerer answers;
  // Armed before RunProgram, which blocks; it fires inside the program's event loop, and its click
  // on the close button is what lets the run end.
  QTimer::singleShot(300, [] {
    ASSERT_NE(Main, nullptr);
    EXPECT_TRUE(Main->isVisible());
    EXPECT_EQ(Main->TreeView1->topLevelItemCount(), 1);
    Main->CloseButton->click();
  });
  EXPECT_EQ(RunProgram({"spoolwarden", kQ1}, KeepInstalledNetwork), 0);
  EXPECT_EQ(Main, nullptr);
  EXPECT_TRUE(answers.Seen().empty());
}

}  // namespace
