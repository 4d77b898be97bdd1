#pragma once

#include <QColor>
#include <QFlags>
#include <QPalette>
#include <QTreeWidget>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// How a node's text stands out: plain, or in the colour of a warning or of an error while what
// the node stands for needs attention of that weight.
enum class Tone { Plain, Warning, Error };

// The colour of a warning's or an error's text on the palette's base. Qt's palette has no role
// for either: a red and an amber, dark on a light base and light on a dark one.
QColor ToneColour(Tone tone, const QPalette& palette);

// What the children of a node show, row by row: asked when the tree asks for a row (to paint it,
// to tell a screen reader), so that a child stores none of it and a new source changes every
// child's row at once. Rows outside the source show nothing.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual QString Text(int row) const = 0;
  virtual int Image(int row) const = 0;
  virtual QString Description(int row) const = 0;
  // Empty leaves the tree's tooltip.
  virtual QString ToolTip(int row) const = 0;
};

// A node of a TTreeView. It carries one record, like the nodes the windows were designed around;
// the node never owns or frees the record: the code that deletes a node frees its record.
class TTreeNode : public QTreeWidgetItem {
 public:
  TTreeNode();
  ~TTreeNode() override;
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  // The record attached to the node, as the type it was attached as; none for any other type.
  template <typename Record>
  Record* Data() const {
    Record* const* held = std::any_cast<Record*>(&data_);
    return held ? *held : nullptr;
  }
  template <typename Record>
  void SetData(Record* record) {
    data_ = record;
  }

  TTreeNode* Parent() const { return static_cast<TTreeNode*>(parent()); }
  TTreeNode* Child(int index) const { return static_cast<TTreeNode*>(child(index)); }
  int Level() const { return parent() ? Parent()->Level() + 1 : 0; }
  // The node after this one among its siblings (the top-level nodes for a top-level node). Found
  // from the place the node had when last looked at, so a walk over the siblings is linear.
  TTreeNode* NextSibling() const;
  // Tells a node made to be appended the place it will have, so that its first look finds it
  // there at once instead of searching a long list of siblings.
  void ExpectAt(int row) { row_ = row; }
  // Marks a node that never has children of its own, as a queue's job node: the view then lays
  // its row out without asking whether it is expanded, a look-up among every expanded node.
  void MarkLeaf() { setFlags(flags() | Qt::ItemNeverHasChildren); }

  // Whether the node shows its children, also while its tree has set its expansion aside for a
  // batch of removals (see TTreeView::Batch); setting it raises the events it always does.
  bool IsExpanded() const;
  void SetExpanded(bool expanded);

  // The picture index, normal and selected alike; setting the index it has changes nothing.
  int ImageIndex() const;
  void SetImageIndex(int index);
  // Sets the text only when it differs, so that an unchanged pass does no layout work.
  void SetText(const QString& text);
  // What assistive technology says of the node besides its text; shown nowhere. Set only when
  // it differs, like the text.
  void SetDescription(const QString& description);
  // The text's tone; set only when it differs, like the text.
  Tone TextTone() const { return own_ ? own_->tone : Tone::Plain; }
  void SetTone(Tone tone);
  // The node's own tooltip, shown instead of the tree's; empty leaves the tree's. Set only when it
  // differs, like the text.
  void SetToolTip(const QString& tip);

  // What the node's children show from now on, each the row of its place: their text, picture,
  // description and tooltip, which then are no longer their own. The tree hears of the change of
  // all of them at once.
  void ShowRows(std::shared_ptr<const RowSource> rows);
  const RowSource* Rows() const { return own_ ? own_->rows.get() : nullptr; }

  QVariant data(int column, int role) const override;

  // How many nodes have been created in this process; for measuring the update pass.
  static std::uint64_t CreatedCount();

 private:
  friend class NodeRef;
  // What references know of a node: the node while it lives; once it is deleted, the life of the
  // sibling that followed it then. Made when the first reference is, so that a node no code
  // refers to costs none.
  struct Life {
    TTreeNode* node;
    std::shared_ptr<Life> successor;
  };
  // What only some nodes have: references to them, rows for their children, a picture and a tone
  // of their own. Made when first needed, so that a node that shows a row of its parent's, as
  // each of a big queue's jobs does, costs none of it.
  struct Own {
    std::shared_ptr<Life> life;
    std::shared_ptr<const RowSource> rows;
    int imageIndex = -1;
    Tone tone = Tone::Plain;
    bool parked = false;  // expanded, its expansion set aside by its tree's batch
  };
  Own& Owned();
  const std::shared_ptr<Life>& LifeOf();
  // The node's place among its siblings, or -1 when it stands in no tree.
  int Row() const;
  // The source of the node's row: its parent's, when the parent has one.
  const RowSource* RowsShown() const { return parent() ? Parent()->Rows() : nullptr; }

  friend class TTreeView;
  bool Parked() const { return own_ && own_->parked; }

  std::unique_ptr<Own> own_;
  std::any data_;
  mutable int row_ = -1;  // the place where the node was last found; -1 before the first look
};

// A reference to a node that reads as none once the node has been deleted, so that code which
// waits in a nested loop never touches a node deleted meanwhile.
class NodeRef {
 public:
  NodeRef() = default;
  explicit NodeRef(TTreeNode* node) : life_(node ? node->LifeOf() : nullptr) {}
  TTreeNode* get() const { return life_ ? life_->node : nullptr; }
  // The node while it stands; once deleted, the first node still standing of those that followed
  // it among its siblings, each taken as it was when the one before it was deleted; none when
  // none of them stands.
  TTreeNode* Standing() const;

 private:
  std::shared_ptr<TTreeNode::Life> life_;
};

enum class Hit { Nowhere = 0, OnButton = 1, OnIndent = 2, OnIcon = 4, OnLabel = 8, OnRight = 16 };
Q_DECLARE_FLAGS(HitTests, Hit)
Q_DECLARE_OPERATORS_FOR_FLAGS(HitTests)
inline bool OnItem(HitTests hits) { return hits & (Hit::OnIcon | Hit::OnLabel); }

// The tree view of the windows: nodes with records, hit testing on icon and label, the mouse-down
// event raised as the windows expect it, drag and drop decided by handlers, and a drop target.
class TTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TTreeView(QWidget* parent = nullptr);

  TTreeNode* TopNode(int index) const { return static_cast<TTreeNode*>(topLevelItem(index)); }
  // The pictures that nodes show by their image index.
  void SetImages(QList<QIcon> images);
  const QList<QIcon>& Images() const { return images_; }
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  TTreeNode* NodeAt(QPoint pos) const;
  HitTests HitTestAt(QPoint pos) const;

  // Tells the view that every child of the node shows another row.
  void RowsChanged(TTreeNode* parent);
  // Appends children to a node. Rows appended under an expanded node have the view lay out every
  // row of the tree again, about 0.1 microseconds a row; with the node collapsed meanwhile, the
  // view only moves the rows below it, twice, a few nanoseconds a row. Once a batch has changed
  // the tree, a layout of every row is due anyway and the children are appended as they are.
  void AppendChildren(TTreeNode* parent, const QList<QTreeWidgetItem*>& children);

  // Many removals in a row, as a pass over all queues makes, while one lives. Each removal of rows
  // has the model look at every node the view keeps expanded, thousands at a big site; from the
  // batch's fourth removal on, the expanded top-level nodes are collapsed quietly meanwhile and
  // expanded again at its end, or at the first layout of the tree before then (and set aside
  // again at the next removal), so that neither the user nor a nested event loop ever meets them
  // collapsed. A removal makes the view lay out
  // every row again anyway, so the batch costs no layout of its own.
  class Batch {
   public:
    explicit Batch(TTreeView& tree);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    TTreeView& tree_;
  };
  void doItemsLayout() override;

  // The node that shows the drop highlight; at most one does.
  TTreeNode* DropTarget() const { return dropTarget_.get(); }
  void SetDropTarget(TTreeNode* node);

  // Mouse-down: a left or middle press is raised when it happens; the right button is raised on
  // its release, after the tree has handled the press itself.
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
  // Whether the dragged node may be dropped at a point; unset accepts everything.
  std::function<bool(QPoint)> OnDragOver;
  std::function<void(QPoint)> OnDragDrop;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

 private:
  friend class TTreeNode;
  void Park();
  void Unpark();
  // Expands or collapses a node, raising no event.
  void SetExpandedQuietly(TTreeNode* node, bool expanded);
  // Whether the removal of these children of an expanded node can spare the view a layout of
  // every row: leaves only, as the first change of a batch.
  bool SparesLayout(TTreeNode& parent, int start, int end) const;
  void RowsTakenOut(const QModelIndex& parent, int start, int end);

  int batches_ = 0;              // batches alive
  int batchRemovals_ = 0;        // removals since the outermost batch began
  int batchAppends_ = 0;         // appends likewise
  TTreeNode* spared_ = nullptr;  // collapsed while leaves are taken from it
  bool takesRemovals_ = false;   // the end of a removal comes here instead of to the view's own slot
  bool parking_ = false;         // the expanded nodes are set aside until the next layout or the batch's end
  std::vector<NodeRef> parked_;
  QRect LabelRect(const QModelIndex& index, QRect* icon) const;
  NodeRef dropTarget_;
  QList<QIcon> images_;
};

}  // namespace ui
