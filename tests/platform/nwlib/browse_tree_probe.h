#pragma once

// Reading and pointing at a directory browse tree in tests.

#include "platform/nwlib/nw_tree_view.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace testing_support {

// Containers of the fixture network, for adding objects that browsing must show or hide.
inline const QString kAcme = QStringLiteral("NDS:\\\\T\\ACME");
inline const QString kSales = QStringLiteral("NDS:\\\\T\\ACME\\SALES");

// One line per node below `node`, children indented by two blanks each level.
inline QStringList BrowseLines(const QTreeWidgetItem* node, const QString& indent = {}) {
  QStringList lines;
  for (int i = 0; i < node->childCount(); ++i) {
    lines << indent + node->child(i)->text(0);
    lines << BrowseLines(node->child(i), indent + QStringLiteral("  "));
  }
  return lines;
}

inline QStringList BrowseLines(const QTreeWidget& tree) { return BrowseLines(tree.invisibleRootItem()); }

// The node reached by its names from the top level; none when one is missing.
inline QTreeWidgetItem* FindNode(const QTreeWidget& tree, const QStringList& names) {
  QTreeWidgetItem* node = tree.invisibleRootItem();
  for (const QString& name : names) {
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < node->childCount() && !found; ++i)
      if (node->child(i)->text(0) == name) found = node->child(i);
    if (!found) return nullptr;
    node = found;
  }
  return node;
}

// A point on the node's label, where a click toggles the node.
inline QPoint LabelPoint(const nwlib::TNWTreeView& tree, QTreeWidgetItem* node) {
  const QRect row = tree.visualItemRect(node);
  for (int x = row.left(); x < row.right(); ++x)
    if (tree.HitTestAt({x, row.center().y()}).testFlag(ui::Hit::OnLabel)) return {x + 2, row.center().y()};
  ADD_FAILURE() << "no label found for " << node->text(0).toStdString();
  return row.center();
}

}  // namespace testing_support
