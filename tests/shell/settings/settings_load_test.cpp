// Loading settings files into the main window: the header and its period, the line rules, the
// queue lines and their switches, the failures, and start-up with "/@".

#include "tests/shell/settings/settings_window.h"
#include "tests/support/named_cases.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <string_view>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// Writes small settings files into a temporary folder, has the main window load them, and compares
// the period, its edit field, the queue records and the message boxes with what each case expects.
// A table case's bytes go through WithQueues and WriteFile to LoadSettings, and Queues and Shown
// read the outcome back. The fixture starts with an empty tree and a period of 7, so a 7 in a
// table means that the load left the period alone. The load button and the start-up arguments are
// then tried as other ways into the same loading, with dialogs answered by handlers queued
// beforehand.
const QString kInvalid = LoadFailureBox(QStringLiteral("File is empty or not valid."));
const QueueState kQ1Plain{kQ1, false, false};
const QueueState kQ2Plain{kQ2, false, false};

struct LoadCase {
  const char* name;
  // A view keeps its own length, so a case can hold NUL bytes. Such a case needs the sv suffix,
  // because a plain literal would be cut at its first NUL on conversion.
  std::string_view bytes;  // "{Q1}" and "{Q2}" stand for the fixture's queue names
  std::int32_t period;
  const char* shownPeriod;
  std::vector<QueueState> queues;
  QStringList shown;
};


class LoadFile : public SettingsWindow, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFile, GivesPeriodQueuesAndBoxes) {
  const LoadCase& c = GetParam();
  // The size comes from the view and not from a search for the terminator, so the bytes behind a
  // NUL reach the file too.
  const QByteArray bytes(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()));
  main->LoadSettings(WriteFile(QStringLiteral("case.swd"), WithQueues(bytes)));
  EXPECT_EQ(main->Schedule->UpdateSeconds, c.period);
  EXPECT_EQ(main->AutoUpdateTimeEdit->text(), QString::fromLatin1(c.shownPeriod));
  EXPECT_EQ(Queues(*main), c.queues);
  EXPECT_EQ(Shown(answers), c.shown);
}

using namespace std::string_view_literals;

// The period counts only if "Update=" comes after an equals sign with no comma between, and a
// comma ends the number; otherwise the 7 stays. Text that is no 32-bit number gives 2, while an
// empty one changes nothing. A number that is read keeps its low 16 bits: 65537 becomes 1, -5
// becomes 65536 - 5 = 65531, and 2147483647 becomes 65535. In the case without an equals sign, the
// "SWD" in the second line is what makes the file valid.
INSTANTIATE_TEST_SUITE_P(
    Header, LoadFile,
    ::testing::Values(LoadCase{"Thirty", "SWD1.5=Update=30,\r\n", 30, "30", {}, {}},
                      LoadCase{"NotANumberGivesTwo", "SWD1.5=Update=x,\r\n", 2, "2", {}, {}},
                      LoadCase{"BlankBeforeDigitsGivesTwo", "SWD1.5=Update= 5,\r\n", 2, "2", {}, {}},
                      LoadCase{"BeyondInt32GivesTwo", "SWD1.5=Update=2147483648,\r\n", 2, "2", {}, {}},
                      LoadCase{"EmptyPeriodLeavesIt", "SWD1.5=Update=,\r\n", 7, "7", {}, {}},
                      LoadCase{"NoUpdateLeavesIt", "SWD1.5=Period=5,\r\n", 7, "7", {}, {}},
                      LoadCase{"NoCommaLeavesIt", "SWD1.5=Update=5\r\n", 7, "7", {}, {}},
                      LoadCase{"CommaBeforeUpdateLeavesIt", "SWD1.5=x,Update=5,\r\n", 7, "7", {}, {}},
                      LoadCase{"NoEqualsBeforeUpdateLeavesIt", "Update=5,\r\n{Q2}=SWD\r\n", 7, "7", {kQ2Plain}, {}},
                      LoadCase{"FirstUpdateCounts", "SWD1.5=Update=5,Update=6,\r\n", 5, "5", {}, {}},
                      LoadCase{"ZeroIsTakenAsItIs", "SWD1.5=Update=0,\r\n", 0, "0", {}, {}},
                      LoadCase{"PeriodRuleWrapsLarge", "SWD1.5=Update=65537,\r\n", 1, "1", {}, {}},
                      LoadCase{"PeriodRuleWrapsNegative", "SWD1.5=Update=-5,\r\n", 65531, "65531", {}, {}},
                      LoadCase{"LargestInt32", "SWD1.5=Update=2147483647,\r\n", 65535, "65535", {}, {}}),
    testing_support::RowName());

// CR, LF and CRLF each end a line, but LF followed by CR ends two, and the empty line between them
// is skipped. The first NUL ends the text wherever it stands: "Expan" followed by a NUL leaves a
// queue without the switch, and a NUL in front of the mark leaves no text at all, which is
// reported as not valid and keeps the period.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, LoadFile,
    ::testing::Values(
        LoadCase{"CR",
                 "SWD1.5=Update=5,\r{Q1}=Expanded,\r{Q2}=UseDefaults,\r",
                 5,
                 "5",
                 {{kQ1, true, false}, {kQ2, false, true}},
                 {}},
        LoadCase{"LF",
                 "SWD1.5=Update=5,\n{Q1}=Expanded,\n{Q2}=UseDefaults,\n",
                 5,
                 "5",
                 {{kQ1, true, false}, {kQ2, false, true}},
                 {}},
        LoadCase{"CRLF",
                 "SWD1.5=Update=5,\r\n{Q1}=Expanded,\r\n{Q2}=UseDefaults,\r\n",
                 5,
                 "5",
                 {{kQ1, true, false}, {kQ2, false, true}},
                 {}},
        LoadCase{"LastLineWithoutEnd",
                 "SWD1.5=Update=5,\r\n{Q1}=Expanded,\r\n{Q2}=UseDefaults,",
                 5,
                 "5",
                 {{kQ1, true, false}, {kQ2, false, true}},
                 {}},
        LoadCase{"LFThenCRAreTwoEnds", "SWD1.5=Update=5,\n\r{Q2}=\n", 5, "5", {kQ2Plain}, {}},
        LoadCase{"NulEndsTheText", "SWD1.5=Update=5,\r\n{Q1}=\r\n\0{Q2}=\r\n"sv, 5, "5", {kQ1Plain}, {}},
        LoadCase{"NulInsideASwitch", "SWD1.5=Update=5,\r\n{Q1}=Expan\0ded,\r\n"sv, 5, "5", {kQ1Plain}, {}},
        LoadCase{"NulBeforeTheMark", "\0SWD1.5=Update=5,\r\n{Q1}=\r\n"sv, 7, "7", {}, {kInvalid}},
        LoadCase{"ZeroBytes", "", 7, "7", {}, {kInvalid}},
        LoadCase{"OnlyLineEnds", "\r\n\n\r\r\n", 7, "7", {}, {kInvalid}}),
    testing_support::RowName());

// The mark "SWD" is looked for with its case in the whole text, not just in the first line. The
// first line is taken as the header whatever it holds, so in MarkInAQueueLineMakesItValid the Q1
// line adds no queue. In the other lines the name is what stands before the first equals sign, and
// the switches are found as substrings of the rest, so "xExpandedx" sets Expanded.
INSTANTIATE_TEST_SUITE_P(
    Lines, LoadFile,
    ::testing::Values(
        LoadCase{"LowerCaseMarkIsNotValid", "swd1.5=Update=5,\r\n{Q1}=\r\n", 7, "7", {}, {kInvalid}},
        LoadCase{"MarkInAQueueLineMakesItValid", "{Q1}=Expanded,\r\n{Q2}=SWD\r\n", 7, "7", {kQ2Plain}, {}},
        LoadCase{"LinesWithoutEqualsAreSkipped", "SWD1.5=Update=5,\r\nstray\r\n\r\n{Q2}=\r\n", 5, "5", {kQ2Plain}, {}},
        LoadCase{"EmptyNameGoesToAddQueue", "SWD1.5=Update=5,\r\n=Expanded,\r\n", 5, "5", {}, {"queue box: "}},
        LoadCase{"UnknownQueueIsReportedAndSkipped",
                 "SWD1.5=Update=5,\r\n{Q1}=\r\nNDS:\\\\T\\ACME\\NOPE=Expanded,\r\n{Q2}=\r\n",
                 5,
                 "5",
                 {kQ1Plain, kQ2Plain},
                 {"queue box: NDS:\\\\T\\ACME\\NOPE"}},
        LoadCase{"SwitchesInAnyOrderWithoutCommas",
                 "SWD1.5=Update=5,\r\n{Q1}=UseDefaultsExpanded\r\n{Q2}=xExpandedx\r\n",
                 5,
                 "5",
                 {{kQ1, true, true}, {kQ2, true, false}},
                 {}},
        LoadCase{"SwitchesAreCaseSensitive",
                 "SWD1.5=Update=5,\r\n{Q1}=expanded,usedefaults,\r\n",
                 5,
                 "5",
                 {kQ1Plain},
                 {}},
        LoadCase{"NameEndsAtTheFirstEquals",
                 "SWD1.5=Update=5,\r\n{Q2}=Expanded=UseDefaults\r\n",
                 5,
                 "5",
                 {{kQ2, true, true}},
                 {}},
        LoadCase{"AQueueTwiceIsAddedTwice",
                 "SWD1.5=Update=5,\r\n{Q2}=\r\n{Q2}=Expanded,\r\n",
                 5,
                 "5",
                 {kQ2Plain, {kQ2, true, false}},
                 {}}),
    testing_support::RowName());

TEST_F(SettingsWindow, LoadingAppendsAndTwiceDoublesEveryQueue) {
  // A queue added by hand has both switches on, which tells it apart from the copies of Q2 that
  // come from the file.
  main->AddQueue(kQ2);
  const QString path = WriteFile(QStringLiteral("two.swd"),
                                 WithQueues("SWD1.5=Update=5,\r\n{Q1}=\r\n{Q2}=Expanded,\r\n"));
  main->LoadSettings(path);
  main->LoadSettings(path);
  const QueueState q2Loaded{kQ2, true, false};
  // One queue from before plus two loads of two queues make five records: a load neither clears
  // the tree nor merges equal names, and it keeps the order of the file.
  EXPECT_EQ(Queues(*main), (std::vector<QueueState>{{kQ2, true, true}, kQ1Plain, q2Loaded, kQ1Plain, q2Loaded}));
  EXPECT_TRUE(answers.Seen().empty());
}

struct FailureCase {
  const char* name;
  const char* file;
  const char* reason;  // the system's
};

// Googletest finds this overload by argument-dependent lookup when it prints the parameter, so a
// failing case shows its file name.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.file; }

class LoadFailure : public SettingsWindow, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailure, SaysTheFileCannotBeOpenedAndChangesNothing) {
  // Made for every row, though only AFolder opens it; the other rows name paths that do not exist.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.swd")));
  // Gives the tree something to lose, so that the last check can tell an untouched tree from a
  // cleared one.
  main->AddQueue(kQ2);
  const QString path = PathOf(QString::fromLatin1(GetParam().file));
  main->LoadSettings(path);
  // Both values go into one arg call, which fills the places in a single pass, so a percent sign
  // with a digit in the temporary path could not be taken for a place.
  EXPECT_EQ(Shown(answers),
            QStringList{LoadFailureBox(QStringLiteral("Cannot open file %1: %2").arg(path, GetParam().reason))});
  EXPECT_EQ(main->Schedule->UpdateSeconds, 7);
  EXPECT_EQ(Queues(*main), (std::vector<QueueState>{{kQ2, true, true}}));
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailure,
                         ::testing::Values(FailureCase{"Missing", "missing.swd", "No such file or directory"},
                                           FailureCase{"InAMissingFolder", "no such folder/settings.swd",
                                                       "No such file or directory"},
                                           FailureCase{"AFolder", "folder.swd", "file to open is a directory"}),
                         testing_support::RowName());

// The load button: the Add Print Queue dialog is kept from opening by itself while the open dialog
// shows, and allowed again afterwards whether a file was chosen or not.
class LoadButton : public SettingsWindow, public ::testing::WithParamInterface<bool> {};

// Both rows expect the flag to be set inside the dialog and clear after it; only the queues
// differ, since a cancelled dialog must load nothing.
TEST_P(LoadButton, HoldsBackTheAddQueueDialogOnlyWhileOpen) {
  const bool choose = GetParam();
  const QString path = WriteFile(QStringLiteral("one.swd"), WithQueues("SWD1.5=Update=5,\r\n{Q1}=\r\n"));
  bool heldBack = false;
  // The flag has to be read in the handler, while the dialog is open, because it is already
  // cleared again when click returns.
  answers.Then([&](const ui::ModalWindow& dialog) {
    heldBack = main->NoAutoAdd;
    if (choose) return ChooseFile(dialog, path);
    ModalAnswerer::Dismiss(dialog);
  });
  main->LoadButton->click();
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(answers.Seen()[0].caption, QStringLiteral("Open Spoolwarden Settings File"));
  EXPECT_TRUE(heldBack);
  EXPECT_FALSE(main->NoAutoAdd);
  EXPECT_EQ(Queues(*main), choose ? std::vector<QueueState>{kQ1Plain} : std::vector<QueueState>{});
}

// The parameter is a bare bool without a name of its own, so the rows get readable names here.
INSTANTIATE_TEST_SUITE_P(ChosenOrCancelled, LoadButton, ::testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "Chosen" : "Cancelled"); });

// Only typed.swd exists while "typed" is entered, so the queue can appear only if the dialog adds
// the extension.
TEST_F(SettingsWindow, OpenDialogAddsTheDefaultExtension) {
  WriteFile(QStringLiteral("typed.swd"), WithQueues("SWD1.5=Update=5,\r\n{Q2}=\r\n"));
  answers.Then([this](const ui::ModalWindow& dialog) { ChooseFile(dialog, PathOf(QStringLiteral("typed"))); });
  main->LoadButtonClick();
  EXPECT_EQ(Queues(*main), std::vector<QueueState>{kQ2Plain});
}

struct StartCase {
  const char* name;
  QStringList arguments;  // "{file}" stands for the settings file
  std::vector<QueueState> queues;
  QStringList shown;  // "{file}" as above
  bool kiosk;
};


// Each row starts a second main window with its own arguments and leaves the fixture's window out
// of the checks.
class StartWithSettings : public SettingsWindow, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartWithSettings, LoadsOnlyWithThreeArguments) {
  const StartCase& c = GetParam();
  const QString path = WriteFile(QStringLiteral("start.swd"),
                                 WithQueues("SWD1.5=Update=9,\r\n{Q1}=\r\n{Q2}=UseDefaults,\r\n"));
  QStringList arguments = c.arguments;
  // Replaces inside each string, not just whole ones, so "{file}.gone" becomes a path next to the
  // real file that does not exist.
  arguments.replaceInStrings(QStringLiteral("{file}"), path);
  QStringList shown = c.shown;
  shown.replaceInStrings(QStringLiteral("{file}"), path);
  // Drops what was recorded before, so that Shown lists only the boxes of this start.
  answers.Clear();
  auto started = StartProgram(arguments);
  EXPECT_EQ(Queues(*started), c.queues);
  EXPECT_EQ(Shown(answers), shown);
  EXPECT_EQ(started->LoadButton->isHidden(), c.kiosk);
  // In kiosk mode the flag stays set after the start, unlike with the load button, where it lasts
  // only as long as the dialog.
  EXPECT_EQ(started->NoAutoAdd, c.kiosk);
}

// "/@" loads a file only when exactly one more word follows the file name, and that word may be
// anything; "/KIOSK" also hides the load button. With two arguments both are taken as queue names,
// and each fails with its own box. A missing file is reported, but the window still comes up.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartWithSettings,
    ::testing::Values(
        StartCase{"WithKiosk", {"/@", "{file}", "/KIOSK"}, {kQ1Plain, {kQ2, false, true}}, {}, true},
        StartCase{"WithAnyThirdWord", {"/@", "{file}", "extra"}, {kQ1Plain, {kQ2, false, true}}, {}, false},
        StartCase{"MissingFile",
                  {"/@", "{file}.gone", "extra"},
                  {},
                  {LoadFailureBox("Cannot open file {file}.gone: No such file or directory")},
                  false},
        StartCase{"TwoArgumentsAreQueueNames", {"/@", "{file}"}, {}, {"queue box: /@", "queue box: {file}"}, false}),
    testing_support::RowName());

// Files of any size: the text up to its first NUL byte may fill 4 MiB, and a larger one is no
// settings file.
struct SizeCase {
  const char* name;
  qsizetype textBytes;  // the bytes before the NUL byte, or of the whole file without one
  qsizetype afterNul;   // bytes behind a NUL byte; none without
  bool loads;
};


class LoadSize : public SettingsWindow, public ::testing::WithParamInterface<SizeCase> {};

constexpr qsizetype kMiB = 1024 * 1024;

TEST_P(LoadSize, ReadsUpToTheBoundAndRefusesALargerFile) {
  const SizeCase& c = GetParam();
  // A valid file of the given size: the header, one queue, then a line without "=" to fill it.
  QByteArray bytes = WithQueues("SWD1.5=Update=5,\r\n{Q2}=\r\n");
  // The text so far is 36 bytes, so a row of 1000 gets 964 filler bytes. A row's textBytes must
  // not be smaller than that start.
  bytes += QByteArray(c.textBytes - bytes.size(), 'x');
  // The NUL itself is counted in afterNul, so LargerOnlyBehindTheNul writes 1000 + 5 MiB bytes in
  // all.
  if (c.afterNul > 0) bytes += '\0' + QByteArray(c.afterNul - 1, 'y');
  const QString path = WriteFile(QStringLiteral("size.swd"), bytes);
  main->LoadSettings(path);
  if (c.loads) {
    EXPECT_EQ(Shown(answers), QStringList{});
    EXPECT_EQ(Queues(*main), std::vector<QueueState>{kQ2Plain});
  } else {
    EXPECT_EQ(Shown(answers),
              QStringList{LoadFailureBox(
                  QStringLiteral("File %1 is larger than 4 MiB, too large for a settings file").arg(path))});
    EXPECT_EQ(Queues(*main), std::vector<QueueState>{});
    // The header in the file says 5, so a 7 here shows that the refusal comes before any of the
    // text is applied.
    EXPECT_EQ(main->Schedule->UpdateSeconds, 7);
  }
}

// The bound is inclusive: 4194304 bytes load and 4194305 do not. The last file is larger than the
// bound as a whole, yet it loads, because only the 1000 bytes before the NUL count.
INSTANTIATE_TEST_SUITE_P(Files, LoadSize,
                         ::testing::Values(SizeCase{"FourMiB", 4 * kMiB, 0, true},
                                           SizeCase{"OneByteMore", 4 * kMiB + 1, 0, false},
                                           SizeCase{"TwentyMiB", 20 * kMiB, 0, false},
                                           SizeCase{"LargerOnlyBehindTheNul", 1000, 5 * kMiB, true}),
                         testing_support::RowName());

// A queue name far longer than a screen is wide reaches the box of the queue that cannot be read
// cut to a line a screen shows, and the loading goes on.
TEST_F(SettingsWindow, AHugeQueueNameIsShownCutAndTheLoadGoesOn) {
  // Two MiB stay well below the bound for files, so the name is refused as a queue and not the
  // file for its size.
  const QByteArray huge = "NDS:\\\\T\\ACME\\" + QByteArray(2 * kMiB, 'n');
  main->LoadSettings(
      WriteFile(QStringLiteral("huge.swd"), WithQueues("SWD1.5=Update=5,\r\n" + huge + "=\r\n{Q2}=\r\n")));
  EXPECT_EQ(Queues(*main), std::vector<QueueState>{kQ2Plain});
  ASSERT_EQ(answers.Seen().size(), 1u);
  const ui::ModalWindow& box = answers.Seen()[0];
  EXPECT_EQ(box.kind, ui::ModalKind::OwnerlessBox);
  // 254 characters of the name and the ellipsis make 255, the same limit that the lines of the
  // text are held to below.
  EXPECT_EQ(box.caption, QString::fromLatin1(huge.first(254)) + QChar(u'\u2026'));
  EXPECT_LE(box.text.size(), 20 * 256);
  // The pair CR LF stands first in the pattern so that it splits once; lone CRs must split too,
  // since the box text uses them.
  for (const QString& line : box.text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
    EXPECT_LE(line.size(), 255) << line.left(60).toStdString();
  EXPECT_TRUE(box.text.startsWith(QStringLiteral("Could not read Queue because:\r")))
      << box.text.left(60).toStdString();
}

}  // namespace
