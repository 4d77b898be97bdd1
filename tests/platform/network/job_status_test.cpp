// Every word a network writes as a job's status has the state its picture is chosen by.

#include "platform/network/job_status.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using network::JobState;

// Each row pairs a status word with the state StateOfStatus must give for it, and one
// parameterized test compares the two. Both hold words share Held, and the six words that are
// neither ready, printing nor held fall to Other.
struct WordCase {
  const QString* word;
  JobState state;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.word->toStdString(); }

class StatusWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(StatusWords, StandForTheirState) { EXPECT_EQ(network::StateOfStatus(*GetParam().word), GetParam().state); }

namespace status = network::status;
// The name generator copies the word first, as remove() changes a string in place, and drops the
// blanks because googletest allows no blanks in a test name.
INSTANTIATE_TEST_SUITE_P(
    Words, StatusWords,
    ::testing::Values(WordCase{&status::kReady, JobState::Ready}, WordCase{&status::kPrinting, JobState::Printing},
                      WordCase{&status::kUserHold, JobState::Held}, WordCase{&status::kOperatorHold, JobState::Held},
                      WordCase{&status::kAdding, JobState::Other}, WordCase{&status::kStopped, JobState::Other},
                      WordCase{&status::kCancelled, JobState::Other}, WordCase{&status::kAborted, JobState::Other},
                      WordCase{&status::kCompleted, JobState::Other}, WordCase{&status::kUnknown, JobState::Other}),
    [](const auto& param) { return QString(*param.param.word).remove(QLatin1Char(' ')).toStdString(); });

}  // namespace
