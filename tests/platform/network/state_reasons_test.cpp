// The words for what servers say of printers and jobs: each reason keyword its phrase and
// severity, each job its status word.

#include "platform/network/job_status.h"
#include "platform/network/state_reasons.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using network::Severity;
using testing_support::PrintTo;

// Checks how reason keywords, supply levels and job details become the words a user reads. Three
// tables feed parameterized tests for single keywords, supplies and jobs, and one plain test
// covers the filtering of a printer's whole reason list. A job's word draws on its status, its
// reasons and its hold together, so the job rows mostly settle which of the three wins. An empty
// word in a job row means that there is nothing to add to the status.
struct ReasonCase {
  const char* keyword;
  const char* phrase;
  Severity severity;
};
// Puts the keyword in a failure message. Googletest finds this overload through the namespace of
// ReasonCase, so the two must stay in the same one.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.keyword; }

class ReasonWords : public ::testing::TestWithParam<ReasonCase> {};

// The keyword must come back whole, suffix included, while a known phrase is found without the
// suffix: media-empty-error and media-empty-warning are both "out of paper" and differ in severity
// alone.
TEST_P(ReasonWords, GiveAPhraseAndTheSeverityOfTheSuffix) {
  const network::Reason reason = network::ReadReason(QString::fromLatin1(GetParam().keyword));
  EXPECT_EQ(reason.keyword, GetParam().keyword);
  EXPECT_EQ(reason.phrase, GetParam().phrase);
  EXPECT_EQ(reason.severity, GetParam().severity);
}

// A keyword without a suffix is an error, as media-jam and com-example-flux are, but
// connecting-to-device is only a report. An unknown keyword serves as its own phrase with the
// suffix kept, so com-example-flux-warning stays whole and still reads as a warning.
INSTANTIATE_TEST_SUITE_P(
    Keywords, ReasonWords,
    ::testing::Values(ReasonCase{"media-empty-error", "out of paper", Severity::Error},
                      ReasonCase{"media-empty-warning", "out of paper", Severity::Warning},
                      ReasonCase{"media-jam", "paper jam", Severity::Error},  // no suffix: an error
                      ReasonCase{"toner-low-warning", "toner low", Severity::Warning},
                      ReasonCase{"toner-low-report", "toner low", Severity::Report},
                      ReasonCase{"door-open-error", "door open", Severity::Error},
                      ReasonCase{"offline-report", "offline", Severity::Report},
                      ReasonCase{"cups-pki-unknown-error", "the server's certificate is not trusted", Severity::Error},
                      ReasonCase{"connecting-to-device", "connecting to the printer", Severity::Report},
                      ReasonCase{"com-example-flux-warning", "com-example-flux-warning", Severity::Warning},
                      ReasonCase{"com-example-flux", "com-example-flux", Severity::Error},
                      // The suffix alone is no keyword this program knows.
                      ReasonCase{"-error", "-error", Severity::Error}));

// Five reasons go in and two come out: none, paused and the empty string are dropped, and the
// other two keep their order.
TEST(PrinterReasons, LeaveOutNoneAndPausedWhichTheStateSays) {
  network::QueueState state;
  state.stateReasons = {"none", "paused", "media-empty-error", "", "toner-low-warning"};
  const auto reasons = network::PrinterReasons(state);
  // Stops the test on a wrong count, since the lines below index the first two reasons.
  ASSERT_EQ(reasons.size(), 2U);
  EXPECT_EQ(reasons[0].phrase, "out of paper");
  EXPECT_EQ(reasons[1].phrase, "toner low");
}

// Levels are percentages, as the "(4%)" in the phrase shows, and a negative one is no usable
// number. The phrase is compared only where low is true, so the other rows leave it empty.
struct SupplyCase {
  int level, lowLevel;
  bool low;
  const char* phrase;
};
void PrintTo(const SupplyCase& c, std::ostream* os) { *os << c.level << " of low " << c.lowLevel; }

class Supplies : public ::testing::TestWithParam<SupplyCase> {};

TEST_P(Supplies, AreLowAtOrBelowTheirLowLevelWhenBothAreKnown) {
  const network::Supply supply{"Black toner", GetParam().level, GetParam().lowLevel};
  EXPECT_EQ(network::SupplyLow(supply), GetParam().low);
  // The phrase is asked for only when the supply is low; nothing here fixes what it would be
  // otherwise.
  if (GetParam().low) {
    EXPECT_EQ(network::SupplyPhrase(supply), GetParam().phrase);
  }
}

// The bound belongs to the low side: 10 of low 10 is low and 11 is not. Level 0 changes the
// wording to "empty" and drops the percentage. The negative levels need their own rows because a
// bare comparison would take -1 and -2 for low, both being below 10.
INSTANTIATE_TEST_SUITE_P(Levels, Supplies,
                         ::testing::Values(SupplyCase{4, 10, true, "Black toner low (4%)"},
                                           SupplyCase{10, 10, true, "Black toner low (10%)"},
                                           SupplyCase{0, 10, true, "Black toner empty"}, SupplyCase{11, 10, false, ""},
                                           SupplyCase{-1, 10, false, ""},   // level unknown
                                           SupplyCase{-2, 10, false, ""},   // "some left", as CUPS sends it
                                           SupplyCase{4, -1, false, ""}));  // no low level

struct JobCase {
  const char* name;
  const QString* status;
  QStringList reasons;
  const char* holdUntil;
  const char* word;
};

class JobWords : public ::testing::TestWithParam<JobCase> {};

// Edit() gives this job details of its own before the first write, so the default details that
// other jobs share stay as they were for the next row.
TEST_P(JobWords, SayWhatTheServerSaysBeyondTheStatus) {
  network::Job job;
  job.details.Edit().status = *GetParam().status;
  job.details.Edit().stateReasons = GetParam().reasons;
  job.details.Edit().holdUntil = QString::fromLatin1(GetParam().holdUntil);
  EXPECT_EQ(network::JobStatusWord(job), GetParam().word);
}

namespace status = network::status;
// The rows settle which source wins. A hold of auth-info-required is enough for a job on user
// hold, yet a cancelled job that still carries it is described by its cancel reason. Likewise
// processing-to-stop-point wins over the job-printing beside it. An indefinite hold and plain
// printing yield an empty word.
INSTANTIATE_TEST_SUITE_P(
    Jobs, JobWords,
    ::testing::Values(
        JobCase{"HeldForAuthentication",
                &status::kUserHold,
                {"cups-held-for-authentication"},
                "auth-info-required",
                "held for authentication"},
        JobCase{"HeldForAuthenticationByHoldAlone",
                &status::kUserHold,
                {"job-hold-until-specified"},
                "auth-info-required",
                "held for authentication"},
        JobCase{"HeldForAuthenticationAsIppSaysIt",
                &status::kUserHold,
                {"job-held-for-authentication"},
                "",
                "held for authentication"},
        JobCase{"CancelledWhileHeldForAuthentication",
                &status::kCancelled,
                {"job-canceled-by-user"},
                "auth-info-required",
                "cancelled by its owner"},
        JobCase{"Stopping", &status::kPrinting, {"job-printing", "processing-to-stop-point"}, "", "stopping"},
        JobCase{"Aborted", &status::kAborted, {"aborted-by-system"}, "", "aborted"},
        JobCase{"CancelledByAnOperator",
                &status::kCancelled,
                {"job-canceled-by-operator"},
                "",
                "cancelled by an operator"},
        JobCase{"CancelledByItsOwner", &status::kCancelled, {"job-canceled-by-user"}, "", "cancelled by its owner"},
        JobCase{"Printed", &status::kCompleted, {"job-completed-successfully"}, "", "printed"},
        JobCase{"HeldUntilTheNight", &status::kUserHold, {"job-hold-until-specified"}, "night", "held until night"},
        JobCase{"HeldIndefinitely", &status::kUserHold, {"job-hold-until-specified"}, "indefinite", ""},
        JobCase{"WaitingForAStoppedPrinter",
                &status::kReady,
                {"printer-stopped"},
                "no-hold",
                "waiting for the stopped printer"},
        JobCase{"PrintingSaysNothingMore", &status::kPrinting, {"job-printing"}, "", ""}),
    testing_support::RowName());

}  // namespace
