/*
 * Runs DecimalInt32 over a table of texts, each paired with the number expected or with nullopt
 * where the text must be refused. One parameterized test reads a row, converts its UTF-8 text to a
 * QString and compares the two optionals, so a new case needs only a new row.
 */
#include "text/decimal_text.h"
#include "tests/support/named_cases.h"

#include <QString>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

struct DecimalCase {
  const char* name;
  const char* text;
  // nullopt means refusal, which keeps it apart from a text that reads as 0, such as "-0".
  std::optional<std::int32_t> value;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DecimalReading : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalReading, TakesDigitsWithAnOptionalSignAndNothingElse) {
  EXPECT_EQ(DecimalInt32(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// The limits are tested on both sides: 2147483647 is read and 2147483648 refused. The smallest
// value comes from numeric_limits because 2147483648, before its minus is applied, does not fit a
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalReading,
    ::testing::Values(DecimalCase{"Digit", "2", 2}, DecimalCase{"PlusSign", "+17", 17},
                      DecimalCase{"MinusSign", "-1", -1}, DecimalCase{"MinusZero", "-0", 0},
                      DecimalCase{"LeadingZeros", "007", 7}, DecimalCase{"Largest", "2147483647", 2147483647},
                      DecimalCase{"Smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
                      DecimalCase{"AboveTheLargest", "2147483648", std::nullopt},
                      DecimalCase{"BelowTheSmallest", "-2147483649", std::nullopt},
                      DecimalCase{"FarTooLong", "99999999999999999999", std::nullopt},
                      DecimalCase{"Empty", "", std::nullopt}, DecimalCase{"MinusAlone", "-", std::nullopt},
                      DecimalCase{"PlusAlone", "+", std::nullopt}, DecimalCase{"LeadingBlank", " 5", std::nullopt},
                      DecimalCase{"TrailingBlank", "5 ", std::nullopt}, DecimalCase{"HexPrefix", "0x10", std::nullopt},
                      DecimalCase{"Exponent", "1e3", std::nullopt}, DecimalCase{"TwoSigns", "--1", std::nullopt},
                      DecimalCase{"FullwidthDigit", "\xef\xbc\x91", std::nullopt}),
    testing_support::RowName());

}  // namespace
