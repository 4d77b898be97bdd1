// Reading the jobs of a Get-Jobs answer, built here in memory: the words of every state, and what
// a job keeps of an answer whatever its server sends.

#include "platform/ipp/job_reading.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"
#include "text/shown_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Answer = std::unique_ptr<ipp_t, decltype(&ippDelete)>;
using testing_support::PrintTo;

// An answer of one job group per call to `Job`, each begun by a separator.
class AnswerBuilder {
 public:
  AnswerBuilder() {
    ippAddString(answer_.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  }
  ipp_t* Job(int id) {
    ippAddSeparator(answer_.get());
    ippAddInteger(answer_.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
    return answer_.get();
  }
  ipp_t* Get() { return answer_.get(); }

 private:
  Answer answer_{ippNew(), &ippDelete};
};

struct StateCase {
  int state;
  const char* word;
  int flags;
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.state << " \"" << c.word << '"'; }
// The word as a test name: "User_Hold", "Unknown_state_minus2"
std::string CaseName(const ::testing::TestParamInfo<StateCase>& row) {
  return QString::fromUtf8(row.param.word).replace(' ', '_').replace('-', QStringLiteral("minus")).toStdString();
}

class JobStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(JobStates, GiveTheirWordAndFlags) {
  AnswerBuilder answer;
  ippAddInteger(answer.Job(7), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", GetParam().state);
  const auto jobs = ipp::ReadJobs(answer.Get(), QStringLiteral("host"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].details->status, QString::fromUtf8(GetParam().word));
  EXPECT_EQ(jobs[0].flags, GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(Enumeration, JobStates,
                         ::testing::Values(StateCase{IPP_JSTATE_PENDING, "Ready", 0},
                                           StateCase{IPP_JSTATE_HELD, "User Hold", network::kUserHold},
                                           StateCase{IPP_JSTATE_PROCESSING, "Printing", 0},
                                           StateCase{IPP_JSTATE_STOPPED, "Stopped", 0},
                                           StateCase{IPP_JSTATE_CANCELED, "Cancelled", 0},
                                           StateCase{IPP_JSTATE_ABORTED, "Aborted", 0},
                                           StateCase{IPP_JSTATE_COMPLETED, "Completed", 0}),
                         CaseName);

// A state outside the enumeration shows the other-state picture (a word without "Print", "Ready"
// or "Hold") and the server's number.
INSTANTIATE_TEST_SUITE_P(OutsideTheEnumeration, JobStates,
                         ::testing::Values(StateCase{100, "Unknown state 100", 0}, StateCase{0, "Unknown state 0", 0},
                                           StateCase{2, "Unknown state 2", 0}, StateCase{10, "Unknown state 10", 0},
                                           StateCase{-2147483647 - 1, "Unknown state -2147483648", 0},
                                           StateCase{2147483647, "Unknown state 2147483647", 0}),
                         CaseName);

TEST(JobReading, TextsAreKeptOnlyAsFarAsAWindowShowsThem) {
  const std::string huge(1 << 20, 'x');
  // Characters of two UTF-16 units, one of which stands across the place where the line is cut.
  std::string acrossTheCut = std::string(text::kShownLineLength - 2, 'a');
  for (int i = 0; i < 50; ++i) acrossTheCut += "\xF0\x9D\x84\x9E";
  const std::string fits(text::kShownLineLength, 'f');
  AnswerBuilder answer;
  ipp_t* job = answer.Job(1);
  ippAddString(job, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, huge.c_str());
  ippAddString(job, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, acrossTheCut.c_str());
  ippAddString(job, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-sheets", nullptr, fits.c_str());
  const auto jobs = ipp::ReadJobs(answer.Get(), QStringLiteral("host"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].description, QString(text::kShownLineLength - 1, QLatin1Char('x')) + QChar(text::kEllipsis));
  const QString user = jobs[0].owner.mid(QStringLiteral("NDS:\\\\host\\").size());
  EXPECT_EQ(user, QString(text::kShownLineLength - 2, QLatin1Char('a')) + QChar(text::kEllipsis));
  EXPECT_EQ(jobs[0].details->banner, QString::fromStdString(fits));
}

TEST(JobReading, OnlyTheIncomingReasonCountsAmongAnyNumberOfReasons) {
  const std::string other(100, 'r');
  std::vector<const char*> many(10000, other.c_str());
  many.back() = "job-incoming";
  AnswerBuilder answer;
  ippAddStrings(answer.Job(1), IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons", static_cast<int>(many.size()),
                nullptr, many.data());
  ippAddStrings(answer.Job(2), IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons", 1, nullptr, many.data());
  const auto jobs = ipp::ReadJobs(answer.Get(), QStringLiteral("host"));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].flags, network::kEntryOpen);
  EXPECT_EQ(jobs[1].flags, 0);
}

TEST(JobReading, ValuesOfTheWrongTypeCountAsNotSent) {
  AnswerBuilder answer;
  ippAddString(answer.Get(), IPP_TAG_JOB, IPP_TAG_NAME, "job-id", nullptr, "12");  // a job without id
  ippAddString(answer.Get(), IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, "left out");
  ipp_t* job = answer.Job(5);
  ippAddString(job, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state", nullptr, "held");
  ippAddString(job, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-k-octets", nullptr, "big");
  ippAddInteger(job, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-name", 3);
  const auto jobs = ipp::ReadJobs(answer.Get(), QStringLiteral("host"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, QStringLiteral("5"));
  EXPECT_EQ(jobs[0].details->status, QStringLiteral("Ready"));
  EXPECT_EQ(jobs[0].size, 0);
  EXPECT_EQ(jobs[0].description, QString());
}

struct EntryCase {
  const char* name;
  bool counted;  // time-at-creation sent: seconds since 1970 from CUPS, since its start from a printer
  bool dated;    // date-time-at-creation sent
  qint64 entry;  // seconds since 1970; -1 for no time
};

class CreationTimes : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CreationTimes, GiveTheEntryFromTheDateBeforeTheCountOfSeconds) {
  constexpr time_t kCreated = 1766400000;  // what the date says
  AnswerBuilder answer;
  ipp_t* job = answer.Job(1);
  // The date before the count, as a server may send them in any order.
  if (GetParam().dated) ippAddDate(job, IPP_TAG_JOB, "date-time-at-creation", ippTimeToDate(kCreated));
  if (GetParam().counted) ippAddInteger(job, IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-creation", 42);
  const auto jobs = ipp::ReadJobs(answer.Get(), QStringLiteral("host"));
  ASSERT_EQ(jobs.size(), 1u);
  if (GetParam().entry < 0) {
    EXPECT_FALSE(jobs[0].entryTime.isValid());
  } else {
    EXPECT_EQ(jobs[0].entryTime.toSecsSinceEpoch(), GetParam().entry);
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, CreationTimes,
                         ::testing::Values(EntryCase{"Both", true, true, 1766400000},
                                           EntryCase{"DateOnly", false, true, 1766400000},
                                           EntryCase{"CountOnly", true, false, 42},
                                           EntryCase{"Neither", false, false, -1}),
                         testing_support::RowName());

// Job ids are positive and name one job: the others name no job the program could act on.
TEST(JobReading, JobsWithoutAUsableIdAreLeftOut) {
  AnswerBuilder answer;
  for (int id : {-5, 0, 2147483647, 7, 7, -2147483647 - 1, 8}) answer.Job(id);
  const auto jobs = ipp::ReadJobs(answer.Get(), QStringLiteral("host"));
  QStringList ids;
  for (const network::Job& job : jobs) ids << job.id;
  EXPECT_EQ(ids, (QStringList{"2147483647", "7", "8"}));
}

// Jobs alike hold their details once; each job still reads as its own, however many kinds of
// details an answer has.
TEST(JobReading, JobsAlikeShareTheirDetailsAndEachReadsAsItsOwn) {
  AnswerBuilder answer;
  constexpr int kJobs = 60;
  for (int id = 1; id <= kJobs; ++id) {
    ipp_t* job = answer.Job(id);
    ippAddString(job, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "no-hold");
    ippAddString(job, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons", nullptr, "none");
    if (id > 20) {
      const std::string message = "page " + std::to_string(id);
      ippAddString(job, IPP_TAG_JOB, IPP_TAG_TEXT, "job-printer-state-message", nullptr, message.c_str());
      ippAddInteger(job, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions-completed", id);
    }
  }
  const auto jobs = ipp::ReadJobs(answer.Get(), QStringLiteral("host"));
  ASSERT_EQ(jobs.size(), static_cast<std::size_t>(kJobs));
  for (int at = 0; at < kJobs; ++at) {
    const network::JobDetails& details = *jobs[at].details;
    SCOPED_TRACE(at);
    EXPECT_EQ(details.holdUntil, QStringLiteral("no-hold"));
    EXPECT_EQ(details.stateReasons, QStringList{"none"});
    EXPECT_EQ(details.printerMessage, at < 20 ? QString() : QStringLiteral("page %1").arg(at + 1));
    EXPECT_EQ(details.impressionsCompleted, at < 20 ? 0 : at + 1);
    EXPECT_TRUE(details.ownerHidden) << "the answer gave no owner";
  }
  for (int at = 1; at < 20; ++at) EXPECT_TRUE(jobs[at].details.SameAs(jobs[0].details)) << at;
  EXPECT_FALSE(jobs[20].details.SameAs(jobs[0].details));
}

}  // namespace
