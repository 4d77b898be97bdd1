#include "text/decimal_text.h"

#include <QString>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

struct DecimalCase {
  const char* text;
  std::optional<std::int32_t> value;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DecimalReading : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalReading, TakesDigitsWithAnOptionalSignAndNothingElse) {
  EXPECT_EQ(DecimalInt32(QString::fromUtf8(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalReading,
    ::testing::Values(DecimalCase{"2", 2}, DecimalCase{"+17", 17}, DecimalCase{"-1", -1},
                      DecimalCase{"-0", 0}, DecimalCase{"007", 7},
                      DecimalCase{"2147483647", 2147483647},
                      DecimalCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      DecimalCase{"2147483648", std::nullopt}, DecimalCase{"-2147483649", std::nullopt},
                      DecimalCase{"99999999999999999999", std::nullopt}, DecimalCase{"", std::nullopt},
                      DecimalCase{"-", std::nullopt}, DecimalCase{"+", std::nullopt},
                      DecimalCase{" 5", std::nullopt}, DecimalCase{"5 ", std::nullopt},
                      DecimalCase{"0x10", std::nullopt}, DecimalCase{"1e3", std::nullopt},
                      DecimalCase{"--1", std::nullopt}, DecimalCase{"\xef\xbc\x91", std::nullopt}));

}  // namespace
