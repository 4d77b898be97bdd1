#pragma once

// Real mouse events on the queue tree, and menus answered from inside their own loops.

#include "monitor/main_unit.h"
#include "tests/support/modal_answerer.h"

#include <QPoint>

#include <functional>

namespace testing_support {

// A point in the tree's viewport on the given part of a node's row; fails the test when the row
// has no such part.
QPoint PointOn(const TMain& main, const TTreeNode* node, ui::Hit part);
// A point below the last row.
QPoint PointBelowLastNode(const TMain& main);

// A click of the mouse on the tree's viewport, as the user's press and release.
void ClickTree(TMain& main, Qt::MouseButton button, QPoint at);

// Right-clicks the node's label; when its menu opens, `inside` runs in the menu's loop and then
// `item` is chosen (none closes the menu without a choice).
void ChooseFromMenu(TMain& main, ModalAnswerer& answers, TTreeNode* node, QAction* item,
                    const std::function<void()>& inside = {});

// Shows the main window at a fixed place, so that rows have their real geometry.
void ShowMainWindow(TMain& main);

}  // namespace testing_support
