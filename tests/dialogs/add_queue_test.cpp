// The Add Print Queue dialog: the tree list, adding a typed or picked queue, browsing the
// directory, changing the tree, and what the dialog keeps between showings.

#include "dialogs/add_queue_unit.h"
#include "tests/support/fixture_network.h"
#include "tests/support/main_window_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

TEST(AddQueueDialog, IsMadeWithTheMainWindow) {
  InstallFixtureNetwork();
  const auto main = StartProgram();
  ASSERT_NE(main->AddQueueForm, nullptr);
  EXPECT_EQ(main->AddQueueForm->windowTitle(), "Add Print Queue");
}

}  // namespace
