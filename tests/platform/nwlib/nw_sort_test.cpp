// The alphabetical order of directory names.

#include "platform/nwlib/nw_sort.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
  const char* name;
  const char* first;
  const char* second;
  int sign;  // of the comparison of first with second
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << '"' << c.first << "\" against \"" << c.second << '"'; }

class AlphabeticalOrder : public ::testing::TestWithParam<OrderCase> {};

int Sign(int value) { return (value > 0) - (value < 0); }

TEST_P(AlphabeticalOrder, ComparesLettersBeforeCase) {
  const OrderCase& c = GetParam();
  const QString a = QString::fromUtf8(c.first);
  const QString b = QString::fromUtf8(c.second);
  EXPECT_EQ(Sign(nwlib::AlphabeticalCompare(a, b)), c.sign);
  EXPECT_EQ(Sign(nwlib::AlphabeticalCompare(b, a)), -c.sign) << "the order must be antisymmetric";
}

INSTANTIATE_TEST_SUITE_P(
    Names, AlphabeticalOrder,
    ::testing::Values(
        OrderCase{"LettersBeforeCodeOrder", "a", "B", -1},              // code order would put B first
        OrderCase{"DigitBeforeCase", "q0", "Q1", -1},                   // and Q1 before q0
        OrderCase{"SmallFirstWhenLettersAgree", "SALES", "sales", 1},   // equal letters: the small one first
        OrderCase{"FirstCaseDifferenceDecides", "Sales", "SALES", -1},  // decided at the first case difference
        OrderCase{"Equal", "ACME", "ACME", 0}, OrderCase{"EmptyFirst", "", "A", -1},
        OrderCase{"PrefixFirst", "Q1", "Q1_OLD", -1}, OrderCase{"CharacterByCharacter", "Q10", "q2", -1},
        OrderCase{"LettersBeyondAscii", "Österreich", "ÖSTERREICH", -1}),
    testing_support::RowName());

}  // namespace
