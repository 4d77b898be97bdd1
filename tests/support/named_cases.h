#pragma once

// Table tests whose rows are structs with a `const char* name` first: the name ends each test's
// name and is what a failure prints of its row. A test file takes both in with
//   using testing_support::PrintTo;
// in the namespace of its rows, and instantiates with
//   INSTANTIATE_TEST_SUITE_P(Rows, Suite, ::testing::Values(...), testing_support::RowName());

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testing_support {

// Prints a row by its name, where the row has no printer of its own.
template <class Row>
requires requires(const Row& row, std::ostream& out) { out << row.name; }
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Names each test of a table by its row's name.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace testing_support
