// The Add Print Queue dialog's handlers: the tree list, browsing, and handing the chosen queue on.

#include "dialogs/add_queue_unit.h"

#include "text/nds_utils.h"
#include "platform/network/print_network.h"
#include "platform/nwlib/nw_trees.h"
#include "platform/ui/error_report.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>

using nwlib::TNWContextFlag;
using nwlib::TNWDSObjType;

TAddQueueForm::TAddQueueForm(QWidget* owner, AddQueueFunction addQueue, bool& noAutoAdd)
    : QDialog(owner), addQueue_(std::move(addQueue)), noAutoAdd_(noAutoAdd) {
  CreateComponents();
  ConnectHandlers();
  FormCreate();
}

void TAddQueueForm::FormCreate() {
  NWQTreeView->SetShowObjFilter(
      {TNWDSObjType::Country, TNWDSObjType::Organization, TNWDSObjType::OrganizationalUnit, TNWDSObjType::Queue});
  FillTreeList();
}

void TAddQueueForm::FillTreeList() {
  // Filling and selecting here is no choice of the user's: the change handler does not run.
  const QSignalBlocker quiet(NWTreeList);
  QStringList trees = nwlib::NWTreeNames();
  trees.removeDuplicates();  // exact repeats; the first occurrence of each name stays in place
  NWTreeList->clear();
  NWTreeList->addItems(trees);
  const QString preferred = NW->NDSPreferredTree();
  int selected = -1;
  for (int i = 0; !preferred.isEmpty() && selected < 0 && i < trees.size(); ++i)
    if (trees[i].compare(preferred, Qt::CaseInsensitive) == 0) selected = i;
  NWTreeList->setCurrentIndex(selected);
  NoteCertificates();
}

void TAddQueueForm::NoteCertificates() {
  for (int i = 0; i < NWTreeList->count(); ++i) {
    const QString certificate = network::CertificateOfTree(NWTreeList->itemText(i));
    NWTreeList->setItemData(
        i, certificate.isEmpty() ? QVariant() : QVariant(QStringLiteral("Certificate: ") + certificate),
        Qt::ToolTipRole);
  }
  NWTreeList->setToolTip(NWTreeList->currentData(Qt::ToolTipRole).toString());
}

void TAddQueueForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Trees found on the network join the list while the dialog is open; a program that never
  // shows the dialog (a kiosk) never looks for them.
  if (!followingTrees_) {
    followingTrees_ = true;
    nwlib::FollowNWTrees(*this, [this] { ui::Guarded([this] { NWTreesChanged(); }); });
  }
  if (const QScreen* desktop = QGuiApplication::primaryScreen())
    move(desktop->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  NoteCertificates();  // known once a server was reached
  ui::Guarded([this] { FormShow(); });
}

void TAddQueueForm::FormShow() {
  QueueEdit->selectAll();
  QueueEdit->setFocus();
}

void TAddQueueForm::NWQTreeViewClick() { QueueEdit->setText(NWQTreeView->Text()); }

void TAddQueueForm::NWQTreeViewDblClick() {
  NWQTreeViewClick();
  const ui::TTreeNode* node = NWQTreeView->Selected();
  // Only a queue is added at once; a double click on another object just puts its text in the
  // edit.
  if (node && nwlib::TNWTreeView::NodeClass(node) == TNWDSObjType::Queue) AddQueueButton->click();
}

void TAddQueueForm::QueueEditKeyPress(QChar key) {
  // Enter arrives as character 13, and as the dialog has no default button, it is turned into a
  // click here.
  if (key == QChar(13)) AddQueueButton->click();
}

void TAddQueueForm::NWQTreeViewExpanded() { NWQTreeView->AlphaSort(); }

void TAddQueueForm::NWTreeListChange() {
  const QCursor remembered = NWQTreeView->cursor();
  NWQTreeView->setCursor(Qt::WaitCursor);
  struct RestoreCursor {
    ~RestoreCursor() { tree->setCursor(cursor); }
    QWidget* tree;
    QCursor cursor;
  } restore{NWQTreeView, remembered};

  NW->SetNDSPreferredTree(NWTreeList->currentText());
  // The browse tree lets go of the old component as it is destroyed.
  delete NW;
  NW = new nwlib::TNWBase(this);
  for (const auto flag :
       {TNWContextFlag::DereferenceAliases, TNWContextFlag::TranslateStrings, TNWContextFlag::TypelessNames})
    NW->SetNDSContextFlags(NW->NDSContextFlags() | flag);
  NWQTreeView->SetNWBase(NW);
  QueueEdit->clear();
  NoteCertificates();  // the browse has reached the server
}

void TAddQueueForm::NWTreesChanged() { FillTreeList(); }

void TAddQueueForm::AddQueueButtonClick() {
  const QString typed = QueueEdit->text();
  if (!typed.isEmpty()) {
    noAutoAdd_ = addQueue_(DottedToNDSPath(NW->NDSPreferredTree(), typed));
  }
  reject();
}

void TAddQueueForm::CancelButtonClick() { reject(); }
