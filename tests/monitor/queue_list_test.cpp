#include "tests/support/fixture_network.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

TEST(QueueList, ShowsQueuesNamedOnTheCommandLine) {
  InstallFixtureNetwork();
  ModalAnswerer answers;
  auto main = StartProgram({QStringLiteral(".Q1.SALES.ACME"), kQ2});
  EXPECT_EQ(TreeTexts(*main), (QStringList{"Q1", "  JSMITH.SALES.ACME  (Report)", "  LCHEN.SALES.ACME  (Letter)",
                                           "  MBROWN.SALES.ACME  (Invoice)", "Q2"}));
  EXPECT_TRUE(answers.Seen().empty());
}

}  // namespace
