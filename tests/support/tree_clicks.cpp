/*
 * Drives the main window's tree with real mouse events at points found by asking the tree what
 * lies there, so that tests don't depend on fixed pixel offsets.
 */
#include "tests/support/tree_clicks.h"

#include "platform/ui/modal_windows.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

QPoint PointOn(const TMain& main, const TTreeNode* node, ui::Hit part) {
  const ui::TTreeView& tree = *main.TreeView1;
  const QRect row = tree.visualItemRect(node);
  const int y = row.center().y();
  // Scans the middle of the row from the left and takes the first pixel that hits the part. If
  // none does, the test is marked failed but goes on with a null point.
  for (int x = 0; x < tree.viewport()->width(); ++x)
    if (tree.HitTestAt(QPoint(x, y)) == part) return {x, y};
  ADD_FAILURE() << "no such part on the row of " << node->text(0).toStdString();
  return {};
}

QPoint PointBelowLastNode(const TMain& main) {
  const ui::TTreeView& tree = *main.TreeView1;
  // This is empty space only while the rows end above the bottom of the viewport.
  return {tree.viewport()->width() / 2, tree.viewport()->height() - 2};
}

void ClickTree(TMain& main, Qt::MouseButton button, QPoint at) {
  QTest::mouseClick(main.TreeView1->viewport(), button, Qt::NoModifier, at);
}

void ChooseFromMenu(TMain& main, ModalAnswerer& answers, TTreeNode* node, QAction* item,
                    const std::function<void()>& inside) {
  // Queued before the click, because the menu's nested loop runs inside it and needs its answer
  // there.
  answers.Then([inside, item](const ui::ModalWindow& window) {
    auto* menu = qobject_cast<QMenu*>(window.widget);
    ASSERT_NE(menu, nullptr) << "a menu was expected, not " << window.caption.toStdString();
    if (inside) inside();
    if (item) ui::ChooseMenuItem(*menu, item);
    else menu->close();
  });
  ClickTree(main, Qt::RightButton, PointOn(main, node, ui::Hit::OnLabel));
}

void ShowMainWindow(TMain& main) {
  main.move(40, 30);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
}

}  // namespace testing_support
