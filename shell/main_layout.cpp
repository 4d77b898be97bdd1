// The main window's frame: its controls as the layout places them, and the wiring of their events
// to the window's handlers.

#include "monitor/main_unit.h"

#include "platform/ui/accessible_window.h"
#include "platform/ui/error_report.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/placement.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

using ui::Anchor;

namespace {

// Anchors for the controls below the tree: they belong to the bottom edge and to one side, while
// the tree is anchored on all sides.
constexpr auto kLeftBottom = Anchor::Left | Anchor::Bottom;
constexpr auto kRightBottom = Anchor::Right | Anchor::Bottom;

QLabel* NewLabel(QWidget* owner, const QString& caption, const char* name) {
  auto* label = new QLabel(caption, owner);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QPushButton* NewButton(QWidget* owner, const QString& caption, const char* name) {
  auto* button = new QPushButton(caption, owner);
  button->setObjectName(QLatin1String(name));
  // An auto-default button can become a dialog's default button by having the focus; with this
  // off, the choice stays with SetDefaultAndCancel.
  button->setAutoDefault(false);
  return button;
}

// The window itself: its names, icon, frame buttons and font.
void FrameWindow(QWidget& window) {
  window.setObjectName(QStringLiteral("Main"));
  window.setWindowTitle(QStringLiteral("Spoolwarden"));
  window.setWindowIcon(resources::ProgramIcon());
  // CustomizeWindowHint drops the default frame hints, so the window gets just the ones listed
  // here, and no maximize button is among them.
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  window.setFont(ui::LayoutFont(QStringLiteral("MS Sans Serif"), 13));
}

QFileDialog* NewSettingsDialog(QWidget* owner, const QString& title, QFileDialog::AcceptMode accept,
                               QFileDialog::FileMode files) {
  auto* dialog = new QFileDialog(owner, title, {}, QStringLiteral("Spoolwarden Files (*.swd);;All Files (*)"));
  dialog->setAcceptMode(accept);
  dialog->setFileMode(files);
  // A name typed without a suffix gets this one: "floor2" becomes "floor2.swd".
  dialog->setDefaultSuffix(QStringLiteral("swd"));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  return dialog;
}

}  // namespace

// The constructor runs this first, then ConnectHandlers, then FormCreate. The later two use the
// controls, timer and schedule made here without checking them, so everything they touch must
// exist when this returns.
void TMain::CreateComponents() {
  ui::ReadAsWindow(staticMetaObject);
  FrameWindow(*this);
  auto* placement = new ui::TFormPlacement(*this, QSize(420, 327));
  // The outer frame of the layout is 8 wider and 27 higher than its client area.
  setMinimumSize(ui::Scaled(428 - 8), ui::Scaled(191 - 27));
  CreateTree(*placement);
  CreateFrameControls(*placement);
  SetTabOrder();

  Timer1 = new ui::TTimer(this);
  // Milliseconds. This value holds only until FormCreate sets 2000, and the timer has no handler
  // from here: FormCreate attaches it as its last step.
  Timer1->SetInterval(60000);
  // The schedule is built on the timer, so the timer must be made first.
  Schedule = std::make_unique<TUpdateSchedule>(*Timer1);
  NWBase_Main = new nwlib::TNWBase(this);
  NWBase_Main->SetNDSContextName(QStringLiteral("[Root]"));
  // AnyFile lets the user name a file that does not exist yet; the open dialog below accepts
  // existing files only.
  SaveDialog = NewSettingsDialog(this, QStringLiteral("Save Spoolwarden Settings to File"), QFileDialog::AcceptSave,
                                 QFileDialog::AnyFile);
  OpenDialog = NewSettingsDialog(this, QStringLiteral("Open Spoolwarden Settings File"), QFileDialog::AcceptOpen,
                                 QFileDialog::ExistingFile);
  CreateMenus();
  // The tree has the keyboard focus when the window opens, although it is no tab stop.
  TreeView1->setFocus();

  // The control last: when it cannot be created the window is not made.
  NWQ = std::make_unique<NWPrtQAdmLib_TLB::TNWPrtQAdm>();
}

void TMain::CreateTree(ui::TFormPlacement& placement) {
  TreeView1 = new ui::TTreeView(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setAccessibleName(QStringLiteral("Print queues"));
  // The header is hidden; its label names the column for screen readers only.
  TreeView1->setHeaderLabel(QStringLiteral("Queue or job"));
  TreeView1->setCursor(Qt::PointingHandCursor);
  TreeView1->setToolTip(QStringLiteral("Point & Right-Click for available options"));
  TreeView1->setIndentation(ui::Scaled(19));
  TreeView1->setIconSize(QSize(16, 16));
  // A mouse click gives the tree the focus but the Tab key passes it by, which is why SetTabOrder
  // leaves it out.
  TreeView1->setFocusPolicy(Qt::ClickFocus);
  // The list is in NodeImage order, so a node's image index is a NodeImage value.
  TreeView1->SetImages(resources::NodeImages());
  // Left, top, width and height in the 420 by 327 layout: the tree takes the full width and leaves
  // 114 below it for the controls.
  placement.Place(*TreeView1, {0, 0, 420, 213}, ui::kAllSides);
}

void TMain::CreateFrameControls(ui::TFormPlacement& placement) {
  // The caption ends in a space because FormCreate appends the version to it.
  InfoLabel = NewLabel(this, QStringLiteral("Spoolwarden version "), "InfoLabel");
  placement.Place(*InfoLabel, {10, 219, 399, 16}, Anchor::Left | Anchor::Right | Anchor::Bottom);

  AutoUpdate = new QCheckBox(QStringLiteral("U&pdate automatically"), this);
  AutoUpdate->setObjectName(QStringLiteral("AutoUpdate"));
  AutoUpdate->setChecked(true);
  placement.Place(*AutoUpdate, {9, 241, 150, 24}, kLeftBottom);

  UpdateButton = NewButton(this, QStringLiteral("&Update"), "UpdateButton");
  placement.Place(*UpdateButton, {164, 241, 73, 25}, kLeftBottom);
  AddQueueButton = NewButton(this, QStringLiteral("Add &Queue"), "AddQueueButton");
  placement.Place(*AddQueueButton, {248, 241, 75, 25}, kLeftBottom);
  AboutButton = NewButton(this, QStringLiteral("&About"), "AboutButton");
  placement.Place(*AboutButton, {337, 241, 73, 25}, kRightBottom);

  Label2 = NewLabel(this, QStringLiteral("each"), "Label2");
  placement.Place(*Label2, {8, 275, 30, 25}, kLeftBottom);
  // A starting text only. FormCreate replaces it with "2" once the handlers are connected, so that
  // change already reaches AutoUpdateTimeEditChange.
  AutoUpdateTimeEdit = new QLineEdit(QStringLiteral("0"), this);
  AutoUpdateTimeEdit->setObjectName(QStringLiteral("AutoUpdateTimeEdit"));
  AutoUpdateTimeEdit->setAccessibleName(QStringLiteral("Update period in seconds"));
  placement.Place(*AutoUpdateTimeEdit, {41, 275, 41, 25}, kLeftBottom);
  UpdateTimeUpDown = new ui::TUpDown(this);
  UpdateTimeUpDown->setObjectName(QStringLiteral("UpdateTimeUpDown"));
  UpdateTimeUpDown->setAccessibleName(QStringLiteral("Update period"));
  // With wrapping on, a step up from 9999 gives 0 and a step down from 0 gives 9999.
  UpdateTimeUpDown->SetRange(0, 9999);
  UpdateTimeUpDown->SetWrap(true);
  UpdateTimeUpDown->SetAssociate(AutoUpdateTimeEdit);
  // The edit box starts at 41 and is 41 wide, so the arrows at 82 touch its right edge.
  placement.Place(*UpdateTimeUpDown, {82, 275, 15, 25}, kLeftBottom);
  Label1 = NewLabel(this, QStringLiteral("Seconds."), "Label1");
  placement.Place(*Label1, {101, 275, 57, 25}, kLeftBottom);

  LoadButton = NewButton(this, QStringLiteral("&Load"), "LoadButton");
  placement.Place(*LoadButton, {164, 275, 75, 25}, kLeftBottom);
  SaveButton = NewButton(this, QStringLiteral("&Save"), "SaveButton");
  placement.Place(*SaveButton, {248, 275, 75, 25}, kLeftBottom);
  CloseButton = NewButton(this, QStringLiteral("&Close"), "CloseButton");
  placement.Place(*CloseButton, {337, 275, 73, 25}, kRightBottom);
  // Close is both the default and the cancel button of the window.
  ui::SetDefaultAndCancel(*this, CloseButton, CloseButton);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  // The bar fills the bottom 17 of the layout: its top is 310, 10 below the lower row of buttons,
  // which ends at 275 + 25 = 300.
  placement.Place(*StatusBar, {0, 327 - 17, 420, 17}, Anchor::Left | Anchor::Right | Anchor::Bottom);
}

// The order of the tab stops; the tree is none.
void TMain::SetTabOrder() {
  // Each call puts its second control right after its first. The pairs therefore form one chain
  // and must stay in this sequence; a control added in the middle needs both neighbouring pairs
  // changed.
  setTabOrder(UpdateButton, AutoUpdate);
  setTabOrder(AutoUpdate, CloseButton);
  setTabOrder(CloseButton, AboutButton);
  setTabOrder(AboutButton, AddQueueButton);
  setTabOrder(AddQueueButton, UpdateTimeUpDown);
  setTabOrder(UpdateTimeUpDown, AutoUpdateTimeEdit);
  setTabOrder(AutoUpdateTimeEdit, LoadButton);
  setTabOrder(LoadButton, SaveButton);
}

void TMain::ConnectHandlers() {
  using ui::Handler_;
  // The button passes itself as the sender; the timer's handler from FormCreate calls the same
  // method with the sender it is given.
  connect(UpdateButton, &QPushButton::clicked, this, Handler_([this] { UpdateButtonClick(UpdateButton); }));
  // Toggled, not clicked: switching the box through assistive technology toggles it without a
  // click. The box is checked before this connection, so start-up runs no pass from it.
  connect(AutoUpdate, &QCheckBox::toggled, this, Handler_([this] { AutoUpdateClick(AutoUpdate); }));
  connect(AddQueueButton, &QPushButton::clicked, this, Handler_([this] { AddQueueButtonClick(); }));
  connect(AboutButton, &QPushButton::clicked, this, Handler_([this] { AboutWindow(); }));
  connect(LoadButton, &QPushButton::clicked, this, Handler_([this] { LoadButtonClick(); }));
  connect(SaveButton, &QPushButton::clicked, this, Handler_([this] { SaveButtonClick(); }));
  connect(CloseButton, &QPushButton::clicked, this, Handler_([this] { CloseButtonClick(); }));
  // textChanged also fires when code sets the text, so steps of the arrows and the value from
  // FormCreate arrive here as typing does.
  connect(AutoUpdateTimeEdit, &QLineEdit::textChanged, this,
          Handler_([this] { AutoUpdateTimeEditChange(AutoUpdateTimeEdit); }));
  // The casts here and below hold only while every item put into the tree is a TTreeNode;
  // FormDestroy relies on the same rule.
  connect(TreeView1, &QTreeWidget::itemExpanded, this,
          Handler_([this](QTreeWidgetItem* node) { TreeView1Expanded(static_cast<TTreeNode*>(node)); }));
  connect(TreeView1, &QTreeWidget::itemCollapsed, this,
          Handler_([this](QTreeWidgetItem* node) { TreeView1Collapsed(static_cast<TTreeNode*>(node)); }));
  TreeView1->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
    TreeView1MouseDown(button, shift, at.x(), at.y());
  };
  // The answer of TreeView1DragOver goes back to the tree, so it must be returned and not just
  // called.
  TreeView1->OnDragOver = [this](QPoint at) { return TreeView1DragOver(at); };
  TreeView1->OnDragDrop = [this](QPoint at) { TreeView1DragDrop(at); };
  // FormClose stops the timer, so no timed update pass starts once the window is closing.
  ui::WhenClosing(*this, [this] { FormClose(); });
}
