// How an ended job's row words its end, its pages and its size.

#include "monitor/ended_job_texts.h"
#include "platform/network/job_status.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PrintTo;

struct EndingCase {
  const char* name;
  QString status;
  QStringList reasons;
  // Empty when nobody is named; the wording then rests on the reasons alone.
  QString cancelledBy;
  const char* says;
};

class Endings : public ::testing::TestWithParam<EndingCase> {};

// The status picks the main word, and the rest adds to it. A named canceller goes before the
// reason: with "alice" the reason job-canceled-by-user gives "cancelled by alice", without a name
// plain "cancelled". An abort reason that has no wording of its own is shown as it came.
TEST_P(Endings, SayHowTheJobEndedAndWhoCancelledIt) {
  network::EndedJob job;
  job.status = GetParam().status;
  job.stateReasons = GetParam().reasons;
  job.cancelledBy = GetParam().cancelledBy;
  EXPECT_EQ(EndingText(job), GetParam().says);
}

// CUPS 2.4.2 marks every ended job "processing-to-stop-point": it is no reason.
INSTANTIATE_TEST_SUITE_P(
    Rows, Endings,
    ::testing::Values(
        EndingCase{"Printed",
                   network::status::kCompleted,
                   {"processing-to-stop-point", "job-completed-successfully"},
                   {},
                   "printed"},
        EndingCase{"CancelledBySomeoneNamed",
                   network::status::kCancelled,
                   {"job-canceled-by-user"},
                   "alice",
                   "cancelled by alice"},
        EndingCase{"CancelledByAnOperator",
                   network::status::kCancelled,
                   {"job-canceled-by-operator"},
                   {},
                   "cancelled by an operator"},
        EndingCase{"CancelledAtThePrinter",
                   network::status::kCancelled,
                   {"job-canceled-at-device"},
                   {},
                   "cancelled at the printer"},
        EndingCase{"CancelledWhoKnowsNot", network::status::kCancelled, {"job-canceled-by-user"}, {}, "cancelled"},
        EndingCase{"AbortedByTheSystem",
                   network::status::kAborted,
                   {"processing-to-stop-point", "aborted-by-system"},
                   {},
                   "aborted: stopped by the system"},
        EndingCase{"AbortedForAReasonNotKnownHere",
                   network::status::kAborted,
                   {"com-example-jam"},
                   {},
                   "aborted: com-example-jam"},
        EndingCase{"AbortedWithoutAReason", network::status::kAborted, {"processing-to-stop-point"}, {}, "aborted"}),
    testing_support::RowName());

// Begins with only an id, a status and a size, so every other value is seen in its unset state,
// and then adds the pages to show the cell filling.
TEST(EndedCells, UnknownPagesAndTimesStayEmptyAndSizesRoundUpToKilobytes) {
  network::EndedJob job;
  job.id = QStringLiteral("7");
  job.status = network::status::kCompleted;
  job.size = 1;
  // A fixed locale keeps the expected texts the same whatever the settings of the machine.
  const QLocale c(QLocale::C);
  EXPECT_EQ(EndedCellText(job, EndedColumn::Pages, c), "") << "0 pages is what is not known";
  EXPECT_EQ(EndedCellText(job, EndedColumn::Ended, c), "");
  // One byte rounds up to 1 KB; rounding down would show 0 KB for a job that does have data.
  EXPECT_EQ(EndedCellText(job, EndedColumn::Size, c), "1 KB");
  EXPECT_EQ(EndedCellText(job, EndedColumn::Owner, c), "hidden by the server");
  // A missing time and 0 pages are blank in their cells, but are said as "not known" here, since a
  // listener could not tell a blank from a value left out.
  EXPECT_EQ(EndedRowDescription(job, c), "Job 7, Owner hidden by the server, Name hidden by the server, Ended printed, "
                                         "When not known, Pages not known, Size 1 KB");
  job.pages = 12;
  EXPECT_EQ(EndedCellText(job, EndedColumn::Pages, c), "12");
}

}  // namespace
