// The Add Print Queue dialog's window: its controls as the layout places them, and the wiring of
// their events to the dialog's handlers.

#include "dialogs/add_queue_unit.h"

#include "platform/ui/error_report.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/placement.h"
#include "resources/resources.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>
#include <limits>

using ui::Anchor;

namespace {

constexpr auto kLeftTop = Anchor::Left | Anchor::Top;
constexpr auto kLeftTopRight = Anchor::Left | Anchor::Top | Anchor::Right;
constexpr auto kTopRight = Anchor::Top | Anchor::Right;
// The layout's outer frame is 8 wider and 27 higher than its client area.
constexpr QSize kFrame(8, 27);

QPushButton* NewButton(QWidget* owner, const QString& caption, const char* name) {
  auto* button = new QPushButton(caption, owner);
  button->setObjectName(QLatin1String(name));
  // Enter presses the focused button only; the dialog has no default button.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLabel* NewLabel(QWidget* owner, const QString& caption, const char* name, Qt::Alignment alignment) {
  auto* label = new QLabel(caption, owner);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

// The layout's font height is that of the character cell, leading included: the pixel size of a
// face that stands in for the layout's font is brought down until its lines are that high.
QFont CellHeightFont(const QString& family, int layoutCellHeight) {
  QFont font = ui::LayoutFont(family, layoutCellHeight);
  const int cell = std::max(1, ui::Scaled(layoutCellHeight));
  while (font.pixelSize() > 1 && QFontMetrics(font).height() > cell) font.setPixelSize(font.pixelSize() - 1);
  return font;
}

// The rows of the tree list's drop-down have a fixed height.
class FixedRowHeight : public QStyledItemDelegate {
 public:
  FixedRowHeight(int height, QObject* owner) : QStyledItemDelegate(owner), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

// Hands every character typed in the edit to the dialog's key handler and lets it through.
class KeyPressWatcher : public QObject {
 public:
  KeyPressWatcher(QWidget& edit, std::function<void(QChar)> handler) : QObject(&edit), handler_(std::move(handler)) {
    edit.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const QString typed = static_cast<QKeyEvent*>(event)->text();
      if (!typed.isEmpty()) ui::Guarded([&] { handler_(typed.at(0)); });
    }
    return false;
  }

 private:
  std::function<void(QChar)> handler_;
};

}  // namespace

void TAddQueueForm::CreateComponents() {
  setObjectName(QStringLiteral("AddQueueForm"));
  setWindowTitle(QStringLiteral("Add Print Queue"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setSizeGripEnabled(true);
  setFont(CellHeightFont(QStringLiteral("MS Sans Serif"), 14));

  auto* placement = new ui::TFormPlacement(*this, QSize(472, 424) - kFrame);
  setMinimumSize(ui::Scaled(472 - kFrame.width()), ui::Scaled(300 - kFrame.height()));

  AddQueueButton = NewButton(this, QStringLiteral("&Add Queue"), "AddQueueButton");
  placement->Place(*AddQueueButton, {365, 47, 92, 25}, kTopRight);
  CancelButton = NewButton(this, QStringLiteral("&Cancel"), "CancelButton");
  placement->Place(*CancelButton, {365, 8, 92, 25}, kTopRight);

  QueueEdit = new QLineEdit(this);
  QueueEdit->setObjectName(QStringLiteral("QueueEdit"));
  QueueEdit->setMaxLength(std::numeric_limits<int>::max());
  placement->Place(*QueueEdit, {8, 47, 335, 24}, kLeftTopRight);

  Label1 = NewLabel(this, QStringLiteral("Enter Print Queue to add (full NDS name with leading dot):"), "Label1",
                    Qt::AlignLeft);
  Label1->setBuddy(QueueEdit);
  placement->Place(*Label1, {8, 8, 338, 25}, kLeftTop);

  NWQTreeView = new nwlib::TNWTreeView(this);
  NWQTreeView->setObjectName(QStringLiteral("NWQTreeView"));
  NWQTreeView->setAccessibleName(QStringLiteral("Directory tree"));
  // The header is hidden; its label names the column for screen readers only.
  NWQTreeView->setHeaderLabel(QStringLiteral("Directory object"));
  NWQTreeView->setMouseTracking(true);  // hot tracking
  NWQTreeView->viewport()->setAttribute(Qt::WA_Hover);
  QPalette palette = NWQTreeView->palette();
  // The selection stays visible when the tree loses the focus.
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
  NWQTreeView->setPalette(palette);
  NWQTreeView->setIndentation(ui::Scaled(19));
  NWQTreeView->setIconSize(QSize(16, 16));
  NWQTreeView->SetSortByText(true);
  NWImages = resources::ClassImages();
  NWQTreeView->SetImages(NWImages);
  placement->Place(*NWQTreeView, {8, 112, 447, 277}, ui::kAllSides);

  NW = new nwlib::TNWBase(this);
  NW->SetNDSContextName(QStringLiteral("[Root]"));
  NW->SetNDSContextFlags(nwlib::TNWContextFlag::DereferenceAliases | nwlib::TNWContextFlag::TranslateStrings |
                         nwlib::TNWContextFlag::TypelessNames);
  NWQTreeView->SetShowObjType(nwlib::TNWObjListType::nwlNDSObjList);
  NWQTreeView->SetNWBase(NW);

  NWTreeList = new QComboBox(this);
  NWTreeList->setObjectName(QStringLiteral("NWTreeList"));
  NWTreeList->setEditable(false);
  NWTreeList->setItemDelegate(new FixedRowHeight(ui::Scaled(16), NWTreeList));
  placement->Place(*NWTreeList, {96, 80, 249, 24}, kLeftTopRight);

  TreeLabel = NewLabel(this, QStringLiteral("Current &Tree:"), "TreeLabel", Qt::AlignRight);
  TreeLabel->setBuddy(NWTreeList);
  placement->Place(*TreeLabel, {8, 80, 77, 25}, kLeftTop);

  setTabOrder(AddQueueButton, CancelButton);
  setTabOrder(CancelButton, QueueEdit);
  setTabOrder(QueueEdit, NWQTreeView);
  setTabOrder(NWQTreeView, NWTreeList);
  QueueEdit->setFocus();
}

void TAddQueueForm::ConnectHandlers() {
  using ui::Handler_;
  connect(AddQueueButton, &QPushButton::clicked, this, Handler_([this] { AddQueueButtonClick(); }));
  connect(CancelButton, &QPushButton::clicked, this, Handler_([this] { CancelButtonClick(); }));
  ui::SetDefaultAndCancel(*this, nullptr, CancelButton);
  new KeyPressWatcher(*QueueEdit, [this](QChar key) { QueueEditKeyPress(key); });
  NWQTreeView->OnClick = [this] { NWQTreeViewClick(); };
  NWQTreeView->OnDblClick = [this] { NWQTreeViewDblClick(); };
  NWQTreeView->OnExpanded = [this](ui::TTreeNode*) { NWQTreeViewExpanded(); };
  connect(NWTreeList, &QComboBox::currentIndexChanged, this, Handler_([this] { NWTreeListChange(); }));
}
