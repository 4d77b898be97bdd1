// What an answer may hold before it is built: counted from its bytes, whatever they claim.

#include "platform/ipp/answer_bounds.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::PrintTo;

// A small answer's bounds, so that the rows stay small.
constexpr ipp::AnswerBounds kBounds{100, 10, 20};

// Builds an answer with libcups and returns it as the bytes a server would send. Every answer
// starts with the charset attribute, so the counts in the rows include that one besides what fill
// adds.
QByteArray Bytes(const std::function<void(ipp_t*)>& fill) {
  ipp_t* answer = ippNew();
  ippSetVersion(answer, 2, 0);
  ippSetStatusCode(answer, IPP_STATUS_OK);
  ippSetRequestId(answer, 7);
  ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  fill(answer);
  QByteArray bytes;
  // libcups writes from the state the message is in, and only from idle does it begin with the
  // header.
  ippSetState(answer, IPP_STATE_IDLE);
  ippWriteIO(
      &bytes,
      [](void* to, ipp_uchar_t* buffer, size_t length) -> ssize_t {
        // Returning the full length tells libcups that everything was taken. The 1 after the
        // callback asks for blocking writing, so a single call writes the whole answer.
        static_cast<QByteArray*>(to)->append(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(length));
        return static_cast<ssize_t>(length);
      },
      1, nullptr, answer);
  ippDelete(answer);
  return bytes;
}

// Adds two attributes a job. The separator starts a new group for each job; without it all of them
// would run together in one group with job-id repeated.
void Jobs(ipp_t* answer, int count, bool differentNames) {
  for (int id = 1; id <= count; ++id) {
    ippAddSeparator(answer);
    ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
    const std::string name = differentNames ? "Report " + std::to_string(id) : "Report";
    ippAddString(answer, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
  }
}

struct BoundCase {
  const char* name;
  std::function<void(ipp_t*)> fill;
  const char* beyond;  // why it is beyond the bounds; empty when within
};

class AnswerBounds : public ::testing::TestWithParam<BoundCase> {};

// No value means within bounds and is compared as an empty string, so a row with "" passes only if
// nothing was exceeded.
TEST_P(AnswerBounds, AreCountedBeforeTheAnswerIsBuilt) {
  const std::optional<QString> beyond = ipp::BeyondBounds(Bytes(GetParam().fill), kBounds);
  EXPECT_EQ(beyond.value_or(QString()), QString::fromUtf8(GetParam().beyond));
}

// Each row is meant to cross one bound only. 45 jobs of one name make 45 * 2 + 1 = 91 attributes,
// within 100, while 60 make 121. 25 jobs of different names make just 51 attributes but 25 names,
// over the 20 allowed; 15 leave room for the attribute names, which count too.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerBounds,
    ::testing::Values(BoundCase{"Empty", [](ipp_t*) {}, ""},
                      BoundCase{"ManyJobsOfOneName", [](ipp_t* a) { Jobs(a, 45, false); }, ""},
                      BoundCase{"JobsOfDifferentNamesWithin", [](ipp_t* a) { Jobs(a, 15, true); }, ""},
                      BoundCase{"JobsOfTooManyDifferentNames", [](ipp_t* a) { Jobs(a, 25, true); },
                                "the answer holds more than 20 different names and texts"},
                      BoundCase{"TooManyDifferentAttributeNames",
                                [](ipp_t* a) {
                                  for (int n = 0; n < 25; ++n)
                                    ippAddInteger(a, IPP_TAG_PRINTER, IPP_TAG_INTEGER,
                                                  ("x-" + std::to_string(n)).c_str(), n);
                                },
                                "the answer holds more than 20 different names and texts"},
                      BoundCase{"TooManyAttributes", [](ipp_t* a) { Jobs(a, 60, false); },
                                "the answer holds more than 100 attributes"},
                      BoundCase{"ValuesWithin",
                                [](ipp_t* a) {
                                  const std::vector<int> values(10, 1);
                                  ippAddIntegers(a, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "x", 10, values.data());
                                },
                                ""},
                      BoundCase{"TooManyValuesOfOneAttribute",
                                [](ipp_t* a) {
                                  // One more than the bound of 10; the row above holds exactly 10
                                  // and passes, so the limit itself is allowed.
                                  const std::vector<int> values(11, 1);
                                  ippAddIntegers(a, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "x", 11, values.data());
                                },
                                "the answer holds an attribute of more than 10 values"}),
    testing_support::RowName());

// Lengths that point past the end, cut anywhere: counted as far as the bytes go, never beyond.
TEST(AnswerBoundsOfBrokenBytes, StopAtTheirEnd) {
  // Five jobs stay well within every bound, so a cut or a false length that yields a reason must
  // have been counted from something other than the real bytes.
  const QByteArray whole = Bytes([](ipp_t* a) { Jobs(a, 5, true); });
  for (qsizetype length = 0; length <= whole.size(); ++length)
    EXPECT_EQ(ipp::BeyondBounds(QByteArrayView(whole.constData(), length), kBounds), std::nullopt) << length;
  QByteArray lying = whole;
  // The header takes 8 bytes, then come the group tag and the value tag, so the length of the
  // first name is at offsets 10 and 11. Both set to FF claim a name of 65535 bytes.
  lying[10] = '\xff';  // the first name's length, far past the end
  lying[11] = '\xff';
  EXPECT_EQ(ipp::BeyondBounds(lying, kBounds), std::nullopt);
}

}  // namespace
