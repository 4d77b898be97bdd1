// The main window watching the one queue of a print server that misbehaves on purpose: whatever
// the server sends, the program neither ends nor waits past its bounds nor grows without bound,
// and the user sees the jobs the server's answer names or a box that says what went wrong.

#include "control/NWPrtQAdmLib_TLB.h"
#include "dialogs/password_dialog.h"
#include "platform/network/job_credentials.h"
#include "platform/ipp/ipp_network.h"
#include "tests/servers/fake_ipp_server.h"
#include "tests/platform/ipp/memory_growth.h"
#include "tests/servers/server_view.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/failure_of.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/named_cases.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testing_support;
using Wire = FakeIppServer::Wire;
using testing_support::PrintTo;

// How long the program may take, start and passes together, with room for a slow machine: its
// waits for an answer are bounded by 4 seconds, a password's check by 10.
constexpr qint64 kBoundMs = 12000 * kSlowdown;
// How much the program may grow by for a queue of a few jobs, and for each job of a large queue.
constexpr qint64 kSmallMiB = 40 * kScale;
constexpr qint64 kBytesPerJob = 3072 * kScale;
// A tree line: a user's name and a job's, each cut to a line a screen shows.
constexpr qsizetype kLongestLine = 2 * (text::kShownLineLength + 1) + 4;

struct Case {
  const char* name;
  FakeIppServer::Behaviour behaviour;
  int jobs;              // job lines the tree shows
  const char* firstJob;  // the first of them
  const char* box;       // what the box says of the server, when one shows
  int passwords = 0;     // password questions the user answers
  // What the box says when the server's watcher, which asks the user nothing, finds the server
  // misbehaving, when that is not `box`.
  const char* watchersBox = nullptr;
};


using From = FakeIppServer::From;

// A way of misbehaving, from the program's start or from when the queue is in the tree.
class MisbehavingServers : public ::testing::TestWithParam<std::tuple<Case, From>> {
 protected:
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  std::unique_ptr<TMain> main;
};

// The user gives a password in the password dialog.
void GivePassword(const ui::ModalWindow& window) {
  auto* dialog = qobject_cast<TPasswordDialog*>(window.widget);
  ASSERT_NE(dialog, nullptr) << window.caption.toStdString();
  QTest::keyClicks(dialog->PasswordEdit, QStringLiteral("secret"));
  QTest::keyClick(dialog->PasswordEdit, Qt::Key_Return);
}

TEST_P(MisbehavingServers, NeitherEndNorHangNorGrowTheProgramAndShowWhatWentWrong) {
  const auto& [c, from] = GetParam();
  FakeIppServer server(c.behaviour, from);
  const QString tree = QStringLiteral("127.0.0.1:%1").arg(server.Port());
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, tree}}));
  ModalAnswerer answers;
  const bool atStart = from == From::Start;
  const int passwords = atStart ? c.passwords : 0;
  for (int i = 0; i < passwords; ++i) answers.Then(GivePassword);
  const char* box = !atStart && c.watchersBox ? c.watchersBox : c.box;
  const MemoryGrowth memory;
  QElapsedTimer clock;
  clock.start();
  main = StartProgram({"NDS:\\\\" + tree + "\\P1"});
  if (!atStart) {
    ASSERT_EQ(TreeTexts(*main).size(), 4);  // the sound server's three jobs
    server.Misbehave();
  }
  // Two passes, each after the server's watcher has read the queue again.
  for (int pass = 0; pass < 2; ++pass) {
    CatchUpWithServers();
    main->UpdateQ();
  }
  EXPECT_LT(clock.elapsed(), kBoundMs);
  EXPECT_LT(memory.MiB(), std::max(kSmallMiB, qint64{c.jobs} * kBytesPerJob / (1024 * 1024)) + kFreedMiB);
  RecordProperty("ms", static_cast<int>(clock.elapsed()));
  RecordProperty("MiB", static_cast<int>(memory.MiB()));

  const QStringList lines = TreeTexts(*main);
  if (box) {
    EXPECT_TRUE(lines.isEmpty()) << "the queue that failed has left the tree";
    std::vector<ui::ModalWindow> boxes;
    for (const ui::ModalWindow& window : answers.Seen())
      if (window.kind == ui::ModalKind::OwnerlessBox) boxes.push_back(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, ui::Icon::Error);
    EXPECT_TRUE(boxes[0].text.startsWith("Could not read Queue because:\rThe print server " + tree + " " + box))
        << boxes[0].text.toStdString();
    // The Add Print Queue dialog may open too, once the tree is empty.
    EXPECT_EQ(std::count_if(answers.Seen().begin(), answers.Seen().end(),
                            [](const ui::ModalWindow& window) { return window.caption == QLatin1String("Password"); }),
              passwords)
        << "each password question once";
  } else {
    EXPECT_TRUE(answers.Seen().empty()) << answers.Seen().front().text.toStdString();
    ASSERT_EQ(lines.size(), c.jobs + 1);
    EXPECT_EQ(lines[0], "P1");
    if (c.firstJob) {
      EXPECT_EQ(lines[1], QString::fromUtf8(c.firstJob));
    }
  }
  for (const QString& line : lines) EXPECT_LE(line.size(), kLongestLine);
  EXPECT_LT(server.Heads().size(), 20u) << "the server is not asked again and again";
  RecordProperty("requests", static_cast<int>(server.Heads().size()));
}

void Jobs(ipp_t* answer, int count) {
  for (int id = 1; id <= count; ++id) AddJob(answer, id);
}

// Names as long as IPP lets a value be.
const std::string kLongest(32767, 'n');

// A job whose id is text, then one whose state is a keyword and its priority text.
void WrongTags(ipp_t* a) {
  ippAddSeparator(a);
  ippAddString(a, IPP_TAG_JOB, IPP_TAG_TEXT, "job-id", nullptr, "1");
  ippAddString(a, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, "Text id");
  ippAddSeparator(a);
  ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 2);
  ippAddString(a, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, "bob");
  ippAddString(a, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, "Keyword state");
  ippAddString(a, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state", nullptr, "held");
  ippAddString(a, IPP_TAG_JOB, IPP_TAG_TEXT, "job-priority", nullptr, "high");
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, MisbehavingServers,
    ::testing::Combine(::testing::Values(
        Case{"Sound", {Wire::Whole, [](ipp_t* a) { Jobs(a, 3); }}, 3, "  alice  (Report)", nullptr},
        Case{"TruncatedAnswer", {Wire::Truncated, [](ipp_t* a) { Jobs(a, 3); }}, 0, nullptr,
             "did not answer: the answer broke off after "},
        Case{"WrongValueTags", {Wire::Whole, WrongTags}, 1, "  bob  (Keyword state)", nullptr},
        Case{"StatesOutOfTheEnumeration", {Wire::Whole, [](ipp_t* a) {
               for (int state : {100, -1, 0}) AddJob(a, state + 1000, "Odd", "carol", state);
             }}, 3, "  carol  (Odd)", nullptr},
        Case{"NegativeZeroHugeAndDuplicateIds", {Wire::Whole, [](ipp_t* a) {
               AddJob(a, -5, "Negative");
               AddJob(a, 0, "Zero");
               AddJob(a, 2147483647, "Huge");
               AddJob(a, 7, "First seven");
               AddJob(a, 7, "Second seven");
             }}, 2, "  alice  (Huge)", nullptr},
        Case{"VeryLongNames", {Wire::Whole, [](ipp_t* a) {
               for (int id = 1; id <= 39; ++id) AddJob(a, id, kLongest.c_str(), kLongest.c_str());
             }}, 39, nullptr, nullptr},
        Case{"HundredThousandJobs", {Wire::Whole, [](ipp_t* a) { Jobs(a, 100000); }}, 100000, "  alice  (Report)", nullptr},
        Case{"EndlessPasswordRequests", {Wire::AlwaysUnauthorized, {}}, 0, nullptr, "refused the password 3 times.", 3,
             "shows its queues only after a password."},
        Case{"OneBytePerSecond", {Wire::OneBytePerSecond, [](ipp_t* a) { Jobs(a, 3); }}, 0, nullptr,
             "stopped answering: no answer within 4 seconds."},
        Case{"AnswerOverTheBound", {Wire::Oversized, {}}, 0, nullptr, "did not answer: the answer is longer than 64 MiB"}),
        ::testing::Values(From::Start, From::Told)),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).name) + (std::get<1>(param.param) == From::Start ? "_AtStart" : "_WhileWatched");
    });

// Job names and owners that would break a row, end it early or turn it round: the tree shows each
// unsafe character as the stand-in, and the rest as the server sent it.
struct TextCase {
  const char* name;
  const char* jobName;  // UTF-8, as the server sends it
  const char* owner;
  const char* line;  // the job's line in the tree, with "#" for the stand-in
};


// The main window watching the fake server's queue.
class FakeServerWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  // Starts the program on the server's queue; gives the tree's lines, the queue's and its job's.
  QStringList Watch(const FakeIppServer& server) {
    const QString tree = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
        std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, tree}}));
    main = StartProgram({"NDS:\\\\" + tree + "\\P1"});
    return TreeTexts(*main);
  }
  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
};

class HostileTexts : public FakeServerWindow, public ::testing::WithParamInterface<TextCase> {};

TEST_P(HostileTexts, ShowInTheTreeMenusAndInfoBoxWithTheirUnsafeCharactersReplaced) {
  const TextCase& c = GetParam();
  FakeIppServer::Behaviour hostile{Wire::Whole, [&](ipp_t* a) { AddJob(a, 7, c.jobName, c.owner); }};
  hostile.printerInfo = c.jobName;  // the queue's description, as shown in its menu
  FakeIppServer server(hostile);
  const QStringList lines = Watch(server);
  ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
  const QString line = QString::fromUtf8(c.line).replace('#', QChar(text::kStandIn));
  EXPECT_EQ(lines[1], "  " + line);
  EXPECT_TRUE(answers.Seen().empty());

  // The job's name as its line shows it, between the parentheses.
  const QString shownName = line.section(QStringLiteral("  ("), 1).chopped(1);
  ShowMainWindow(*main);
  TTreeNode* queue = main->TreeView1->TopNode(0);
  ChooseFromMenu(*main, answers, queue, nullptr);
  EXPECT_EQ(main->QueueMenu_Info_Description->text(), "Description:\t" + shownName);
  ChooseFromMenu(*main, answers, queue->Child(0), main->JobMenuInfo);
  ASSERT_FALSE(answers.Seen().empty());
  EXPECT_TRUE(answers.Seen().back().text.contains("Description:\t" + shownName + "\r\n"))
      << answers.Seen().back().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, HostileTexts,
    ::testing::Values(TextCase{"CrLf", "Report\r\nDone", "alice", "alice  (Report##Done)"},
                      TextCase{"LineFeedInTheOwner", "Report", "ali\nce", "ali#ce  (Report)"},
                      TextCase{"RightToLeftOverrideBeforeAName", "\u202Egpj.exe", "alice", "alice  (#gpj.exe)"},
                      TextCase{"C1", "a\u0085b\u009B2J", "alice", "alice  (a#b#2J)"},
                      TextCase{"Isolates", "\u2067abc\u2069.pdf", "\u2066bob\u2069", "#bob#  (#abc#.pdf)"},
                      TextCase{"TabEscapeAndDelete", "\t\x1b[31mred\x7f", "alice", "alice  (##[31mred#)"},
                      TextCase{"LineSeparatorAndMarks", "a\u2028b\u200Fc\u061C", "alice", "alice  (a#b#c#)"},
                      TextCase{"OtherScriptsStay", "\u05E9\u05DC\u05D5\u05DD \u65E5\u672C", "zo\u00EB",
                               "zo\u00EB  (\u05E9\u05DC\u05D5\u05DD \u65E5\u672C)"}),
    testing_support::RowName());

// A server that shows its queues only after a password, beside one that asks none. The user gives
// the password once, at the first read; from then on it goes with every read of that server at
// once, so that each read is one request and not a refusal and another, and never to the other.
TEST_F(FakeServerWindow, AKeptPasswordGoesWithEachReadAtOnceAndOnlyToItsServer) {
  FakeIppServer::Behaviour asking{Wire::Whole, {}};
  asking.password = "secret";
  FakeIppServer withPassword(asking), open(FakeIppServer::Behaviour{});
  const auto treeOf = [](const FakeIppServer& server) { return QStringLiteral("127.0.0.1:%1").arg(server.Port()); };
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
      std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), withPassword.Port(), false, treeOf(withPassword)},
                                      {QStringLiteral("127.0.0.1"), open.Port(), false, treeOf(open)}}));
  answers.Then(GivePassword);
  main = StartProgram({"NDS:\\\\" + treeOf(withPassword) + "\\P1", "NDS:\\\\" + treeOf(open) + "\\P1"});
  ASSERT_EQ(TreeTexts(*main).size(), 8) << "both queues with their three jobs";
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].caption, "Password");

  const std::size_t headsBefore = withPassword.Heads().size(), readsBefore = withPassword.Requests().size();
  for (int pass = 0; pass < 10; ++pass) {
    CatchUpWithServers();
    main->UpdateQ();
  }
  const std::size_t reads = withPassword.Requests().size() - readsBefore;
  EXPECT_GE(reads, 10u) << "the server is read at each pass";
  EXPECT_EQ(withPassword.Heads().size() - headsBefore, reads) << "one request for each read";
  EXPECT_EQ(answers.Seen().size(), 1u) << "no question after the first";
  EXPECT_EQ(TreeTexts(*main).size(), 8);
  for (const std::string& head : open.Heads()) EXPECT_EQ(head.find("Authorization"), std::string::npos) << head;
}

// Values the server withholds, as CUPS does other users' job names and owners: left out of its
// answer, or sent as "no value". The row shows the job's number for the owner and says the name is
// hidden, as does the job's Info box; a value sent, even an empty one, shows as it is.
struct HiddenCase {
  const char* name;
  ipp_tag_t withheldAs;  // IPP_TAG_ZERO: left out
  bool ownerWithheld, nameWithheld;
  const char* line;
  const char* ownerInfo;
  const char* descriptionInfo;
};

void AddJobWithholding(ipp_t* a, const HiddenCase& c) {
  ippAddSeparator(a);
  ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 12);
  ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_HELD);
  const auto add = [&](const char* attribute, bool withheld, const char* value) {
    if (!withheld) ippAddString(a, IPP_TAG_JOB, IPP_TAG_NAME, attribute, nullptr, value);
    else if (c.withheldAs != IPP_TAG_ZERO) ippAddOutOfBand(a, IPP_TAG_JOB, c.withheldAs, attribute);
  };
  add("job-originating-user-name", c.ownerWithheld, "alice");
  add("job-name", c.nameWithheld, "Report");
}

class HiddenValues : public FakeServerWindow, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenValues, ReadAsHiddenInTheRowAndTheInfoBox) {
  const HiddenCase& c = GetParam();
  FakeIppServer server({Wire::Whole, [&](ipp_t* a) { AddJobWithholding(a, c); }});
  const QStringList lines = Watch(server);
  ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
  EXPECT_EQ(lines[1], "  " + QString::fromUtf8(c.line));

  ShowMainWindow(*main);
  ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0)->Child(0), main->JobMenuInfo);
  ASSERT_FALSE(answers.Seen().empty());
  const QString info = answers.Seen().back().text;
  EXPECT_TRUE(
      info.startsWith(QStringLiteral("Owner:\t\t%1\r\nDescription:\t%2\r\n").arg(c.ownerInfo, c.descriptionInfo)))
      << info.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, HiddenValues,
    ::testing::Values(HiddenCase{"BothLeftOut", IPP_TAG_ZERO, true, true, "job 12  (hidden by the server)",
                                 "hidden by the server", "hidden by the server"},
                      HiddenCase{"BothSentAsNoValue", IPP_TAG_NOVALUE, true, true, "job 12  (hidden by the server)",
                                 "hidden by the server", "hidden by the server"},
                      HiddenCase{"OwnerSentAsUnknown", IPP_TAG_UNKNOWN, true, false, "job 12  (Report)",
                                 "hidden by the server", "Report"},
                      HiddenCase{"NameLeftOut", IPP_TAG_ZERO, false, true, "alice  (hidden by the server)", "alice",
                                 "hidden by the server"},
                      HiddenCase{"NothingWithheld", IPP_TAG_ZERO, false, false, "alice  (Report)", "alice", "Report"}),
    testing_support::RowName());

// The control on the fake server, as the program's commands use it.
class FakeServerControl : public ::testing::Test {
 protected:
  void Install(const FakeIppServer& server, const QString& host = QStringLiteral("127.0.0.1")) {
    tree = host + ":" + QString::number(server.Port());
    network::InstallNetwork(
        std::make_unique<ipp::IppNetwork>(std::vector<ipp::ServerAddress>{{host, server.Port(), false, tree}}));
  }
  void TearDown() override {
    network::InstallNetwork(nullptr);
    network::SetPasswordPrompt({});
  }
  QString tree;
};

// A move asks for the queue's order: priorities of the wrong type count as not sent, and a job
// named twice counts once, so that the move is planned on the order the server can have.
TEST_F(FakeServerControl, AMoveReadsPrioritiesOfTheWrongTypeAsNotSent) {
  FakeIppServer server({Wire::Whole, [](ipp_t* a) {
                          for (int id : {1, 2, 2, 3}) {
                            ippAddSeparator(a);
                            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
                            ippAddString(a, IPP_TAG_JOB, IPP_TAG_TEXT, "job-priority", nullptr, "high");
                          }
                        }});
  Install(server);
  NWPrtQAdmLib_TLB::TNWPrtQAdm control;
  control.SetFullName("NDS:\\\\" + tree + "\\P1");
  EXPECT_NE(control.PrintJobs()->Item(QStringLiteral("3")).Move(QStringLiteral("1")), NWPrtQAdmLib_TLB::kOleFalse);
  std::vector<std::string> moves;
  for (const std::string& request : server.Requests())
    if (request.rfind("Set-Job-Attributes", 0) == 0) moves.push_back(request);
  EXPECT_EQ(moves, std::vector<std::string>{"Set-Job-Attributes job-id=3 job-priority=51"});
}

// A printer that refuses a request to "/" over HTTP, where CUPS would list its queues: it is taken
// for a printer, whose queue is its print service, read there.
TEST_F(FakeServerControl, APrinterThatRefusesTheServersRootIsReadAtItsOwnService) {
  FakeIppServer server({Wire::Whole, [](ipp_t* a) { AddJob(a, 7); }, true});
  Install(server);
  NWPrtQAdmLib_TLB::TNWPrtQAdm control;
  control.SetFullName("NDS:\\\\" + tree + "\\P1");
  ASSERT_EQ(control.PrintJobs()->Count(), 1);
  EXPECT_EQ(control.PrintJobs()->Item(0).ID(), "7");
  const std::vector<std::string> heads = server.Heads();
  const auto at = [&](const char* line) {
    return std::count_if(heads.begin(), heads.end(), [&](const std::string& head) { return head.rfind(line, 0) == 0; });
  };
  EXPECT_EQ(at("POST / "), 1) << "what the server is was asked once";
  EXPECT_GE(at("POST /ipp/print "), 2) << "the printer and its jobs, at the service";
}

// A server that refuses subscriptions over HTTP is read on demand, as one that refuses them in IPP:
// its queue stays readable and it is not asked again and again.
TEST_F(FakeServerControl, AServerRefusingSubscriptionsOverHttpIsReadOnDemand) {
  FakeIppServer::Behaviour refusing{Wire::Whole, [](ipp_t* a) { AddJob(a, 7); }};
  refusing.refusesEventsOverHttp = true;
  FakeIppServer server(refusing);
  Install(server);
  NWPrtQAdmLib_TLB::TNWPrtQAdm control;
  control.SetFullName("NDS:\\\\" + tree + "\\P1");
  for (int read = 0; read < 3; ++read) {
    CatchUpWithServers();
    control.SetFullName("NDS:\\\\" + tree + "\\P1");
    ASSERT_EQ(control.PrintJobs()->Count(), 1) << "read " << read;
  }
  const std::vector<std::string> requests = server.Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "Create-Printer-Subscriptions"), 1);
}

// A site of several print servers in one object: each port is a server of its own queues, and a
// change made on one reaches the program through its events.
TEST_F(FakeServerControl, ASiteServesEachPortWithItsOwnQueuesAndEvents) {
  FakeIppServer::Behaviour subscribing;
  subscribing.subscriptions = true;
  FakeSite site({3, 4, 5}, subscribing);
  std::vector<ipp::ServerAddress> servers;
  for (int port : site.Ports())
    servers.push_back({QStringLiteral("127.0.0.1"), port, false, QStringLiteral("127.0.0.1:%1").arg(port)});
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(servers));
  const QString q3 = "NDS:\\\\127.0.0.1:" + QString::number(site.Ports()[2]) + "\\Q3";
  NWPrtQAdmLib_TLB::TNWPrtQAdm control;
  control.SetFullName(q3);
  ASSERT_EQ(control.PrintJobs()->Count(), 5);
  EXPECT_EQ(control.PrintJobs()->Item(0).ID(), "11") << "ids count on through the server's queues";
  const int added = site.AddJob(2, 2);
  EXPECT_TRUE(PumpUntil([&] {
    CatchUpWithServers();
    control.SetFullName(q3);
    return control.PrintJobs()->Count() == 6;
  }));
  EXPECT_EQ(control.PrintJobs()->Item(5).ID(), QString::number(added));
  EXPECT_EQ(site.LiveSubscriptions(2), 1);
  EXPECT_EQ(site.RequestTimes(0).size(), 0u) << "the servers not asked for";
}

// Servers that list their queues as CUPS does, without subscriptions, read with all three of their
// queues in the tree. Where the server answers its root for all its queues, each look reads them
// all in two requests; where it will not, each queue is read by itself, and the server is asked
// for all of them at once no more; where it cannot just now, that look reads each queue by
// itself, and the next asks for all again. Either way a look shows each queue's own jobs as they
// are then.
struct WholeReadCase {
  const char* name;
  bool rootAsCups;
  std::vector<ipp_status_t> rootStatuses;
  int listingsPerLook;      // CUPS-Get-Printers, each the start of a read of all the queues
  int printerReadsPerLook;  // Get-Printer-Attributes, of one queue each
};

class ReadsOfAllQueues : public FakeServerControl, public ::testing::WithParamInterface<WholeReadCase> {};

TEST_P(ReadsOfAllQueues, ShowEachQueuesOwnJobs) {
  const WholeReadCase& c = GetParam();
  FakeIppServer::Behaviour behaviour;
  behaviour.rootAsCups = c.rootAsCups;
  behaviour.rootStatuses = c.rootStatuses;
  FakeSite site({1, 3, 2}, behaviour);
  Install(site);
  const auto read = [&](int queue) {
    NWPrtQAdmLib_TLB::TNWPrtQAdm control;
    control.SetFullName("NDS:\\\\" + tree + "\\" + QString::fromStdString(site.QueueName(queue)));
    QStringList ids;
    for (int at = 0; at < control.PrintJobs()->Count(); ++at) ids << control.PrintJobs()->Item(at).ID();
    return ids;
  };
  QStringList shown[] = {read(0), read(1), read(2)};
  EXPECT_EQ(shown[1], (QStringList{"3", "4"}));
  const auto asked = [&](const char* operation) {
    const std::vector<std::string> requests = site.Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), operation));
  };
  // The first looks, until one after the probe of what the server is has asked for all the
  // queues at once, and the next has told what came of it.
  for (int look = 0; look < 3 && asked("CUPS-Get-Printers") < 3; ++look) CatchUpWithServers();
  const int listings = asked("CUPS-Get-Printers"), printers = asked("Get-Printer-Attributes");
  shown[1] << QString::number(site.AddJob(1));
  constexpr int kLooks = 3;
  for (int look = 0; look < kLooks; ++look) CatchUpWithServers();
  for (int queue = 0; queue < 3; ++queue) EXPECT_EQ(read(queue), shown[queue]) << site.QueueName(queue);
  EXPECT_EQ(asked("CUPS-Get-Printers") - listings, c.listingsPerLook * kLooks);
  EXPECT_EQ(asked("Get-Printer-Attributes") - printers, c.printerReadsPerLook * kLooks);
}

const std::vector<ipp_status_t> kBusyForEver(20, IPP_STATUS_ERROR_BUSY);

INSTANTIATE_TEST_SUITE_P(
    FakeServer, ReadsOfAllQueues,
    ::testing::Values(WholeReadCase{"AnsweringItsRootAsCups", true, {}, 1, 0},
                      WholeReadCase{"BusyAtFirst", true, {IPP_STATUS_ERROR_BUSY}, 1, 0},
                      WholeReadCase{"UnavailableAtFirst", true, {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE}, 1, 0},
                      WholeReadCase{"BusyAtEveryLook", true, kBusyForEver, 1, 3},
                      WholeReadCase{"NotOfferingItsRootsJobs", true, {IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED}, 0, 3},
                      WholeReadCase{"RefusingItsRootsJobs", true, {IPP_STATUS_ERROR_FORBIDDEN}, 0, 3},
                      // As a printer's own service answers any resource.
                      WholeReadCase{"AnsweringItsRootForOnePrinter", false, {}, 0, 3}),
    testing_support::RowName());

// All the jobs of a server at once are read only within the bounds that a queue's answer keeps:
// a server of 10,000 jobs or more is read queue by queue.
TEST_F(FakeServerControl, AServerOfTenThousandJobsIsReadQueueByQueue) {
  FakeIppServer::Behaviour behaviour;
  behaviour.rootAsCups = true;
  FakeSite site({1, 2, 5000}, behaviour);
  Install(site);
  const auto count = [&](int queue) {
    NWPrtQAdmLib_TLB::TNWPrtQAdm control;
    control.SetFullName("NDS:\\\\" + tree + "\\" + QString::fromStdString(site.QueueName(queue)));
    return control.PrintJobs()->Count();
  };
  ASSERT_EQ(count(0) + count(1), 10000);
  const auto asked = [&](const char* operation) {
    const std::vector<std::string> requests = site.Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), operation));
  };
  for (int look = 0; look < 3 && asked("CUPS-Get-Printers") < 2; ++look) CatchUpWithServers();
  const int listings = asked("CUPS-Get-Printers");
  site.RemoveJob(1, 0);
  for (int look = 0; look < 2; ++look) CatchUpWithServers();
  EXPECT_EQ(count(0), 4999);
  EXPECT_EQ(asked("CUPS-Get-Printers"), listings) << "asked once, refused for good";
}

// A server that cannot encrypt the connection, on another machine as far as the program can tell:
// the password is neither asked for nor sent.
TEST_F(FakeServerControl, APasswordIsNotSentToAnotherMachineThatCannotEncrypt) {
  const std::optional<QString> address = NetworkAddress();
  if (!address) GTEST_SKIP() << "this machine has no network address besides loopback";
  FakeIppServer server({Wire::AlwaysUnauthorized, {}}, FakeIppServer::From::Start, address->toLatin1().constData());
  Install(server, *address);
  int asked = 0;
  network::SetPasswordPrompt([&](const network::PasswordRequest&) -> std::optional<network::PasswordAnswer> {
    ++asked;
    return network::PasswordAnswer{QStringLiteral("alice"), QStringLiteral("secret")};
  });
  NWPrtQAdmLib_TLB::TNWPrtQAdm control;
  const QString message = FailureOf([&] { control.SetFullName("NDS:\\\\" + tree + "\\P1"); });
  EXPECT_EQ(message, "The print server " + tree +
                         " asks for a password but cannot encrypt the connection "
                         "(Encryption is not supported.); a password is never sent unencrypted to another machine.");
  EXPECT_EQ(asked, 0);
  for (const std::string& head : server.Heads()) EXPECT_EQ(head.find("Authorization"), std::string::npos) << head;
}

// A printer that takes only a Kerberos ticket: Release asks for no value and sends Authenticate-Job
// without any; no ticket is to be had for a server on loopback, and the box says how to get one.
TEST_F(FakeServerControl, AQueueThatTakesOnlyATicketAsksNoFieldAndSaysWhereTheTicketComesFrom) {
  FakeIppServer::Behaviour negotiating{Wire::Whole, {}};
  negotiating.authInfoRequired = {"negotiate"};
  FakeIppServer server(negotiating);
  Install(server);
  ModalAnswerer answers;
  std::unique_ptr<TMain> main = StartProgram({"NDS:\\\\" + tree + "\\P1"});
  ShowMainWindow(*main);
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  TTreeNode* job = main->TreeView1->TopNode(0)->Child(0);
  ChooseFromMenu(*main, answers, job, main->JobMenuRelease);
  ASSERT_EQ(answers.Seen().size(), 2u) << "the menu, then the box: no question";
  EXPECT_EQ(answers.Seen()[1].caption, "Spoolwarden: P1");
  EXPECT_EQ(answers.Seen()[1].text, "Could not release job because:\r" + network::NoTicketText(tree));
  const std::vector<std::string> requests = server.Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(),
                       "CUPS-Authenticate-Job job-id=" + TMain::JobData(job)->JobID.toStdString()),
            1);
  main.reset();
}

// Credentials for a server on another machine, as far as the program can tell, that cannot
// encrypt: they are neither asked for nor sent.
TEST_F(FakeServerControl, CredentialsAreNotAskedForAServerOnAnotherMachineThatCannotEncrypt) {
  const std::optional<QString> address = NetworkAddress();
  if (!address) GTEST_SKIP() << "this machine has no network address besides loopback";
  FakeIppServer::Behaviour wanting{Wire::Whole, {}};
  wanting.authInfoRequired = {"username", "password"};
  FakeIppServer server(wanting, FakeIppServer::From::Start, address->toLatin1().constData());
  Install(server, *address);
  int asked = 0;
  network::SetCredentialsPrompt([&](const network::CredentialsRequest& request) {
    ++asked;
    std::vector<network::CredentialField> given = request.fields;
    given.back().value = QStringLiteral("secret");
    return std::optional(given);
  });
  NWPrtQAdmLib_TLB::TNWPrtQAdm control;
  control.SetFullName("NDS:\\\\" + tree + "\\P1");
  const QString message = FailureOf([&] { control.PrintJobs()->Item(0).Authenticate(); });
  network::SetCredentialsPrompt({});
  EXPECT_EQ(message, "The print server " + tree +
                         " cannot encrypt the connection (Encryption is not supported.); "
                         "credentials are never sent unencrypted to another machine.");
  EXPECT_EQ(asked, 0);
  const std::vector<std::string> requests = server.Requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const std::string& r) { return r.rfind("CUPS-Authenticate-Job", 0) == 0; }),
            0);
}

}  // namespace
