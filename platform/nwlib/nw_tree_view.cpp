#include "platform/nwlib/nw_tree_view.h"

#include "platform/nwlib/class_words.h"
#include "platform/nwlib/nw_sort.h"
#include "platform/ui/error_report.h"
#include "text/safe_text.h"

#include <QMouseEvent>

#include <utility>

namespace nwlib {
namespace {

constexpr int kClassRole = Qt::UserRole;
// The name as the network gives it, which addresses the object; the text shows it safely.
constexpr int kNameRole = Qt::UserRole + 2;  // after the tree view's own roles

using network::ObjectClass;

// Classes whose objects hold other objects: they show an expand button before they are listed.
bool IsContainer(ObjectClass c) {
  switch (c) {
    case ObjectClass::Country:
    case ObjectClass::Locality:
    case ObjectClass::Organization:
    case ObjectClass::OrganizationalUnit:
    case ObjectClass::Tree:
    case ObjectClass::Directory: return true;
    default: return false;
  }
}

// A browse node, ordered alphabetically by its text.
class TNWTreeNode : public ui::TTreeNode {
 public:
  explicit TNWTreeNode(const network::DirEntry& entry) {
    setText(0, text::SafeText(entry.name));
    setData(0, kNameRole, entry.name);
    setData(0, kClassRole, static_cast<int>(entry.objectClass));
    SetImageIndex(static_cast<int>(entry.objectClass));
    SetDescription(ClassWords(entry.objectClass));
    setChildIndicatorPolicy(IsContainer(entry.objectClass) ? ShowIndicator : DontShowIndicatorWhenChildless);
  }
  bool operator<(const QTreeWidgetItem& other) const override {
    return AlphabeticalCompare(text(0), other.text(0)) < 0;
  }
};

// The names from the top-level node down to `node`.
QStringList PathOf(const QTreeWidgetItem* node) {
  QStringList parts;
  for (; node; node = node->parent()) parts.prepend(node->data(0, kNameRole).toString());
  return parts;
}

}  // namespace

TNWTreeView::TNWTreeView(QWidget* parent) : ui::TTreeView(parent) {
  // Browsing moves nothing: no dragging, and expansion is the click's business.
  setDragEnabled(false);
  setAcceptDrops(false);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setExpandsOnDoubleClick(false);
  connect(this, &QTreeWidget::itemExpanded, this, ui::Handler_([this](QTreeWidgetItem* item) { NodeExpanded(item); }));
}

void TNWTreeView::SetNWBase(TNWBase* base) {
  nwBase_ = base;
  Refill();
}

void TNWTreeView::SetShowObjFilter(TNWDSObjSet filter) {
  filter_ = filter;
  Refill();
}

void TNWTreeView::Refill() {
  clear();
  ListBelow(nullptr);
}

void TNWTreeView::ListBelow(ui::TTreeNode* node) {
  QTreeWidgetItem* level = node ? static_cast<QTreeWidgetItem*>(node) : invisibleRootItem();
  qDeleteAll(level->takeChildren());
  if (!nwBase_) return;
  QList<QTreeWidgetItem*> listed;
  for (const network::DirEntry& entry : nwBase_->List(PathOf(node)))
    if (filter_.Contains(entry.objectClass)) listed << new TNWTreeNode(entry);
  level->addChildren(listed);
  if (sortByText_) level->sortChildren(0, Qt::AscendingOrder);
}

void TNWTreeView::NodeExpanded(QTreeWidgetItem* item) {
  auto* node = static_cast<ui::TTreeNode*>(item);
  ListBelow(node);
  if (node->childCount() == 0) {
    // Nothing below it after all: no expand button any more, and nothing stays expanded.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    node->setExpanded(false);
    return;
  }
  if (OnExpanded) OnExpanded(node);
}

QString TNWTreeView::FullName(const QTreeWidgetItem* node) {
  QStringList parts;
  for (; node; node = node->parent()) parts << node->data(0, kNameRole).toString();
  return parts.join(QLatin1Char('.'));
}

TNWDSObjType TNWTreeView::NodeClass(const QTreeWidgetItem* node) {
  return static_cast<TNWDSObjType>(node->data(0, kClassRole).toInt());
}

QString TNWTreeView::Text() const {
  const ui::TTreeNode* node = Selected();
  return node ? FullName(node) : QString();
}

void TNWTreeView::AlphaSort() { sortItems(0, Qt::AscendingOrder); }

void TNWTreeView::mousePressEvent(QMouseEvent* event) {
  ui::TTreeView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void TNWTreeView::mouseReleaseEvent(QMouseEvent* event) {
  ui::TTreeView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  // The release that ends a double click is no click of its own.
  if (std::exchange(inDoubleClick_, false)) return;
  const QPoint at = event->position().toPoint();
  if (ui::OnItem(HitTestAt(at))) {
    if (QTreeWidgetItem* node = NodeAt(at)) node->setExpanded(!node->isExpanded());
  }
  if (OnClick) ui::Guarded(OnClick);
}

void TNWTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  ui::TTreeView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  inDoubleClick_ = true;
  if (OnDblClick) ui::Guarded(OnDblClick);
}

}  // namespace nwlib
