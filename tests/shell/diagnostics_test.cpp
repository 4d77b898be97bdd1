// Diagnostics through Qt's logging: nothing unless switched on; then a warning for each failure a
// box shows, each failed save with the system's reason, and each part of a settings file that
// loading leaves out.

#include "shell/settings_storage.h"
#include "tests/support/fixture_network.h"
#include "tests/support/log_capture.h"
#include "tests/support/main_window_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using simnet::Operation;

const QString kAllOn = QStringLiteral("spoolwarden.*=true");
const QString kServerDown = QStringLiteral("The print server FS1 does not answer.");

class Diagnostics : public ::testing::Test {
 protected:
  // The failure is set up before any test starts the program, because start-up already reads the
  // jobs of the queues it is given. It is tied to Q1, so Q2 in the same start adds no second box.
  void SetUp() override { InstallFixtureNetwork().Fail(Operation::Jobs, kServerDown, kQ1); }
  ModalAnswerer answers;
  QTemporaryDir folder;
};

TEST_F(Diagnostics, AreSilentUnlessSwitchedOn) {
  const LogCapture log;
  auto main = StartProgram({kQ1, kQ2});
  ASSERT_EQ(answers.Seen().size(), 1U);  // the failed read did show its box
  // The exception does not depend on logging: a failed save reaches the caller even when no line
  // is written.
  EXPECT_THROW(WriteSettingsFile(folder.filePath("missing/a.swd"), "SWD"), std::exception);
  EXPECT_EQ(log.Lines(), QStringList{});
}

TEST_F(Diagnostics, AFailureShownInABoxIsWarnedWithItsCaptionAndCause) {
  const LogCapture log(kAllOn);
  auto main = StartProgram({kQ1, kQ2});
  EXPECT_EQ(log.LinesWith("spoolwarden.ui"),
            QStringList{"spoolwarden.ui: Error box Q1.SALES.ACME says: Could not read Queue because: " + kServerDown});
  // Which network was opened is told once, when the control first needs it.
  EXPECT_LE(log.LinesWith("spoolwarden.network").size(), 1);
}

TEST_F(Diagnostics, AFailedSaveGivesTheSystemsReason) {
  const LogCapture log(kAllOn);
  const QString missing = folder.filePath("no such folder/a.swd");
  EXPECT_THROW(WriteSettingsFile(missing, "SWD"), std::exception);
  const QString locked = folder.filePath("locked.swd");
  {
    // Creates an empty file and closes it at the end of the block, before its permissions change.
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // An existing file without write permission has its own wording, "the file is marked read-only",
  // while the missing folder gives the system's text.
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
  EXPECT_THROW(WriteSettingsFile(locked, "SWD"), std::exception);
  EXPECT_EQ(log.Lines(),
            (QStringList{"spoolwarden.settings: Saving " + missing + " failed: No such file or directory",
                         "spoolwarden.settings: Saving " + locked + " failed: the file is marked read-only"}));
}

TEST_F(Diagnostics, LoadingTellsWhichPartsOfTheFileItLeftOut) {
  const QString path = folder.filePath("cut.swd");
  const QByteArray text = "SWD1.5=Update=5,\r\n" + kQ2.toUtf8() + "=Expanded,\r\nno queue here\r\nend";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The NUL is added as a single char; inside a string literal it would end the appended text
    // there. text.size() is therefore the number of bytes before it.
    file.write(text + '\0' + "after the end\r\n");
  }
  const LogCapture log(kAllOn);
  // "/KIOSK" is needed as the third argument, without which "/@" and the path would be taken for
  // queue names.
  auto main = StartProgram({"/@", path, "/KIOSK"});
  EXPECT_EQ(log.LinesWith("spoolwarden.settings"),
            (QStringList{"spoolwarden.settings: " + path + " ends at a NUL byte after " + QString::number(text.size()) +
                             " bytes; the rest is not read.",
                         "spoolwarden.settings: Line 3 names no queue (it has no \"=\") and is skipped: no queue here",
                         "spoolwarden.settings: Line 4 names no queue (it has no \"=\") and is skipped: end"}));
}

}  // namespace
