// Run by real_drag_test under its own X server: drags a job onto another with the mouse, through
// the toolkit's own drag loop, and checks that the drop moved the job in the network.

#include "tests/monitor/commands/recording_network.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/named_cases.h"
#include "tests/support/window_test.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

struct DragCase {
  const char* name;
  int queue;  // the target's queue: 0 the dragged job's own
  int onto;
  QStringList q1Order;
  bool refused;
};

class RealDrag : public WindowTest<RecordingNetwork>, public ::testing::WithParamInterface<DragCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "a real drag needs a window system";
    net = &InstallRecordingFixture();
    net->FindQueue(kQ2)->jobs = {
        MakeJob(QStringLiteral("201"), QStringLiteral("NDS:\\\\T\\ACME\\ADA"), QStringLiteral("Plan"))};
    main = StartProgram({kQ1, kQ2});
    main->Timer1->SetInterval(0);
    ShowMainWindow(*main);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  // Presses on `from`, moves in steps to `to` and releases there. The moves after the first run
  // from timers, inside the drag's own loop.
  void DragWithTheMouse(QPoint from, QPoint to) {
    QWidget* viewport = main->TreeView1->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int kSteps = 10;
    for (int step = 2; step <= kSteps; ++step) {
      const QPoint at = from + (to - from) * step / kSteps;
      QTimer::singleShot(60 * step, viewport, [viewport, at] { QTest::mouseMove(viewport, at); });
    }
    QTimer::singleShot(60 * (kSteps + 2), viewport,
                       [viewport, to] { QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to); });
    QTest::mouseMove(viewport, from + (to - from) / kSteps);
    Pump(60 * (kSteps + 4));
  }
};

TEST_P(RealDrag, ReachesTheTreesDropHandlers) {
  const DragCase& c = GetParam();
  TTreeNode* target = main->TreeView1->TopNode(c.queue)->Child(c.onto);
  const QPoint from = PointOn(*main, main->TreeView1->TopNode(0)->Child(0), ui::Hit::OnLabel);
  const QPoint to = PointOn(*main, target, ui::Hit::OnLabel);
  std::vector<bool> answered;
  const auto dragOver = main->TreeView1->OnDragOver;
  main->TreeView1->OnDragOver = [&](QPoint at) { return answered.emplace_back(dragOver(at)); };
  DragWithTheMouse(from, to);
  ASSERT_FALSE(answered.empty()) << "the drag never reached the tree";
  EXPECT_EQ(answered.back(), !c.refused);
  QStringList order;
  for (const network::Job& job : net->FindQueue(kQ1)->jobs) order << job.id;
  EXPECT_EQ(order, c.q1Order);
  EXPECT_EQ(net->moves.size(), c.refused ? 0U : 1U);
  // A refused drop ends without a drop, so without a box.
  EXPECT_TRUE(answers.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(Drags, RealDrag,
                         ::testing::Values(DragCase{"OntoLastJob", 0, 2, {"102", "103", "101"}, false},
                                           DragCase{"OntoOtherQueuesJob", 1, 0, {"101", "102", "103"}, true}),
                         testing_support::RowName());

}  // namespace
