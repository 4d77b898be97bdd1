// A print server restarted while the program watches it, as an update of cupsd restarts it: its
// connections are refused for a moment, shorter than a read's bound, or for longer.

#include "tests/platform/ipp/window_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Passes come from the timer, every 2 seconds; a read's bound is 3 seconds to reach the server and
// 4 for its answer.
constexpr int kDownBriefly = 2500;
constexpr int kDownLong = 12000;

class Restarts : public IppWindowFixture {
 protected:
  std::vector<ui::ModalWindow> Boxes() const {
    std::vector<ui::ModalWindow> boxes;
    for (const ui::ModalWindow& window : answers.Seen())
      if (window.kind == ui::ModalKind::OwnerlessBox) boxes.push_back(window);
    return boxes;
  }
};

TEST_F(Restarts, ShorterThanAReadsBoundCostNoQueueAndNoBoxAndLeaveOneSubscription) {
  Pump(2500);
  ASSERT_EQ(server.Subscriptions(), 1) << "the watcher follows the server's events";
  server.Stop();
  // The passes meanwhile, and the watcher's looks before them, find the server refusing.
  Pump(kDownBriefly);
  QString why;
  ASSERT_TRUE(server.Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
  Pump(4500);
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 2);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front().text.toStdString();

  // What changes afterwards shows, as the new subscription tells it.
  ASSERT_FALSE(server.SubmitHeld("P2", QStringLiteral("After")).isEmpty());
  server.Run("cancel", {"P1-" + p1[0]});
  Pump(2500);
  EXPECT_EQ(TreeTexts(*main), ShownLines(server, "P1") + ShownLines(server, "P2"));
  EXPECT_EQ(server.Subscriptions(), 1) << "the one kept over the restart was ended, and one made";
  server.Stop();  // writes out the access log
  const QStringList logged = server.LoggedOperations();
  EXPECT_EQ(logged.count("Create-Printer-Subscriptions"), 2);
  EXPECT_EQ(logged.count("Cancel-Subscription"), 1);
}

TEST_F(Restarts, LongerThanAReadsBoundDropEachQueueWithItsBox) {
  Pump(2500);
  server.Stop();
  Pump(kDownLong);
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 0);
  const std::vector<ui::ModalWindow> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const ui::ModalWindow& box : boxes)
    EXPECT_TRUE(box.text.contains("refuses connections")) << box.text.toStdString();
}

}  // namespace
