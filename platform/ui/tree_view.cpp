#include "platform/ui/tree_view.h"

#include "platform/ui/error_report.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

#include <QAccessible>
#include <QDragMoveEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace ui {
namespace {

std::uint64_t created_nodes = 0;

constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kToneRole = Qt::UserRole + 2;

// Paints each node's picture from the tree's image list by its index, and gives the hit test the
// same item layout it paints with.
class TTreeDelegate : public QStyledItemDelegate {
 public:
  explicit TTreeDelegate(TTreeView& tree) : QStyledItemDelegate(&tree), tree_(tree) {}
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The colour is the palette's of the moment, so that it follows a change of theme.
    if (const auto tone = static_cast<Tone>(index.data(kToneRole).toInt()); tone != Tone::Plain)
      option->palette.setColor(QPalette::Text, ToneColour(tone, option->palette));
    const QVariant image = index.data(kImageRole);
    if (!image.isValid()) return;
    const int at = image.toInt();
    if (at < 0 || at >= tree_.Images().size()) return;
    option->icon = tree_.Images().at(at);
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = QSize(16, 16);
  }
  // A node's tooltip is plain text: Qt takes a tip that looks like markup for rich text, so it is
  // shown as rich text that says the tip as written, on one line as a plain tip is.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (event->type() != QEvent::ToolTip || tip.isEmpty())
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped()),
                       view->viewport(), option.rect);
    return true;
  }

 private:
  TTreeView& tree_;
};

}  // namespace

QColor ToneColour(Tone tone, const QPalette& palette) {
  const bool darkBase = palette.color(QPalette::Base).lightness() < 128;
  switch (tone) {
    case Tone::Error: return darkBase ? QColor(255, 110, 110) : QColor(192, 0, 0);
    case Tone::Warning: return darkBase ? QColor(240, 180, 60) : QColor(150, 90, 0);
    case Tone::Plain: break;
  }
  return palette.color(QPalette::Text);
}

TTreeNode::TTreeNode() : QTreeWidgetItem(QTreeWidgetItem::UserType) {
  ++created_nodes;
  setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

TTreeNode::~TTreeNode() {
  // A node deleted with its parent or its tree stands in none any more and has no successor.
  TTreeNode* next = own_ && own_->life ? NextSibling() : nullptr;
  // Taken out of its tree here, while it is still a node of this kind: the view's handlers of the
  // removal look at the tree's nodes as such, this one among them.
  if (QTreeWidgetItem* up = parent()) {
    up->removeChild(this);
  } else if (QTreeWidget* tree = treeWidget()) {
    tree->takeTopLevelItem(Row());
  }
  if (!own_ || !own_->life) return;
  if (next) own_->life->successor = next->LifeOf();
  own_->life->node = nullptr;
}

TTreeNode::Own& TTreeNode::Owned() {
  if (!own_) own_ = std::make_unique<Own>();
  return *own_;
}

const std::shared_ptr<TTreeNode::Life>& TTreeNode::LifeOf() {
  std::shared_ptr<Life>& life = Owned().life;
  if (!life) life = std::make_shared<Life>(Life{this, nullptr});
  return life;
}

std::uint64_t TTreeNode::CreatedCount() { return created_nodes; }

int TTreeNode::Row() const {
  const QTreeWidgetItem* up = parent();
  const QTreeWidget* tree = up ? nullptr : treeWidget();
  if (!up && !tree) return -1;
  const int count = up ? up->childCount() : tree->topLevelItemCount();
  const auto isAt = [&](int row) { return (up ? up->child(row) : tree->topLevelItem(row)) == this; };
  // A node moves by as many places as nodes were inserted or deleted before it, mostly few; a
  // node not looked at before mostly stands at the end, where it was appended.
  const int guess = row_ >= 0 && row_ < count ? row_ : count - 1;
  for (int distance = 0; guess - distance >= 0 || guess + distance < count; ++distance) {
    if (guess + distance < count && isAt(guess + distance)) return row_ = guess + distance;
    if (distance > 0 && guess - distance >= 0 && isAt(guess - distance)) return row_ = guess - distance;
  }
  return -1;
}

TTreeNode* TTreeNode::NextSibling() const {
  const int row = Row();
  if (row < 0) return nullptr;
  QTreeWidgetItem* next = parent() ? parent()->child(row + 1) : treeWidget()->topLevelItem(row + 1);
  if (!next) return nullptr;
  auto* node = static_cast<TTreeNode*>(next);
  node->row_ = row + 1;
  return node;
}

TTreeNode* NodeRef::Standing() const {
  for (const TTreeNode::Life* life = life_.get(); life; life = life->successor.get())
    if (life->node) return life->node;
  return nullptr;
}

bool TTreeNode::IsExpanded() const { return Parked() || isExpanded(); }

void TTreeNode::SetExpanded(bool expanded) {
  if (Parked()) {
    if (expanded) return;
    // Given back first, so that it collapses as any expanded node does, raising its event.
    own_->parked = false;
    static_cast<TTreeView*>(treeWidget())->SetExpandedQuietly(this, true);
  }
  setExpanded(expanded);
}

int TTreeNode::ImageIndex() const {
  const RowSource* rows = RowsShown();
  if (rows) return rows->Image(Row());
  return own_ ? own_->imageIndex : -1;
}

void TTreeNode::ShowRows(std::shared_ptr<const RowSource> rows) {
  Owned().rows = std::move(rows);
  if (auto* tree = qobject_cast<TTreeView*>(treeWidget())) tree->RowsChanged(this);
}

QVariant TTreeNode::data(int column, int role) const {
  const RowSource* rows = column == 0 ? RowsShown() : nullptr;
  if (!rows) return QTreeWidgetItem::data(column, role);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return text::ShownLine(text::SafeText(rows->Text(Row())));
    case kImageRole: return rows->Image(Row());
    case Qt::AccessibleDescriptionRole: return rows->Description(Row());
    case Qt::ToolTipRole: {
      const QString tip = rows->ToolTip(Row());
      return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default: break;
  }
  return QTreeWidgetItem::data(column, role);
}

void TTreeNode::SetImageIndex(int index) {
  if (index == (own_ ? own_->imageIndex : -1)) return;
  Owned().imageIndex = index;
  setData(0, kImageRole, index);
}

void TTreeNode::SetText(const QString& value) {
  // Every text of the tree names a queue or job; what a server sent in them is shown safely.
  const QString shown = text::ShownLine(text::SafeText(value));
  if (text(0) != shown) setText(0, shown);
}

void TTreeNode::SetDescription(const QString& description) {
  if (description == data(0, Qt::AccessibleDescriptionRole).toString()) return;
  setData(0, Qt::AccessibleDescriptionRole, description);
}

void TTreeNode::SetTone(Tone tone) {
  if (tone == TextTone()) return;
  Owned().tone = tone;
  setData(0, kToneRole, static_cast<int>(tone));
}

void TTreeNode::SetToolTip(const QString& tip) {
  if (tip == data(0, Qt::ToolTipRole).toString()) return;
  setData(0, Qt::ToolTipRole, tip.isEmpty() ? QVariant() : QVariant(tip));
}

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) {
  setItemDelegate(new TTreeDelegate(*this));
  setHeaderHidden(true);
  setColumnCount(1);
  setUniformRowHeights(true);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setDropIndicatorShown(false);
  // The view's own handling of removed rows lays out every row again; see rowsAboutToBeRemoved.
  takesRemovals_ = disconnect(model(), SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
                              SLOT(rowsRemoved(QModelIndex, int, int)));
  if (takesRemovals_) connect(model(), &QAbstractItemModel::rowsRemoved, this, &TTreeView::RowsTakenOut);
}

void TTreeView::SetImages(QList<QIcon> images) {
  images_ = std::move(images);
  viewport()->update();
}

TTreeNode* TTreeView::Selected() const { return static_cast<TTreeNode*>(currentItem()); }

void TTreeView::SetSelected(TTreeNode* node) {
  if (node) {
    setCurrentItem(node);
  } else {
    setCurrentItem(nullptr);
    clearSelection();
  }
}

TTreeNode* TTreeView::NodeAt(QPoint pos) const { return static_cast<TTreeNode*>(itemAt(pos)); }

void TTreeView::RowsChanged(TTreeNode* parent) {
  const int count = parent->childCount();
  if (count == 0) return;
  // One change over all the children: one signal each would cost the view a look at each row.
  emit model()->dataChanged(indexFromItem(parent->child(0)), indexFromItem(parent->child(count - 1)));
}

void TTreeView::AppendChildren(TTreeNode* parent, const QList<QTreeWidgetItem*>& children) {
  const bool treeChanged = batches_ > 0 && (batchRemovals_ > 0 || batchAppends_++ > 0);
  if (treeChanged || !parent->isExpanded()) return parent->addChildren(children);
  SetExpandedQuietly(parent, false);
  parent->addChildren(children);
  SetExpandedQuietly(parent, true);
}

TTreeView::Batch::Batch(TTreeView& tree) : tree_(tree) {
  if (tree_.batches_++ == 0) tree_.batchRemovals_ = tree_.batchAppends_ = 0;
}

TTreeView::Batch::~Batch() {
  if (--tree_.batches_ == 0) tree_.Unpark();
}

void TTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  // The model looks at every persistent index after this: the expanded nodes are set aside first.
  constexpr int kRemovalsBeforeParking = 4;
  if (batches_ > 0 && ++batchRemovals_ >= kRemovalsBeforeParking && !parking_) Park();
  auto* node = static_cast<TTreeNode*>(itemFromIndex(parent));
  if (!node || !SparesLayout(*node, start, end)) return QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
  // The view forgets every row's place at any removal and lays them all out again, about 0.1
  // microseconds a row. Leaves taken from an expanded node leave it collapsed meanwhile instead,
  // as appended ones do; what is due is laid out first, so that no row the view keeps is taken.
  executeDelayedItemsLayout();
  SetExpandedQuietly(node, false);
  spared_ = node;
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

bool TTreeView::SparesLayout(TTreeNode& parent, int start, int end) const {
  const bool firstChange = batches_ == 0 || (batchRemovals_ == 1 && batchAppends_ == 0);
  if (!takesRemovals_ || parking_ || !firstChange || !parent.isExpanded()) return false;
  for (int row = start; row <= end; ++row)
    if (!(parent.child(row)->flags() & Qt::ItemNeverHasChildren)) return false;
  return true;
}

void TTreeView::RowsTakenOut(const QModelIndex& parent, int start, int end) {
  TTreeNode* node = spared_;
  if (!node) return rowsRemoved(parent, start, end);
  spared_ = nullptr;
  SetExpandedQuietly(node, true);
  // What the view does after any removal besides its layout.
  if (isVisible()) updateEditorGeometries();
  setState(NoState);
  if (QAccessible::isActive()) {
    QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::RowsRemoved);
    event.setFirstRow(start);
    event.setLastRow(end);
    QAccessible::updateAccessibility(&event);
  }
}

void TTreeView::Park() {
  // With a layout pending, the view only forgets a collapsed node's expansion and remembers an
  // expanded one's: no rows are laid out for either.
  parking_ = true;
  scheduleDelayedItemsLayout();
  for (int at = 0; at < topLevelItemCount(); ++at) {
    TTreeNode* node = TopNode(at);
    if (!node->isExpanded()) continue;
    SetExpandedQuietly(node, false);
    node->Owned().parked = true;
    parked_.emplace_back(node);
  }
}

void TTreeView::Unpark() {
  parking_ = false;
  if (parked_.empty()) return;
  scheduleDelayedItemsLayout();
  for (const NodeRef& ref : parked_) {
    TTreeNode* node = ref.get();
    if (!node || !node->Parked()) continue;
    node->own_->parked = false;
    SetExpandedQuietly(node, true);
  }
  parked_.clear();
}

void TTreeView::SetExpandedQuietly(TTreeNode* node, bool expanded) {
  const QSignalBlocker quiet(this);
  node->setExpanded(expanded);
}

void TTreeView::doItemsLayout() {
  if (parking_) {
    // Whatever lays the tree out (a paint, a click, a nested loop's timer) sees it whole.
    Unpark();
    // A view in the midst of a removal lays out at once, and again when the removal is done.
    if (state() == CollapsingState) QTreeWidget::doItemsLayout();
    else executeDelayedItemsLayout();
    return;
  }
  QTreeWidget::doItemsLayout();
}

void TTreeView::SetDropTarget(TTreeNode* node) {
  if (dropTarget_.get() == node) return;
  dropTarget_ = NodeRef(node);
  // The whole view waits for the next paint: the rows of the old and the new target would each
  // cost a layout of every row, once for each job node a read adds.
  if (updatesEnabled()) viewport()->update();
}

QRect TTreeView::LabelRect(const QModelIndex& index, QRect* icon) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  static_cast<TTreeDelegate*>(itemDelegate())->initStyleOption(&option, index);
  *icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
  QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  // The style gives the text the whole rest of the row; the label is only as wide as its text.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  text.setWidth(std::min(text.width(), option.fontMetrics.horizontalAdvance(option.text) + 2 * margin));
  return text;
}

HitTests TTreeView::HitTestAt(QPoint pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) {
    // indexAt ignores the indentation on the left of a row; look along the row.
    const QModelIndex row = indexAt(QPoint(viewport()->width() - 1, pos.y()));
    if (!row.isValid()) return Hit::Nowhere;
    const QRect cell = visualRect(row);
    if (pos.x() < cell.left() && pos.x() >= cell.left() - indentation() && model()->hasChildren(row))
      return Hit::OnButton;
    return Hit::OnIndent;
  }
  const QRect cell = visualRect(index);
  if (pos.x() < cell.left()) {
    return pos.x() >= cell.left() - indentation() && model()->hasChildren(index) ? Hit::OnButton : Hit::OnIndent;
  }
  QRect icon;
  const QRect label = LabelRect(index, &icon);
  if (icon.isValid() && icon.contains(pos)) return Hit::OnIcon;
  if (label.contains(pos)) return Hit::OnLabel;
  return Hit::OnRight;
}

void TTreeView::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  if (event->button() != Qt::RightButton && OnMouseDown) {
    Guarded([&] { OnMouseDown(event->button(), event->modifiers(), event->position().toPoint()); });
  }
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton && OnMouseDown) {
    Guarded([&] { OnMouseDown(event->button(), event->modifiers(), event->position().toPoint()); });
  }
}

void TTreeView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->source() != this) return event->ignore();
  event->acceptProposedAction();
}

void TTreeView::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint pos = event->position().toPoint();
  SetDropTarget(NodeAt(pos));
  bool accept = true;
  if (OnDragOver) Guarded([&] { accept = OnDragOver(pos); });
  if (accept) event->acceptProposedAction();
  else event->ignore();
}

void TTreeView::dropEvent(QDropEvent* event) {
  // The drop is the handler's to carry out: the tree itself moves nothing.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  const QPoint pos = event->position().toPoint();
  if (OnDragDrop) Guarded([&] { OnDragDrop(pos); });
}

void TTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QTreeWidget::drawRow(painter, option, index);
  TTreeNode* target = dropTarget_.get();
  if (target && itemFromIndex(index) == target) {
    QColor mark = palette().highlight().color();
    mark.setAlpha(60);
    painter->fillRect(visualRect(index), mark);
  }
}

}  // namespace ui
