// Passes entered again through the nested loop of a read-error box: a tick-started pass keeps
// the ticks out, a pass started by the button or the check box lets them run passes of their own.

#include "tests/monitor/scheduling/scheduling_fixture.h"
#include "tests/support/named_cases.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace scheduling_testing;
using testing_support::kQ1;
using testing_support::ModalAnswerer;
using testing_support::PrintTo;

enum class StartedBy { Tick, Button, CheckBox };

struct NestingRow {
  const char* name;
  StartedBy by;
  bool ticksRunPasses;
};

class Nesting : public SchedulingTest, public ::testing::WithParamInterface<NestingRow> {};

TEST_P(Nesting, TicksInsideTheReadErrorBox) {
  const NestingRow& row = GetParam();
  Start();
  net->Fail(simnet::Operation::Jobs, QStringLiteral("Queue gone"), kQ1);
  int readsAtBox = -1;
  int readsAtClose = -1;
  std::uint32_t intervalAtClose = 0;
  int tagAtClose = -1;
  answers.Then([&](const ui::ModalWindow& window) {
    // Fast ticks inside the box; a pass that runs sets the interval back to the period.
    main->Timer1->SetInterval(50);
    readsAtBox = Reads();
    QTimer::singleShot(600, window.widget, [&, window] {
      readsAtClose = Reads();
      intervalAtClose = main->Timer1->Interval();
      tagAtClose = main->Timer1->Tag;
      ModalAnswerer::Dismiss(window);
    });
  });

  switch (row.by) {
    case StartedBy::Tick: main->Timer1->SetInterval(50); break;
    case StartedBy::Button: main->UpdateButton->click(); break;
    case StartedBy::CheckBox:
      main->AutoUpdate->setChecked(false);
      main->AutoUpdate->click();
      break;
  }
  ASSERT_TRUE(testing_support::PumpUntil([&] { return readsAtClose >= 0; }, 5000));
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(answers.Seen().front().kind, ui::ModalKind::OwnerlessBox);
  EXPECT_EQ(answers.Seen().front().text, QStringLiteral("Could not read Queue because:\rQueue gone"));
  if (row.ticksRunPasses) {
    EXPECT_GT(readsAtClose, readsAtBox) << "no tick ran a pass of its own inside the box";
    EXPECT_EQ(intervalAtClose, 2000U);
    EXPECT_EQ(tagAtClose, 0);
  } else {
    EXPECT_EQ(readsAtClose, readsAtBox) << "a tick ran a pass inside a tick's box";
    EXPECT_EQ(intervalAtClose, 50U) << "a tick inside a tick's box did more than return";
    EXPECT_EQ(tagAtClose, 1);
  }
  // The interrupted pass goes on with the queue that is left, and the program keeps running.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return main->Timer1->Tag == 0 && LabelShowsAReRead(); }, 3000));
  EXPECT_EQ(testing_support::TreeTexts(*main), QStringList{QStringLiteral("Q2")});
  EXPECT_TRUE(main->UpdateButton->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Rows, Nesting,
                         ::testing::Values(NestingRow{"Tick", StartedBy::Tick, false},
                                           NestingRow{"UpdateButton", StartedBy::Button, true},
                                           NestingRow{"CheckBox", StartedBy::CheckBox, true}),
                         testing_support::RowName());

}  // namespace
