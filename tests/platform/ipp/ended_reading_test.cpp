// Reading the ended jobs of a Get-Jobs answer of which-jobs=completed, built here in memory: their
// order, what a server withholds, times counted from 1970 or from a printer's start, and what a
// row keeps whatever the server sends.

#include "platform/ipp/ended_reading.h"
#include "platform/network/job_status.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Answer = std::unique_ptr<ipp_t, decltype(&ippDelete)>;
using testing_support::PrintTo;

// Builds one Get-Jobs answer group by group and hands it to the reader under test. Each Job call
// opens a new group and returns the whole message, so attributes added to the returned pointer
// land in the newest group and must be added before the next Job call.
class EndedAnswer {
 public:
  EndedAnswer() {
    ippAddString(answer_.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  }
  // A job group with its id, state and, when given, its time-at-completed.
  ipp_t* Job(int id, int state = IPP_JSTATE_COMPLETED, int completedAt = 0) {
    ippAddSeparator(answer_.get());
    ippAddInteger(answer_.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
    ippAddInteger(answer_.get(), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", state);
    // Zero stands for no time: the attribute is then left out, not sent as 0.
    if (completedAt) ippAddInteger(answer_.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-completed", completedAt);
    return answer_.get();
  }
  // With epochTimes false, time-at-completed is read as counted from the printer's start, which
  // gives no date.
  std::vector<network::EndedJob> Read(bool epochTimes = true) {
    return ipp::ReadEndedJobs(answer_.get(), QStringLiteral("host"), epochTimes);
  }

 private:
  Answer answer_{ippNew(), &ippDelete};
};

QStringList Ids(const std::vector<network::EndedJob>& jobs) {
  QStringList ids;
  for (const network::EndedJob& job : jobs) ids << job.id;
  return ids;
}

TEST(EndedReading, GivesTheNewestFirstByTheirEndThenByIdAndAtMostAHundred) {
  EndedAnswer answer;
  // Jobs 5 and 7 ended in the same second, so the higher id goes first; job 9 ended 50 seconds
  // earlier and follows them despite its higher id.
  answer.Job(5, IPP_JSTATE_COMPLETED, 1'700'000'100);
  answer.Job(9, IPP_JSTATE_CANCELED, 1'700'000'050);
  answer.Job(7, IPP_JSTATE_ABORTED, 1'700'000'100);
  answer.Job(3);  // no time known: older than every dated one
  EXPECT_EQ(Ids(answer.Read()), (QStringList{"7", "5", "9", "3"}));

  EndedAnswer many;
  // Ids 1 to 150 end one second apart, so the newest hundred are 150 down to 51 and the oldest
  // fifty are dropped.
  for (int id = 1; id <= 150; ++id) many.Job(id, IPP_JSTATE_COMPLETED, 1'700'000'000 + id);
  const auto jobs = many.Read();
  ASSERT_EQ(jobs.size(), 100U);
  EXPECT_EQ(jobs.front().id, "150");
  EXPECT_EQ(jobs.back().id, "51");
}

TEST(EndedReading, TellsHowEachEndedAndLeavesOutJobsThatHaveNotAndRepeatedIds) {
  EndedAnswer answer;
  answer.Job(1, IPP_JSTATE_COMPLETED);
  answer.Job(2, IPP_JSTATE_CANCELED);
  answer.Job(3, IPP_JSTATE_ABORTED);
  // A job still processing, an id already read and id 0 add no row; job 1 keeps the status of its
  // first group, completed.
  answer.Job(4, IPP_JSTATE_PROCESSING);
  answer.Job(1, IPP_JSTATE_ABORTED);
  answer.Job(0, IPP_JSTATE_COMPLETED);
  const auto jobs = answer.Read();
  // No times were sent, so the order is by id, highest first.
  ASSERT_EQ(Ids(jobs), (QStringList{"3", "2", "1"}));
  EXPECT_EQ(jobs[0].status, network::status::kAborted);
  EXPECT_EQ(jobs[1].status, network::status::kCancelled);
  EXPECT_EQ(jobs[2].status, network::status::kCompleted);
}

TEST(EndedReading, AnOwnerOrNameLeftOutIsWithheldAndOneSentIsShownSafely) {
  EndedAnswer answer;
  ipp_t* sent = answer.Job(2);
  ippAddString(sent, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, "alice");
  // The first character must not be shown as sent; it comes back as U+FFFD, with the rest of the
  // name kept.
  ippAddString(sent, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, "\xE2\x80\xAEgpj.exe");
  answer.Job(1);
  const auto jobs = answer.Read();
  ASSERT_EQ(jobs.size(), 2U);
  EXPECT_EQ(jobs[0].owner, QStringLiteral("NDS:\\\\host\\alice"));
  EXPECT_EQ(jobs[0].description, QString(QChar(u'\uFFFD')) + "gpj.exe");
  EXPECT_EQ(jobs[1].owner, std::nullopt);
  EXPECT_EQ(jobs[1].description, std::nullopt);
}

TEST(EndedReading, ReadsSizeKeptFilesPagesAndDatesAndTakesWrongTypesForNotSent) {
  EndedAnswer answer;
  ipp_t* job = answer.Job(1, IPP_JSTATE_COMPLETED, 1'700'000'000);
  ippAddInteger(job, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-k-octets", 3);
  ippAddBoolean(job, IPP_TAG_JOB, "job-preserved", 1);
  ippAddInteger(job, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions-completed", 4);
  ipp_t* wrong = answer.Job(2, IPP_JSTATE_COMPLETED, 1'600'000'000);
  // A keyword for a number and an integer for a boolean are wrong types; -5 has the right type but
  // is out of range. The fields fall back to 0 or false, and the job still gets its row.
  ippAddString(wrong, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-k-octets", nullptr, "3");
  ippAddInteger(wrong, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-preserved", 1);
  ippAddInteger(wrong, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions-completed", -5);
  const auto jobs = answer.Read();
  ASSERT_EQ(jobs.size(), 2U);
  // job-k-octets counts units of 1024 bytes: 3 becomes 3072.
  EXPECT_EQ(jobs[0].size, 3 * 1024);
  EXPECT_TRUE(jobs[0].preserved);
  EXPECT_EQ(jobs[0].pages, 4);
  EXPECT_EQ(jobs[0].ended, QDateTime::fromSecsSinceEpoch(1'700'000'000));
  EXPECT_EQ(jobs[1].size, 0);
  EXPECT_FALSE(jobs[1].preserved);
  EXPECT_EQ(jobs[1].pages, 0) << "never a negative count";
}

TEST(EndedReading, APrintersTimeFromItsStartIsNoDateButItsDateTimeIs) {
  EndedAnswer answer;
  // 120 and 180 count from the printer's start. Only job 2 also sends a date and time, so it alone
  // has an end to show.
  answer.Job(1, IPP_JSTATE_COMPLETED, 120);
  ipp_t* dated = answer.Job(2, IPP_JSTATE_COMPLETED, 180);
  ippAddDate(dated, IPP_TAG_JOB, "date-time-at-completed", ippTimeToDate(1'700'000'000));
  const auto jobs = answer.Read(false);
  ASSERT_EQ(Ids(jobs), (QStringList{"2", "1"}));
  EXPECT_EQ(jobs[0].ended, QDateTime::fromSecsSinceEpoch(1'700'000'000));
  EXPECT_FALSE(jobs[1].ended.isValid()) << "120 seconds after the printer started is no date";
}

}  // namespace
