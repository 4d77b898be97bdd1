// Reading a Get-Notifications answer, built here in memory: which queues must be read again, and
// where the subscription's numbers stand, whatever numbers the server sends.

#include "platform/ipp/event_reading.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

using Answer = std::unique_ptr<ipp_t, decltype(&ippDelete)>;
using testing_support::PrintTo;

// One event group of the answer. With only a number given it is a job-created event on queue Q1,
// which the cases count on: {1} is enough to expect q1 among the jobs.
struct Event {
  std::optional<int> number;  // none: the group carries no number
  const char* name = "job-created";
  const char* printer = "ipp://other-name:631/printers/Q1";
  int subscription = 0;  // none when 0
};

struct Row {
  const char* name;
  // Wider than the int a server sends, because the number expected after INT_MAX is INT_MAX + 1.
  qint64 cursor;  // the next number expected before the answer
  std::vector<Event> events;
  std::set<QString> jobs, printers;
  // A gap sets everything alone, and the cursor moves on past it; numbers that go back or fall
  // below 1 set lost as well.
  bool everything, lost;
  qint64 cursorAfter;
  int subscription = 0;  // the cursor's
  // How many events were passed over because they name a subscription other than the cursor's.
  int foreign = 0;
};


Answer NotificationsAnswer(const std::vector<Event>& events) {
  Answer answer(ippNew(), &ippDelete);
  ippAddString(answer.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  ippAddInteger(answer.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", 30);
  for (const Event& event : events) {
    // The separator keeps neighbouring events apart; without it their attributes would run
    // together into one group of the same tag.
    ippAddSeparator(answer.get());
    // An empty number leaves the attribute out, which differs from sending 0: a group without a
    // number is no event, while 0 means lost.
    if (event.number)
      ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-sequence-number", *event.number);
    ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_KEYWORD, "notify-subscribed-event", nullptr,
                 event.name);
    if (event.printer)
      ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_URI, "notify-printer-uri", nullptr, event.printer);
    // Sent in printer events too, so the event's name must decide between jobs and printers, not
    // the presence of a job id.
    ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-job-id", 7);
    if (event.subscription)
      ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-subscription-id",
                    event.subscription);
  }
  return answer;
}

class EventAnswers : public ::testing::TestWithParam<Row> {};

// The read both returns its findings and moves the cursor passed to it, so the two are checked
// together; the subscription must stay as it was, even when the numbering is lost.
TEST_P(EventAnswers, SayWhatToReadAndMoveTheCursor) {
  const Row& row = GetParam();
  const Answer answer = NotificationsAnswer(row.events);
  ipp::EventCursor cursor{row.cursor, row.subscription};
  const ipp::EventsRead read = ipp::ReadEvents(answer.get(), cursor);
  EXPECT_EQ(read.foreign, row.foreign);
  EXPECT_EQ(cursor.subscription, row.subscription);
  EXPECT_EQ(read.changes.jobs, row.jobs);
  EXPECT_EQ(read.changes.printers, row.printers);
  EXPECT_EQ(read.changes.everything, row.everything);
  EXPECT_EQ(read.lost, row.lost);
  EXPECT_EQ(cursor.next, row.cursorAfter);
}

// Its last path segment is already lower case, unlike the default Q1, which must come back as q1.
constexpr const char* kQ2 = "ipp://server.example/printers/q2";

// Traced from the expected number: at 4, number 9 is a gap, so everything must be read again and
// the cursor goes to 10. At 10, the numbers 10, 11 and 3 take in two events, then go back: lost is
// set, the cursor restarts at 1, and q1 stays noted from the events before. A repeated 2 counts as
// going back too, and its own printer is not noted. With subscription 7 at 5, the numbers 1 and 40
// of subscription 9 only raise foreign to 2, while 5 moves the cursor to 6.
INSTANTIATE_TEST_SUITE_P(
    Numbers, EventAnswers,
    ::testing::Values(
        Row{"NoEvents", 5, {}, {}, {}, false, false, 5},
        Row{"FirstEvents", 1, {{1}, {2, "printer-state-changed", kQ2}}, {"q1"}, {"q2"}, false, false, 3},
        Row{"PrinterNamedInLowerCaseByItsLastSegment",
            1,
            {{1, "printer-deleted", "ipp://h/classes/Team/ColoR"}},
            {},
            {"color"},
            false,
            false,
            2},
        Row{"JobEventsNoteJobsOtherEventsPrinters",
            3,
            {{3, "job-completed"}, {4, "job-state-changed", kQ2}, {5, "printer-config-changed"}},
            {"q1", "q2"},
            {"q1"},
            false,
            false,
            6},
        Row{"AGapBeforeTheFirstMeansDroppedEvents", 4, {{9}}, {"q1"}, {}, true, false, 10},
        Row{"AGapBetweenEventsMeansDroppedEvents",
            4,
            {{4}, {6, "printer-state-changed"}},
            {"q1"},
            {"q1"},
            true,
            false,
            7},
        Row{"ANumberAlreadySeenMeansLost", 6, {{5}}, {}, {}, true, true, 1},
        Row{"ARepeatedNumberMeansLost", 1, {{1}, {2}, {2, "printer-state-changed", kQ2}}, {"q1"}, {}, true, true, 1},
        Row{"NumbersThatGoBackMeanLost", 10, {{10}, {11}, {3}}, {"q1"}, {}, true, true, 1},
        Row{"TheLargestNumberReadsWithoutOverflow",
            INT_MAX,
            {{INT_MAX}},
            {"q1"},
            {},
            false,
            false,
            qint64{INT_MAX} + 1},
        Row{"AfterTheLargestNumberTheWrappedOneMeansLost", qint64{INT_MAX} + 1, {{INT_MIN}}, {}, {}, true, true, 1},
        Row{"ANegativeNumberMeansLost", 1, {{-1}}, {}, {}, true, true, 1},
        Row{"ZeroMeansLost", 1, {{0}}, {}, {}, true, true, 1},
        Row{"AGroupWithoutANumberIsNoEvent",
            2,
            {{std::nullopt}, {2, "printer-state-changed"}},
            {},
            {"q1"},
            false,
            false,
            3},
        Row{"AnEventWithoutAPrinterMovesTheCursorOnly", 2, {{2, "job-created", nullptr}}, {}, {}, false, false, 3},
        // Another subscription's numbers are another count: they neither go back nor leave gaps here.
        Row{"EventsOfAnotherSubscriptionArePassedOver",
            5,
            {{1, "printer-state-changed", kQ2, 9}, {5, "job-created", kQ2, 7}, {40, "job-created", kQ2, 9}},
            {"q2"},
            {},
            false,
            false,
            6,
            7,
            2},
        Row{"AnEventNamingNoSubscriptionIsTheCursors", 5, {{5}}, {"q1"}, {}, false, false, 6, 7, 0},
        Row{"AfterLostTheCursorKeepsItsSubscription", 5, {{3, "job-created", kQ2, 7}}, {}, {}, true, true, 1, 7, 0}),
    testing_support::RowName());

// Values of the wrong type count as not sent: a number given as text is no number.
TEST(EventAnswer, ValuesOfTheWrongTypeCountAsNotSent) {
  Answer answer(ippNew(), &ippDelete);
  ippAddSeparator(answer.get());
  // The whole group is skipped for want of a number, so its printer is not noted although the URI
  // has the right type.
  ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_TEXT, "notify-sequence-number", nullptr, "1");
  ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_URI, "notify-printer-uri", nullptr, kQ2);
  ippAddSeparator(answer.get());
  // This group has a good number but neither a usable name nor a printer, so all it does is move
  // the cursor.
  ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-sequence-number", 1);
  ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-subscribed-event", 5);
  ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-printer-uri", 5);
  // A fresh cursor expects 1: number 1 is no gap and leaves 2 as next.
  ipp::EventCursor cursor;
  const ipp::EventsRead read = ipp::ReadEvents(answer.get(), cursor);
  EXPECT_TRUE(read.changes.jobs.empty());
  EXPECT_TRUE(read.changes.printers.empty());
  EXPECT_FALSE(read.changes.everything);
  EXPECT_EQ(cursor.next, 2);
}

// How a job ended, from its job event: its state and reasons, and who cancelled it as a CUPS
// server words it in the event's text. An event of a job that has not ended tells no end.
struct EndRow {
  const char* name;
  const char* event;
  std::optional<int> state;  // none: sent as text, no number
  const char* reason;
  const char* text;
  // When null, the test stops after finding no end, and cancelledBy is not compared.
  const char* status;  // none: no end
  const char* cancelledBy;
};

class JobEndEvents : public ::testing::TestWithParam<EndRow> {};

TEST_P(JobEndEvents, TellHowTheJobEnded) {
  const EndRow& row = GetParam();
  Answer answer(ippNew(), &ippDelete);
  ippAddSeparator(answer.get());
  ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-sequence-number", 1);
  ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_KEYWORD, "notify-subscribed-event", nullptr,
               row.event);
  ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_TEXT, "notify-text", nullptr, row.text);
  ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_URI, "notify-printer-uri", nullptr, kQ2);
  ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-job-id", 7);
  // The text form names an ended state, so a reader that took words for the enum would report an
  // end here.
  if (row.state) ippAddInteger(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_ENUM, "job-state", *row.state);
  else ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_TEXT, "job-state", nullptr, "aborted");
  ippAddString(answer.get(), IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_KEYWORD, "job-state-reasons", nullptr, row.reason);
  ipp::EventCursor cursor;
  const ipp::EventsRead read = ipp::ReadEvents(answer.get(), cursor);
  if (!row.status) {
    EXPECT_TRUE(read.changes.ended.empty());
    return;
  }
  // Ends are grouped by queue under the lower-case name; at() throws on a missing key, hence the
  // fatal check first.
  ASSERT_EQ(read.changes.ended.count("q2"), 1U);
  const std::vector<network::JobEnd> ended = read.changes.ended.at("q2");
  ASSERT_EQ(ended.size(), 1U);
  // Job id 7 comes back as text, and the single reason as a list of one.
  EXPECT_EQ(ended[0], (network::JobEnd{"7", row.status, {row.reason}, row.cancelledBy}));
}

// The state decides, not the event's name: job-state-changed with an aborted state is an end, with
// a processing one it is not. A printer event tells none, even with an aborted state. The user is
// taken from between the quotes, so jsmith is found in the first cancelled case, while the
// unquoted "by user" gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Ends, JobEndEvents,
    ::testing::Values(
        EndRow{"Printed", "job-completed", IPP_JSTATE_COMPLETED, "job-completed-successfully", "Job completed.",
               "Completed", ""},
        EndRow{"Aborted", "job-completed", IPP_JSTATE_ABORTED, "aborted-by-system", "Job stopped.", "Aborted", ""},
        EndRow{"CancelledByANamedUser", "job-completed", IPP_JSTATE_CANCELED, "job-canceled-by-user",
               "Job canceled by \"jsmith\".", "Cancelled", "jsmith"},
        EndRow{"CancelledWithoutAName", "job-completed", IPP_JSTATE_CANCELED, "job-canceled-by-user",
               "Job canceled by user.", "Cancelled", ""},
        EndRow{"AStateChangeToAnEndedState", "job-state-changed", IPP_JSTATE_ABORTED, "aborted-by-system", "",
               "Aborted", ""},
        EndRow{"StillPrintingIsNoEnd", "job-state-changed", IPP_JSTATE_PROCESSING, "job-printing", "", nullptr, ""},
        EndRow{"AStateAsTextIsNoEnd", "job-completed", std::nullopt, "aborted-by-system", "", nullptr, ""},
        EndRow{"APrinterEventTellsNoEnd", "printer-state-changed", IPP_JSTATE_ABORTED, "none", "", nullptr, ""}),
    testing_support::RowName());

}  // namespace
