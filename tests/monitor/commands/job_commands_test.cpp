// The job menu's commands against the simulated network: what each does to the job, the texts it
// shows, and the re-read at its end.

#include "dialogs/credentials_dialog.h"
#include "monitor/job_info_text.h"
#include "platform/network/job_status.h"
#include "tests/monitor/commands/command_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/tree_clicks.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using simnet::Operation;

// Opens the job menu on a node of Q1, chooses a command and compares the job in the network, the
// tree, the windows shown and MenuOpen, the flag of the halt. Whatever has to change between the
// menu's opening and the command, such as a vanished job or a failing operation, is done in the
// callback passed to Run, which also queues the answers for the boxes that follow the menu. The
// tests of flag texts and entry times need no window and check plain functions.
enum class Command { Delete, Info, Release, Hold };

// The words also become parts of test names, so they must be unique, not empty and made of
// letters, digits or underscores. A value outside the four enumerators gives an empty string.
const char* Name(Command command) {
  switch (command) {
    case Command::Delete: return "Delete";
    case Command::Info: return "Info";
    case Command::Release: return "Release";
    case Command::Hold: return "Hold";
  }
  return "";
}
void PrintTo(Command command, std::ostream* out) { *out << Name(command); }

// The texts of a box or dialog as the user reads them.
QString ShownText(const ui::ModalWindow& window) {
  // A message box carries its text in the window record; where that is empty, as for a dialog, the
  // labels are collected and joined with line feeds.
  if (!window.text.isEmpty()) return window.text;
  QStringList texts;
  for (const QLabel* label : window.widget->findChildren<QLabel*>()) texts << label->text();
  return texts.join(QLatin1Char('\n'));
}

class JobCommandTest : public CommandFixture {
 protected:
  using CommandFixture::Job;
  TTreeNode* Q1Node() const { return Queue(0); }
  // A single index means a row of Q1. The using-declaration is needed because this overload would
  // otherwise hide the two-argument Job of the base class, which it calls.
  TTreeNode* Job(int at) const { return Job(0, at); }
  simnet::SimQueue& Q1() const { return Q(kQ1); }
  QStringList Q1Ids() const { return Ids(kQ1); }
  QAction* Item(Command command) const {
    switch (command) {
      case Command::Delete: return main->JobMenuDelete;
      case Command::Info: return main->JobMenuInfo;
      case Command::Release: return main->JobMenuRelease;
      case Command::Hold: return main->JobMenuHold;
    }
    return nullptr;
  }
  // inside runs while the menu is open and before the item is chosen. Answers for later boxes are
  // queued there, so that they come after the menu's own answer.
  void Run(Command command, int job, const std::function<void()>& inside = {}) {
    ChooseFromMenu(*main, answers, Job(job), Item(command), inside);
  }
};

TEST_F(JobCommandTest, DeleteRemovesTheJobAndShowsTheQueueWithoutIt) {
  Run(Command::Delete, 1);
  EXPECT_EQ(Q1Ids(), (QStringList{"101", "103"}));
  EXPECT_EQ(Q1Node()->childCount(), 2);
  EXPECT_EQ(TMain::JobData(Job(1))->JobID, "103");
  EXPECT_FALSE(main->MenuOpen);
  EXPECT_TRUE(AfterMenu().empty());
}

struct SwitchCase {
  Command command;
  int job;
  const char* statusAfter;  // in the queue, after the command
  // In the rows below 1 goes with Printing, 2 with Ready and 3 with User Hold.
  int pictureAfter;
  const char* notice;  // shown when the job would not change; empty for none
};
void PrintTo(const SwitchCase& c, std::ostream* out) { *out << Name(c.command) << " job " << c.job; }

class JobSwitches : public JobCommandTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(JobSwitches, ChangeTheJobOrShowTheNoticeThenReRead) {
  const SwitchCase& c = GetParam();
  bool haltedDuringNotice = false;
  ModalAnswerer::Answer noticeAnswer = [&](const ui::ModalWindow& window) {
    haltedDuringNotice = main->MenuOpen;
    ModalAnswerer::Dismiss(window);
  };
  // The answer is queued in every row, also where no notice is due; there it stays unused, and the
  // check for an empty list below shows that no window came.
  Run(c.command, c.job, [&] { answers.Then(noticeAnswer); });
  EXPECT_EQ(Q1().jobs[static_cast<std::size_t>(c.job)].details->status, QString::fromUtf8(c.statusAfter));
  EXPECT_EQ(Job(c.job)->ImageIndex(), c.pictureAfter) << "the queue is re-read after the command";
  const auto after = AfterMenu();
  if (*c.notice) {
    ASSERT_EQ(after.size(), 1U);
    EXPECT_EQ(after[0].kind, ui::ModalKind::Dialog);
    EXPECT_EQ(after[0].caption, "Spoolwarden");
    EXPECT_TRUE(ShownText(after[0]).contains(QString::fromUtf8(c.notice))) << ShownText(after[0]).toStdString();
    // The halt has to last while the notice is open and to be over once the command returns.
    EXPECT_TRUE(haltedDuringNotice);
  } else {
    EXPECT_TRUE(after.empty());
  }
  EXPECT_FALSE(main->MenuOpen);
}

// Each command meets one job that it can change and one that it cannot. Job 0 is ready, so Hold
// changes it and Release only shows the notice; job 2 is held, so Release makes it Ready; job 1 is
// printing and stays so under Hold.
INSTANTIATE_TEST_SUITE_P(HoldAndRelease, JobSwitches,
                         ::testing::Values(SwitchCase{Command::Hold, 0, "User Hold", 3, ""},
                                           SwitchCase{Command::Hold, 1, "Printing", 1, "Could not Pause Job"},
                                           SwitchCase{Command::Release, 2, "Ready", 2, ""},
                                           SwitchCase{Command::Release, 0, "Ready", 2, "Could not Resume Job"}),
                         [](const ::testing::TestParamInfo<SwitchCase>& p) {
                           return std::string(Name(p.param.command)) + "Job" + std::to_string(p.param.job);
                         });

// Release of a job held for authentication asks for what its printer wants instead of releasing
// it, and says in a box what went wrong.
struct AuthenticationCase {
  const char* name;
  QStringList passwords;  // typed into the questions, one each; Cancel after the last
  // Counts the dialogs shown, which is one more than the passwords when the last one is cancelled:
  // Cancelled has no password and one question.
  int questions;
  const char* statusAfter;
  const char* box;  // after the questions; empty for none
};

class ReleaseOfAJobHeldForAuthentication : public JobCommandTest,
                                           public ::testing::WithParamInterface<AuthenticationCase> {};

TEST_P(ReleaseOfAJobHeldForAuthentication, AsksForTheCredentialsAndSendsThem) {
  const AuthenticationCase& c = GetParam();
  Q1().authInfoRequired = {"username", "password"};
  Q1().password = "right";
  network::Job& held = Q1().jobs[0];
  // Status and flag alone make an ordinary user hold. The state reason and the hold-until value
  // set below mark the job as waiting for credentials.
  held.details.Edit().status = network::status::kUserHold;
  held.flags |= network::kUserHold;
  held.details.Edit().stateReasons = {QStringLiteral("cups-held-for-authentication")};
  held.details.Edit().holdUntil = QStringLiteral("auth-info-required");
  int questions = 0;
  Run(Command::Release, 0, [&] {
    // One answer is queued for each password. The lambda runs after the loop has moved on, so it
    // keeps its own copy of the password; questions can be held by reference because Run returns
    // before it goes out of scope.
    for (const QString& password : c.passwords)
      answers.Then([&questions, password](const ui::ModalWindow& window) {
        auto* dialog = qobject_cast<TCredentialsDialog*>(window.widget);
        ASSERT_NE(dialog, nullptr) << window.caption.toStdString();
        ++questions;
        // The queue asks for the user name first and the password last, so the last edit is the
        // one for the password.
        QTest::keyClicks(dialog->Edits.back(), password);
        QTest::keyClick(dialog->Edits.back(), Qt::Key_Return);
      });
  });
  EXPECT_EQ(questions, static_cast<int>(c.passwords.size()));
  EXPECT_EQ(net->Calls(Operation::ResumeJob), 0) << "a release alone would be held again";
  EXPECT_EQ(Q1().jobs[0].details->status, QString::fromUtf8(c.statusAfter));
  const auto after = AfterMenu();
  // RefusedThreeTimes gives 3 questions and 1 box, so 4 windows; Cancelled gives its single
  // question and no box.
  ASSERT_EQ(after.size(), static_cast<std::size_t>(c.questions) + (*c.box ? 1 : 0));
  if (*c.box) {
    EXPECT_EQ(after.back().caption, "Spoolwarden: Q1");
    EXPECT_EQ(after.back().text, "Could not release job because:\r" + QString::fromUtf8(c.box));
  }
  EXPECT_EQ(Job(0)->ImageIndex(), QString::fromUtf8(c.statusAfter) == "Ready" ? 2 : 3) << "re-read after the command";
  EXPECT_FALSE(main->MenuOpen);
}

// A right answer at the third question is still accepted, while a third wrong one ends the
// questions with a box and leaves the job held. Cancelling leaves it held too, without a box.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReleaseOfAJobHeldForAuthentication,
    ::testing::Values(AuthenticationCase{"RightAtOnce", {"right"}, 1, "Ready", ""},
                      AuthenticationCase{"RightAtTheThird", {"a", "b", "right"}, 3, "Ready", ""},
                      AuthenticationCase{"Cancelled", {}, 1, "User Hold", ""},
                      AuthenticationCase{"RefusedThreeTimes",
                                         {"a", "b", "c"},
                                         3,
                                         "User Hold",
                                         "The print server T refused the credentials for job 101 (Report) 3 times."}),
    testing_support::RowName());

TEST_F(JobCommandTest, ReleaseOfAJobHeldOtherwiseStillReleasesIt) {
  // The queue has a password, but job 2 lacks the marks of a hold for authentication, so the
  // release goes out as a plain ResumeJob.
  Q1().password = "right";
  Run(Command::Release, 2);
  EXPECT_EQ(net->Calls(Operation::ResumeJob), 1);
  EXPECT_EQ(net->Calls(Operation::AuthenticateJob), 0);
}

class EveryJobCommand : public JobCommandTest, public ::testing::WithParamInterface<Command> {};

TEST_P(EveryJobCommand, AJobGoneSinceTheMenuOpenedIsOnlyReportedAndReRead) {
  // Job 101 is gone from the network while its node still stands in the tree, so the command's
  // look-up finds nothing.
  Run(GetParam(), 0, [&] { Q1().jobs.erase(Q1().jobs.begin()); });
  EXPECT_EQ(main->StatusBar->currentMessage(), "Job 101 not available. Try again !");
  EXPECT_TRUE(AfterMenu().empty());
  for (Operation action : {Operation::RemoveJob, Operation::HoldJob, Operation::ResumeJob})
    EXPECT_EQ(net->Calls(action), 0);
  EXPECT_EQ(Q1Ids(), (QStringList{"102", "103"}));
  EXPECT_EQ(Q1Node()->childCount(), 2);
  EXPECT_FALSE(main->MenuOpen);
}

TEST_P(EveryJobCommand, AFailingLookUpReachesTheGeneralReportAndKeepsTheHalt) {
  Run(GetParam(), 0, [&] { net->Fail(Operation::Jobs, QStringLiteral("The queue cannot be read.")); });
  const auto after = AfterMenu();
  ASSERT_EQ(after.size(), 1U);
  EXPECT_EQ(after[0].caption, "Spoolwarden");
  EXPECT_EQ(after[0].text, "The queue cannot be read.");
  // The error leaves the command before its end, so the halt stays on; in FailingJobActions the
  // look-up succeeds, the command reports the error itself and the halt ends.
  EXPECT_TRUE(main->MenuOpen);
  EXPECT_EQ(Q1Ids(), (QStringList{"101", "102", "103"}));
  EXPECT_EQ(Q1Node()->childCount(), 3);
}

TEST_P(EveryJobCommand, AnEmptiedQueueFindsNothingAndShowsTheNodesIdentifier) {
  Run(GetParam(), 2, [&] { Q1().jobs.clear(); });
  EXPECT_EQ(main->StatusBar->currentMessage(), "Job 103 not available. Try again !");
  EXPECT_EQ(Q1Node()->childCount(), 0);
  EXPECT_FALSE(main->MenuOpen);
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryJobCommand,
                         ::testing::Values(Command::Delete, Command::Info, Command::Release, Command::Hold),
                         [](const ::testing::TestParamInfo<Command>& p) { return std::string(Name(p.param)); });

struct FailureCase {
  Command command;
  Operation failing;  // Operation::Jobs: the command's own read after the look-up
  const char* boxCaption;
  const char* shown;  // the box's text, or the status bar's when there is no box
};
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << Name(c.command) << " failing, told " << (*c.boxCaption ? "in a box" : "in the status bar");
}

class FailingJobActions : public JobCommandTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingJobActions, AreReportedAndTheQueueIsReReadAfterwards) {
  const FailureCase& c = GetParam();
  bool haltedDuringBox = false;
  Run(c.command, 0, [&] {
    if (c.failing == Operation::Jobs) {
      // The first read from here on is the look-up, which has to succeed for the command to begin;
      // the second is the one Info makes for itself.
      net->FailRead(2, QStringLiteral("denied"));
    } else {
      net->Fail(c.failing, QStringLiteral("denied"));
    }
    answers.Then([&](const ui::ModalWindow& window) {
      haltedDuringBox = main->MenuOpen;
      ModalAnswerer::Dismiss(window);
    });
  });
  const int readsAtEnd = static_cast<int>(net->reads.size());
  const auto after = AfterMenu();
  if (*c.boxCaption) {
    ASSERT_EQ(after.size(), 1U);
    EXPECT_EQ(after[0].caption, QString::fromUtf8(c.boxCaption));
    EXPECT_EQ(after[0].text, QString::fromUtf8(c.shown));
    EXPECT_EQ(after[0].icon, ui::Icon::Error);
    EXPECT_TRUE(haltedDuringBox) << "updates stay halted while the command's box shows";
  } else {
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(main->StatusBar->currentMessage(), QString::fromUtf8(c.shown));
  }
  EXPECT_FALSE(main->MenuOpen);
  ASSERT_GE(readsAtEnd, 3);
  EXPECT_EQ(net->reads.last(), kQ1) << "the last read is the re-read of the job's queue";
  EXPECT_EQ(Q1Ids(), (QStringList{"101", "102", "103"}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailingJobActions,
    ::testing::Values(FailureCase{Command::Delete, Operation::RemoveJob, "Spoolwarden: Q1",
                                  "Could not remove Job from Queue because:\rdenied"},
                      FailureCase{Command::Info, Operation::Jobs, "", "Could not read info: denied"},
                      FailureCase{Command::Release, Operation::ResumeJob, "", "Could not resume job: denied"},
                      FailureCase{Command::Hold, Operation::HoldJob, "", "Could not pause job: denied"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(Name(p.param.command)); });

TEST_F(JobCommandTest, InfoShowsSixLinesWithSemicolonsAsLineBreaks) {
  network::Job& job = Q1().jobs[0];
  job.description = QStringLiteral("Q3;report");
  job.details.Edit().banner = QStringLiteral("JS");
  job.size = 52344;
  // The lowest bit belongs to none of the named flags, so it must leave no trace in the last line.
  job.flags = network::kAutoStart | network::kUserHold | 0x01;
  Run(Command::Info, 0);
  const auto after = AfterMenu();
  ASSERT_EQ(after.size(), 1U);
  EXPECT_EQ(after[0].caption, "Information");
  EXPECT_EQ(after[0].icon, ui::Icon::Information);
  // The lines are parted by a carriage return and line feed, while the semicolon in the
  // description becomes a bare line feed. Splitting at the pair therefore keeps Q3 and report
  // together in one of the six lines.
  const QStringList lines = after[0].text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6) << after[0].text.toStdString();
  EXPECT_EQ(lines[0], "Owner:\t\tJSMITH.SALES.ACME");
  EXPECT_EQ(lines[1], "Description:\tQ3\nreport");
  EXPECT_EQ(lines[2], "Banner:\t\tJS");
  EXPECT_EQ(lines[3], "Size:\t\t52344");
  // The separators are the system's; the order and the two-digit fields are fixed.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Entry:\\t\\t21\\D12\\D26 09\\D05\\D07$")).match(lines[4]).hasMatch())
      << lines[4].toStdString();
  EXPECT_EQ(lines[5], "Flags:\t\tAuto Start, User Hold");
  EXPECT_FALSE(main->MenuOpen);
}

TEST_F(JobCommandTest, InfoAddsTheStatusWordWhenTheServerSaysMore) {
  network::Job& job = Q1().jobs[0];
  job.details.Edit().status = QStringLiteral("User Hold");
  // These two values add the seventh line; the test above, without them, expects six.
  job.details.Edit().stateReasons = {QStringLiteral("cups-held-for-authentication")};
  job.details.Edit().holdUntil = QStringLiteral("auth-info-required");
  Run(Command::Info, 0);
  const auto after = AfterMenu();
  ASSERT_EQ(after.size(), 1U);
  const QStringList lines = after[0].text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 7) << after[0].text.toStdString();
  EXPECT_TRUE(lines[5].startsWith("Flags:\t\t"));
  EXPECT_EQ(lines[6], "Status:\t\theld for authentication");
}

// Once the halt warning has ended the halt, updates run during a command's box and may delete
// the job's node, or its queue's node.
class UpdatesDuringTheCommandsBox : public JobCommandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdatesDuringTheCommandsBox, LeaveTheReReadToAQueueThatStillStands) {
  const bool queueFails = GetParam();
  // The halt count starts high, so that the warning comes up while the command's box is open.
  // After it the timer may read the queues again, which the wait below relies on.
  main->Schedule->HaltedTicks = 11;
  Run(Command::Info, 2, [&] {
    answers.Then([&](const ui::ModalWindow& box) {
      // Only 101 remains, so an update deletes the node of job 103, on which the command was
      // chosen.
      Q1().jobs.resize(1);
      if (queueFails) net->Fail(Operation::Jobs, QStringLiteral("gone"), kQ1);
      const auto reads = net->reads.size();
      main->Timer1->SetInterval(20);
      ASSERT_TRUE(PumpUntil([&] { return net->reads.size() >= reads + 2; }));
      ModalAnswerer::Dismiss(box);
    });
  });
  main->Timer1->SetInterval(0);
  // The menu is window 0, the Information box 1 and the warning 2. More may follow, since a
  // failing read of Q1 can show a box too.
  ASSERT_GE(answers.Seen().size(), 3U);
  EXPECT_EQ(answers.Seen()[2].caption, "Spoolwarden: Warning");
  const QStringList q2 = {"Q2", "  ADA.ACME  (Plan)"};
  const QStringList q1 = {"Q1", "  JSMITH.SALES.ACME  (Report)"};
  EXPECT_EQ(TreeTexts(*main), queueFails ? q2 : q1 + q2);
  EXPECT_EQ(net->reads.last(), queueFails ? kQ2 : kQ1) << "only a queue still in the tree is re-read";
  EXPECT_FALSE(main->MenuOpen);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatesDuringTheCommandsBox, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "QueueNodeGone" : "JobNodeGone");
                         });

struct FlagsCase {
  int flags;
  const char* text;
};
// The cast makes negative flags usable in a test name: with a 32-bit int, -1 becomes FFFFFFFF
// instead of text with a minus sign.
std::string Hex(int flags) { return QString::number(static_cast<unsigned>(flags), 16).toUpper().toStdString(); }
void PrintTo(const FlagsCase& c, std::ostream* out) { *out << "0x" << Hex(c.flags) << " \"" << c.text << '"'; }

class FlagTexts : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(FlagTexts, NameTheFiveControlBitsInOrder) {
  EXPECT_EQ(TMain::JobFlagsText(GetParam().flags), QString::fromUtf8(GetParam().text));
}

// Bits outside the five are passed over: 0x107 has only such bits and gives an empty text, while
// 0x81 is 0x80 plus an unnamed 0x01 and gives Operator Hold. 0xF8 is the sum of all five, and -1,
// with every bit set, gives the same text.
INSTANTIATE_TEST_SUITE_P(
    Bits, FlagTexts,
    ::testing::Values(FlagsCase{0, ""}, FlagsCase{0x08, "Auto Start"}, FlagsCase{0x10, "Entry Restart"},
                      FlagsCase{0x20, "Entry Open"}, FlagsCase{0x40, "User Hold"}, FlagsCase{0x80, "Operator Hold"},
                      FlagsCase{0x48, "Auto Start, User Hold"},
                      FlagsCase{0xF8, "Auto Start, Entry Restart, Entry Open, User Hold, Operator Hold"},
                      FlagsCase{0x107, ""}, FlagsCase{0x81, "Operator Hold"},
                      FlagsCase{-1, "Auto Start, Entry Restart, Entry Open, User Hold, Operator Hold"}),
    [](const ::testing::TestParamInfo<FlagsCase>& p) { return "Hex" + Hex(p.param.flags); });

struct EntryCase {
  const char* locale;
  QDateTime entry;
  const char* text;
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.locale << " \"" << c.text << '"'; }

class EntryTimes : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTimes, HaveTwoDigitFieldsWithTheLocalesSeparators) {
  const EntryCase& c = GetParam();
  EXPECT_EQ(EntryTimeText(c.entry, QLocale(QString::fromUtf8(c.locale))), QString::fromUtf8(c.text));
}

// The order is day, month, year in every row and only the separators vary: 2 January 2026 is
// 02/01/26 under en_US too, and fi_FI puts dots in the time. An invalid date and time gives an
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Locales, EntryTimes,
    ::testing::Values(EntryCase{"en_GB", QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7)), "21/12/26 09:05:07"},
                      EntryCase{"en_US", QDateTime(QDate(2026, 1, 2), QTime(23, 59, 0)), "02/01/26 23:59:00"},
                      EntryCase{"de_DE", QDateTime(QDate(2005, 3, 4), QTime(0, 0, 1)), "04.03.05 00:00:01"},
                      EntryCase{"fi_FI", QDateTime(QDate(1999, 11, 30), QTime(13, 7, 9)), "30.11.99 13.07.09"},
                      EntryCase{"nl_NL", QDateTime(QDate(2000, 10, 10), QTime(10, 10, 10)), "10-10-00 10:10:10"},
                      // What QLocale::system() is under LC_ALL=C or LC_ALL=POSIX.
                      EntryCase{"C", QDateTime(QDate(2026, 12, 31), QTime(8, 0, 59)), "31/12/26 08:00:59"},
                      EntryCase{"POSIX", QDateTime(QDate(2026, 12, 31), QTime(8, 0, 59)), "31/12/26 08:00:59"},
                      EntryCase{"en_GB", QDateTime(), ""}),
    [](const ::testing::TestParamInfo<EntryCase>& p) {
      // en_GB occurs twice, and the suffix keeps the two names apart.
      return std::string(p.param.locale) + (p.param.entry.isValid() ? "" : "_NoEntryTime");
    });

// An entry time read in UTC shows as the local time of the same instant, in a zone off UTC.
TEST(EntryTimesOfReads, ShowInLocalTime) {
  const QByteArray zone = qgetenv("TZ");
  // An unset TZ and an empty one are different states, so the restore has to know which it was.
  const bool hadZone = qEnvironmentVariableIsSet("TZ");
  // POSIX counts the offset westwards, so -5:30 is a zone 5 hours 30 minutes ahead of UTC.
  qputenv("TZ", "XST-5:30");
  // Built after the change of zone, so 09:05:07 is local there and toUTC gives 03:35:07; the text
  // must return to 09:05:07.
  const QDateTime local(QDate(2026, 12, 21), QTime(9, 5, 7));
  const QString shown = EntryTimeText(local.toUTC(), QLocale(QStringLiteral("en_GB")));
  // The zone is process-wide, so it is put back before the check and before other tests run.
  if (hadZone) qputenv("TZ", zone);
  else qunsetenv("TZ");
  EXPECT_EQ(shown, QStringLiteral("21/12/26 09:05:07"));
}

}  // namespace
