#pragma once

#include "platform/nwlib/nw_base.h"
#include "platform/nwlib/nw_obj_set.h"
#include "platform/ui/tree_view.h"

#include <QPointer>

#include <functional>

namespace nwlib {

// What the browse tree lists: the directory objects below its component's context.
enum class TNWObjListType { nwlNDSObjList };

// The directory browse tree. Each node is one directory object: its text is the object's own name,
// its data and its picture index are the ordinal of the object's class. A container lists its
// subordinates anew each time it expands; a click on a node's picture or label expands or
// collapses it. The pictures come from the tree's image list, by class ordinal.
class TNWTreeView : public ui::TTreeView {
  Q_OBJECT
 public:
  explicit TNWTreeView(QWidget* parent = nullptr);

  // Setting the component or the filter clears the tree and lists the objects directly below the
  // component's context whose class passes the filter. The tree drops a component that is
  // destroyed, and then lists nothing.
  TNWBase* NWBase() const { return nwBase_; }
  void SetNWBase(TNWBase* base);
  TNWDSObjSet ShowObjFilter() const { return filter_; }
  void SetShowObjFilter(TNWDSObjSet filter);
  TNWObjListType ShowObjType() const { return listType_; }
  void SetShowObjType(TNWObjListType type) { listType_ = type; }
  // Whether every listing keeps its nodes in alphabetical order.
  bool SortByText() const { return sortByText_; }
  void SetSortByText(bool sorted) { sortByText_ = sorted; }

  // The full name of the selected node (its dotted name, without a leading dot); empty when no
  // node is selected.
  QString Text() const;
  static QString FullName(const QTreeWidgetItem* node);
  static TNWDSObjType NodeClass(const QTreeWidgetItem* node);

  // Sorts the whole tree alphabetically: the top level, then the children of every node.
  void AlphaSort();

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(ui::TTreeNode*)> OnExpanded;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Refill();
  // Lists the subordinates of `node` anew below it; none lists the top level.
  void ListBelow(ui::TTreeNode* node);
  void NodeExpanded(QTreeWidgetItem* item);

  QPointer<TNWBase> nwBase_;  // reads none once the component is destroyed
  TNWDSObjSet filter_;
  TNWObjListType listType_ = TNWObjListType::nwlNDSObjList;
  bool sortByText_ = false;
  bool pressed_ = false;  // a left press in the tree that has not been released yet
  bool inDoubleClick_ = false;
};

}  // namespace nwlib
