// The alphabetical order of directory names.

#include "platform/nwlib/nw_sort.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
  const char* first;
  const char* second;
  int sign;  // of the comparison of first with second
};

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
    ::testing::Values(OrderCase{"a", "B", -1},          // code order would put B first
                      OrderCase{"q0", "Q1", -1},        // and Q1 before q0
                      OrderCase{"SALES", "sales", 1},   // equal letters: the small one first
                      OrderCase{"Sales", "SALES", -1},  // decided at the first case difference
                      OrderCase{"ACME", "ACME", 0}, OrderCase{"", "A", -1},
                      OrderCase{"Q1", "Q1_OLD", -1}, OrderCase{"Q10", "q2", -1},
                      OrderCase{"Österreich", "ÖSTERREICH", -1}),
    [](const auto& tested) { return "case" + std::to_string(tested.index); });

}  // namespace
