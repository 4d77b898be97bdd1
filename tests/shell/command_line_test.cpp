/*
 * Checks how TCommandLine sorts an argument list, whose first entry is the program path, into a
 * call for usage, kiosk mode, a settings file and queue names. A table of forms runs through one
 * parameterized test. Two single tests then cover the program path's own part in kiosk mode and
 * the name of the settings file.
 */
#include "shell/command_line.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

// One command line and the answers expected for it; the queues are what remains once marks and the
// settings file are taken out.
struct FormCase {
  const char* name;
  QStringList arguments;  // after the program path
  bool usage;
  bool kiosk;
  bool settingsFile;
  QStringList queues;
};

// Shows a failed row as its command line. gtest finds this through the type of its argument, so it
// has to stay in the namespace of FormCase.
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.arguments.join(' ').toStdString(); }

class CommandLineForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(CommandLineForms, AreToldApart) {
  const FormCase& c = GetParam();
  const TCommandLine line(QStringList{"/usr/bin/spoolwarden"} + c.arguments);
  EXPECT_EQ(line.AsksForUsage(), c.usage);
  EXPECT_EQ(line.Kiosk(), c.kiosk);
  EXPECT_EQ(line.NamesSettingsFile(), c.settingsFile);
  // A call for usage leaves the queue names unchecked: the row "-?", "Q1" lists none, though a
  // name follows the mark.
  if (!c.usage) {
    EXPECT_EQ(line.QueueNames(), c.queues);
  }
}

// The question mark counts in the first argument alone, so "Q1", "?" gives two queue names. The
// kiosk mark counts in either case and inside a word, and that word is no queue: "Q1", "x/KiOsKy"
// leaves "Q1". The settings mark needs three arguments: "/@", "a.swd" are two queue names, but
// with "/KIOSK" added they name a file.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineForms,
    ::testing::Values(
        FormCase{"NoArguments", {}, false, false, false, {}}, FormCase{"QuestionMark", {"?"}, true, false, false, {}},
        FormCase{"SlashQuestionMark", {"/?"}, true, false, false, {}},
        FormCase{"QuestionMarkFirstThenAQueue", {"-?", "Q1"}, true, false, false, {}},
        FormCase{"QuestionMarkAfterAQueue", {"Q1", "?"}, false, false, false, {"Q1", "?"}},
        FormCase{"KioskInLowerCase", {"/kiosk"}, false, true, false, {}},
        FormCase{"QueueAndKiosk", {".Q1.SALES.ACME", "/KIOSK"}, false, true, false, {".Q1.SALES.ACME"}},
        FormCase{"KioskInsideAWord", {"Q1", "x/KiOsKy"}, false, true, false, {"Q1"}},
        FormCase{"SettingsMarkWithoutAThirdArgument", {"/@", "a.swd"}, false, false, false, {"/@", "a.swd"}},
        FormCase{"SettingsFileWithKiosk", {"/@", "a.swd", "/KIOSK"}, false, true, true, {}},
        FormCase{"SettingsMarkInsideAWord", {"x/@", "a.swd", "word", "more"}, false, false, true, {}},
        FormCase{"QueueWithBlanks",
                 {"queue with blanks", "NDS:\\\\T\\A\\Q"},
                 false,
                 false,
                 false,
                 {"queue with blanks", "NDS:\\\\T\\A\\Q"}}),
    testing_support::RowName());

// The directory "/kiosk" in the path is enough to switch the mode on once an argument follows, and
// that argument remains a queue name.
TEST(CommandLine, KioskLooksAtTheProgramPathToo) {
  const TCommandLine line({"/opt/x/kiosk/spoolwarden", "Q1"});
  EXPECT_TRUE(line.Kiosk());
  EXPECT_EQ(line.QueueNames(), QStringList{"Q1"});
  EXPECT_FALSE(TCommandLine({"/opt/x/kiosk/spoolwarden"}).Kiosk()) << "only with an argument";
}

TEST(CommandLine, TheSettingsFileIsTheSecondArgument) {
  EXPECT_EQ(TCommandLine({"sw", "/@", "my settings.swd", "/KIOSK"}).SettingsFile(), "my settings.swd");
}

}  // namespace
