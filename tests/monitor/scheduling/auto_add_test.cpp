// The Add Print Queue dialog opening by itself when the tree is empty.

#include "dialogs/add_queue_unit.h"
#include "tests/monitor/scheduling/scheduling_fixture.h"
#include "tests/support/named_cases.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace scheduling_testing;
using testing_support::ModalAnswerer;
using testing_support::PrintTo;

struct AutoAddRow {
  const char* name;
  QStringList arguments;
  bool addFails;  // the dialog's add failed before it was closed, so it may open again
  int dialogs;    // how many open by themselves within 5 s
};

class AutoAdd : public SchedulingTest, public ::testing::WithParamInterface<AutoAddRow> {};

TEST_P(AutoAdd, OpensAboutTwoSecondsAfterStartUnlessForbidden) {
  const AutoAddRow& row = GetParam();
  std::vector<long long> openedAt;
  const auto answer = [&](const ui::ModalWindow& window) {
    openedAt.push_back(clock.Now());
    EXPECT_EQ(window.kind, ui::ModalKind::Dialog);
    EXPECT_EQ(window.caption, QStringLiteral("Add Print Queue"));
    EXPECT_TRUE(main->NoAutoAdd) << "set before the dialog shows";
    if (row.addFails) main->NoAutoAdd = false;
    ModalAnswerer::Dismiss(window);
  };
  for (int i = 0; i < 3; ++i) answers.Then(answer);
  StartDriven(row.arguments);
  clock.Advance(5000);
  ASSERT_EQ(static_cast<int>(openedAt.size()), row.dialogs);
  if (row.dialogs > 0) {
    EXPECT_GE(openedAt[0], 1900);
    EXPECT_LT(openedAt[0], 3500);
  }
  if (row.dialogs > 1) {
    EXPECT_GE(openedAt[1] - openedAt[0], 1900) << "again at the next tick";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, AutoAdd,
                         ::testing::Values(AutoAddRow{"NoQueues", {}, false, 1},
                                           AutoAddRow{"NoQueuesAfterAFailedAdd", {}, true, 2},
                                           AutoAddRow{"Kiosk", {QStringLiteral("/KIOSK")}, false, 0},
                                           AutoAddRow{"KioskAfterAFailedAdd", {QStringLiteral("/KIOSK")}, true, 0},
                                           AutoAddRow{"WithAQueue", {testing_support::kQ2}, false, 0}),
                         testing_support::RowName());

struct OpenedByRow {
  const char* name;
  bool byTick;
  bool ticksRunPasses;
};

class WhileTheDialogShows : public SchedulingTest, public ::testing::WithParamInterface<OpenedByRow> {};

// Opened by a tick, the dialog keeps the later ticks out; opened by the Add Queue button, the
// ticks run full passes, and its visibility keeps them from opening it a second time.
TEST_P(WhileTheDialogShows, TicksRunOnlyWhenTheButtonOpenedIt) {
  const OpenedByRow& row = GetParam();
  Start({});
  main->AutoUpdateTimeEdit->setText(QStringLiteral("1"));
  QString labelAtOpen;
  QString labelAtClose;
  bool closed = false;
  answers.Then([&](const ui::ModalWindow& window) {
    labelAtOpen = Label();
    // Re-armed, the timer ticks inside the dialog even when its own tick opened it.
    main->Timer1->SetInterval(50);
    QTimer::singleShot(2600, window.widget, [&, window] {
      labelAtClose = Label();
      EXPECT_TRUE(main->AddQueueForm->isVisible());
      ModalAnswerer::Dismiss(window);
      closed = true;
    });
  });
  if (row.byTick) {
    ASSERT_TRUE(testing_support::PumpUntil([&] { return closed; }, 6000));
  } else {
    main->InfoLabel->setText(QStringLiteral("before"));
    main->AddQueueButton->click();
    ASSERT_TRUE(closed);
  }
  EXPECT_EQ(answers.Seen().size(), 1U);
  if (row.ticksRunPasses) {
    EXPECT_TRUE(labelAtClose.startsWith(QStringLiteral("Last updated: "))) << labelAtClose.toStdString();
    EXPECT_NE(labelAtClose, labelAtOpen);
  } else {
    EXPECT_EQ(labelAtClose, labelAtOpen) << "a tick ran a pass while the dialog of a tick showed";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, WhileTheDialogShows,
                         ::testing::Values(OpenedByRow{"ByATick", true, false},
                                           OpenedByRow{"ByTheAddQueueButton", false, true}),
                         testing_support::RowName());

}  // namespace
