// One read of a whole CUPS server (its listing of printers and classes, the jobs of its root),
// built here in memory, split into what each watched queue has.

#include "platform/ipp/server_split.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Answer = std::unique_ptr<ipp_t, decltype(&ippDelete)>;
using testing_support::PrintTo;

// One printer of the listing. Null leaves an attribute out of the answer, so that a row can show
// what the split makes of a printer lacking it.
struct Listed {
  const char* name;  // printer-name; none: not sent
  const char* uri;   // printer-uri-supported; none: not sent
};

struct Queued {
  int id;
  const char* uri;  // job-printer-uri; none: not sent
};

// Builds the printers answer, one group for each entry in the order given. The order matters where
// two entries name the same queue, as the first one is kept.
Answer Listing(const std::vector<Listed>& printers) {
  Answer answer(ippNew(), &ippDelete);
  for (const Listed& printer : printers) {
    ippAddSeparator(answer.get());
    if (printer.name) ippAddString(answer.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, printer.name);
    if (printer.uri)
      ippAddString(answer.get(), IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, printer.uri);
    // Sent for every printer, so an entry with neither name nor URI still forms a group of its own
    // that the split has to pass over.
    ippAddInteger(answer.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  }
  return answer;
}

// Builds the jobs answer in the same way. All jobs are held, as the rows differ only in ids and
// queues.
Answer Jobs(const std::vector<Queued>& jobs) {
  Answer answer(ippNew(), &ippDelete);
  for (const Queued& job : jobs) {
    ippAddSeparator(answer.get());
    ippAddInteger(answer.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", job.id);
    ippAddInteger(answer.get(), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_HELD);
    if (job.uri) ippAddString(answer.get(), IPP_TAG_JOB, IPP_TAG_URI, "job-printer-uri", nullptr, job.uri);
  }
  return answer;
}

// Each share as "key = Name: ids", the name its state gives ("-" without one).
QStringList Described(const std::map<QString, ipp::QueueShare>& shares) {
  QStringList lines;
  // A std::map is walked in key order, so the rows must list their expected shares sorted by key:
  // "gone" comes before "p1", whatever order the printers were sent in.
  for (const auto& [key, share] : shares) {
    QString line = key + " = " + (share.state ? share.state->name : QStringLiteral("-")) + ":";
    // Each id brings its own leading blank, so a share without jobs ends at the colon, as in "p2 =
    // P2:".
    for (const network::Job& job : share.jobs) line += " " + job.id;
    lines << line;
  }
  return lines;
}

// The watched names are the keys of the resulting shares and are written in lower case, while the
// name after the equals sign keeps the case the server uses.
struct SplitCase {
  const char* name;
  std::vector<Listed> printers;
  std::vector<Queued> jobs;
  std::set<QString> watched;
  QStringList shares;
};

class ServerSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ServerSplit, GivesEachWatchedQueueItsStateAndJobs) {
  const SplitCase& c = GetParam();
  // Both answers are held here until the end of the test; the split is only lent their pointers.
  const Answer printers = Listing(c.printers), jobs = Jobs(c.jobs);
  const auto shares = ipp::SplitServerRead(printers.get(), jobs.get(), c.watched, QStringLiteral("host"));
  // Stops here when the read was refused, since the next line dereferences the result.
  ASSERT_TRUE(shares);
  EXPECT_EQ(Described(*shares), c.shares);
}

// In the first row P1 and P3 are watched: jobs 1 and 4 go to p1, job 3 to p3, and job 2 is dropped
// because P2 is not watched. A watched queue gets a share even when the listing lacks it, as
// "gone" does. Queues are matched by the decoded last part of the URI without regard to case, so
// "/printers/LASER" belongs to "laser" and "B%C3%BCro" to the key in lower case.
INSTANTIATE_TEST_SUITE_P(
    Reads, ServerSplit,
    ::testing::Values(SplitCase{"JobsOfQueuesNotWatchedAreLeftOut",
                                {{"P1", "ipp://localhost/printers/P1"},
                                 {"P2", "ipp://localhost/printers/P2"},
                                 {"P3", "ipp://localhost/printers/P3"}},
                                {{1, "ipp://localhost/printers/P1"},
                                 {2, "ipp://localhost/printers/P2"},
                                 {3, "ipp://localhost/printers/P3"},
                                 {4, "ipp://localhost/printers/P1"}},
                                {"p1", "p3"},
                                {"p1 = P1: 1 4", "p3 = P3: 3"}},
                      SplitCase{"AQueueTheListingLeavesOutHasNoState",
                                {{"P1", "ipp://localhost/printers/P1"}},
                                {{1, "ipp://localhost/printers/P1"}},
                                {"p1", "gone"},
                                {"gone = -:", "p1 = P1: 1"}},
                      SplitCase{"ClassesAsPrinters",
                                {{"P1", "ipp://localhost/printers/P1"}, {"Floor", "ipp://localhost/classes/Floor"}},
                                {{1, "ipp://localhost/classes/Floor"},
                                 {2, "ipp://localhost/printers/P1"},
                                 {3, "ipp://localhost/classes/Floor"}},
                                {"p1", "floor"},
                                {"floor = Floor: 1 3", "p1 = P1: 2"}},
                      // A server names itself by its own host name, not the one it is reached by.
                      SplitCase{"JobsByTheirQueueWhateverTheHostAndPort",
                                {{"P1", "ipp://localhost:631/printers/P1"}},
                                {{1, "ipp://localhost:631/printers/P1"},
                                 {2, "ipp://127.0.0.1:8631/printers/P1"},
                                 {3, "ipps://printhost.example.com/printers/P1"},
                                 {4, "ipp://[::1]:631/printers/P1"}},
                                {"p1"},
                                {"p1 = P1: 1 2 3 4"}},
                      SplitCase{"NamesInAnyCase",
                                {{"Laser", "ipp://localhost/printers/Laser"}},
                                {{1, "ipp://localhost/printers/LASER"}, {2, "ipp://localhost/printers/laser"}},
                                {"laser"},
                                {"laser = Laser: 1 2"}},
                      SplitCase{"NamesEncodedInTheirUris",
                                {{"B\xC3\xBCro", "ipp://localhost/printers/B%C3%BCro"}},
                                {{1, "ipp://localhost/printers/B%C3%BCro"}},
                                {"b\xC3\xBCro"},
                                {"b\xC3\xBCro = B\xC3\xBCro: 1"}},
                      SplitCase{"APrinterWithoutANameByItsUri",
                                {{nullptr, "ipp://localhost/printers/P2"}, {nullptr, nullptr}},
                                {},
                                {"p2"},
                                {"p2 = P2:"}},
                      SplitCase{"TheFirstOfTwoListingsOfAQueue",
                                {{"P1", "ipp://localhost/printers/P1"}, {"p1", "ipp://localhost/printers/p1"}},
                                {},
                                {"p1"},
                                {"p1 = P1:"}}),
    testing_support::RowName());

// Some servers answer a request to their root for one printer, whose jobs name no queue or
// another path: such an answer tells no queue's jobs.
TEST(ServerSplitRefusal, AJobThatNamesNoQueueMakesTheReadNoneOfTheQueues) {
  // The listing itself is in order, so a refusal can only come from the jobs.
  const Answer printers = Listing({{"P1", "ipp://localhost/printers/P1"}});
  // The cast gives the null the same type as the literals, without which the list's element type
  // could not be deduced. The URIs cover a path outside printers and classes, an empty queue name
  // and a path that goes on after the name.
  for (const char* uri : {static_cast<const char*>(nullptr), "ipp://localhost/ipp/print", "ipp://localhost/",
                          "ipp://localhost/printers/", "ipp://localhost/printers/P1/more", "ipp://localhost/jobs/1"}) {
    // The first job is a good one, which shows that a single job without a queue refuses the whole
    // read and is not merely skipped.
    const Answer jobs = Jobs({{1, "ipp://localhost/printers/P1"}, {2, uri}});
    EXPECT_FALSE(ipp::SplitServerRead(printers.get(), jobs.get(), {"p1"}, QStringLiteral("host")))
        << (uri ? uri : "no job-printer-uri");
  }
}

// A printer's state comes from its own attributes alone, never from a printer listed before it.
TEST(ServerSplitStates, EachPrinterIsReadFromItsOwnAttributes) {
  // Put together by hand because Listing sends only a name, a URI and a state. The first printer
  // sets every attribute checked below, the second none but its name.
  Answer printers(ippNew(), &ippDelete);
  ippAddString(printers.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "Stopped");
  ippAddString(printers.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, "Second floor");
  ippAddInteger(printers.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_STOPPED);
  ippAddBoolean(printers.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 0);
  ippAddString(printers.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, "paused");
  // The name and the level are separate attributes that together describe one supply, hence the
  // single entry expected below.
  ippAddString(printers.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-names", nullptr, "Black");
  ippAddInteger(printers.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels", 4);
  // This separator is all that divides the two printers. Without it the attributes would form one
  // group and the test could not tell whose they are.
  ippAddSeparator(printers.get());
  ippAddString(printers.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "Plain");
  const Answer jobs = Jobs({});
  // The last argument is the server's tree, port included; it becomes the middle part of the full
  // name, "NDS:\\host:8631\Stopped".
  const auto shares = ipp::SplitServerRead(printers.get(), jobs.get(), {"stopped", "plain"},
                                           QStringLiteral("host:8631"));
  ASSERT_TRUE(shares);
  // A reference into shares, which must therefore stay alive. A missing key makes at() throw,
  // which GoogleTest reports as a failure of this test.
  const network::QueueState& stopped = *shares->at("stopped").state;
  // The printer sends both the stopped state and the reason "paused", so this check does not tell
  // which of them decides.
  EXPECT_TRUE(stopped.paused);
  EXPECT_FALSE(stopped.accepting);
  EXPECT_EQ(stopped.description, "Second floor");
  EXPECT_EQ(stopped.stateReasons, QStringList{"paused"});
  ASSERT_EQ(stopped.supplies.size(), 1u);
  EXPECT_EQ(stopped.supplies[0].level, 4);
  EXPECT_EQ(stopped.fullName, "NDS:\\\\host:8631\\Stopped");
  // Plain follows Stopped in the answer, so a value carried over from the printer before it would
  // show in the checks below.
  const network::QueueState& plain = *shares->at("plain").state;
  EXPECT_FALSE(plain.paused);
  // A printer that does not send printer-is-accepting-jobs counts as accepting; the false of the
  // printer before it must not stick.
  EXPECT_TRUE(plain.accepting);
  EXPECT_EQ(plain.description, "");
  EXPECT_TRUE(plain.stateReasons.isEmpty());
  EXPECT_TRUE(plain.supplies.empty());
}

}  // namespace
